"""Every relative link of every Markdown file of the tree leads somewhere.

Usage: check_links.py SOURCE_DIR

The release's tests check the unpacked archives' pages the same way
(`check_unpacked`), where a link must also stay inside the archive's folder:
a page that a user reads from the archive links only to what it ships.

A link `[text](path#anchor)` outside code must name a file or folder that
exists, relative to its page, and an anchor must be one that the page it
names (its own page for `#anchor` alone) makes of a heading, the way the
code hosts and Markdown viewers make them: the heading in lower case, with
every character but letters, digits, `-`, `_` and spaces dropped, and
spaces as `-`; a repeated one gets `-1`, `-2`, ...
"""

import re
import sys
import tempfile
from pathlib import Path

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
SKIPPED_FOLDERS = {".git", "build", "node_modules"}


def outside_fences(markdown):
    fenced = False
    for line in markdown.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced:
            yield line


def prose(markdown):
    """The page without its fenced blocks and inline code."""
    return [re.sub(r"`[^`]*`", "", line) for line in outside_fences(markdown)]


def anchors(markdown):
    made, seen = set(), {}
    for line in outside_fences(markdown):
        heading = re.match(r"#{1,6} (.*)", line.replace("`", ""))
        if not heading:
            continue
        slug = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        made.add(slug if count == 0 else f"{slug}-{count}")
    return made


def broken_links(page, root=None):
    """Each link of the page that leads nowhere, or outside `root` when given, with why."""
    broken = []
    for line in prose(page.read_text(encoding="utf-8")):
        for target in LINK.findall(line):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            linked = (page.parent / path).resolve() if path else page
            if root is not None and not linked.is_relative_to(Path(root).resolve()):
                broken.append(f"{target}: outside {Path(root).name}")
            elif not linked.exists():
                broken.append(f"{target}: no such file")
            elif anchor and (linked.suffix != ".md" or anchor not in anchors(linked.read_text(encoding="utf-8"))):
                broken.append(f"{target}: no such heading")
    return broken


def pages(source):
    for page in sorted(source.rglob("*.md")):
        if not SKIPPED_FOLDERS.intersection(page.relative_to(source).parts):
            yield page


def check_unpacked(folder):
    """Every page of an unpacked archive links only to what the archive holds."""
    folder = Path(folder)
    broken = [f"{page.relative_to(folder)}: {link}" for page in sorted(folder.rglob("*.md"))
              for link in broken_links(page, root=folder)]
    if broken:
        raise AssertionError(f"{folder.name}: links to what the archive does not hold:\n" + "\n".join(broken))
    print(f"{folder.name}: every relative link stays inside it")


def check_the_checker():
    """A link to a missing file, to a missing heading, out of the root, and ones that work."""
    with tempfile.TemporaryDirectory() as folder:
        Path(folder, "other.md").write_text("# Other\n\n## The map of `src/`\n\n## Tests\n\n## Tests\n\n```\n# Code\n```\n")
        page = Path(folder, "page.md")
        page.write_text("# Page: one\n\n[a](other.md) [b](other.md#the-map-of-src) [c](other.md#tests-1)\n"
                        "[d](#page-one) [e](https://example.org/x#y) `[f](missing.md)`\n\n"
                        "```\n[g](missing.md)\n```\n"
                        "[h](missing.md) [i](other.md#tests-2) [j](#nowhere) [k](other.md#code)\n")
        found = broken_links(page)
        wanted = ["missing.md: no such file", "other.md#tests-2: no such heading", "#nowhere: no such heading",
                  "other.md#code: no such heading"]
        if found != wanted:
            raise AssertionError(f"the check finds {found} in its own page, want {wanted}")
        shipped = Path(folder, "shipped")
        shipped.mkdir()
        Path(shipped, "page.md").write_text("[a](../other.md) [b](page.md#page) [c](../shipped/page.md)\n# Page\n")
        found = broken_links(Path(shipped, "page.md"), root=shipped)
        if found != ["../other.md: outside shipped"]:
            raise AssertionError(f"the check finds {found} in a page of its own folder, want the link out of it")


def main(source_dir):
    check_the_checker()
    source = Path(source_dir)
    broken = [f"{page.relative_to(source)}: {link}" for page in pages(source) for link in broken_links(page)]
    if broken:
        raise AssertionError("links that lead nowhere:\n" + "\n".join(broken))
    print("every relative link and anchor leads somewhere")


if __name__ == "__main__":
    main(*sys.argv[1:])
