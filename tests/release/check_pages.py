"""complib-audit's review pages of the fixture pair (page_fixture.py) in a
real browser and a validator, and the audit manual's screenshot of the cell page
against the page it was made from.

check_pages.py NODE BROWSER WINE_RUN TOOL LIBRARY_DIR AUDIT SOURCE_DIR [--screenshot]
With --screenshot, makes docs/review-page.png and the digest of its page anew.
"""

import hashlib
import subprocess
import sys
import tempfile
from pathlib import Path

from page_fixture import write_documents, write_reports

HERE = Path(__file__).resolve().parent


def main():
    node, browser, wine_run, tool, library_dir, audit_tool, source_dir = sys.argv[1:8]
    make_screenshot = sys.argv[8:] == ["--screenshot"]
    docs = Path(source_dir) / "docs"
    digest_file = docs / "review-page.sha256"
    with tempfile.TemporaryDirectory(prefix="complib-pages-") as scratch:
        work = Path(scratch)
        write_documents(work, wine_run, tool, library_dir)
        pages = write_reports(work, wine_run, audit_tool)
        browser_run = [node, str(HERE / "check_page.mjs"), browser, str(work)]
        if make_screenshot:
            browser_run += ["--screenshot", str(docs / "review-page.png")]
        checked = subprocess.run(browser_run, capture_output=True, text=True, timeout=240)
        print(checked.stdout + checked.stderr, end="")
        validated = subprocess.run([node, str(HERE / "node_modules/html-validate/bin/html-validate.mjs"),
                                    "--config", str(HERE / "htmlvalidate.json"),
                                    *(str(pages[name]) for name in ("cell.html", "parts.html", "check.html"))],
                                   capture_output=True, text=True, timeout=240)
        print(validated.stdout + validated.stderr, end="")
        digest = hashlib.sha256(pages["cell.html"].read_bytes()).hexdigest()
        if make_screenshot:
            digest_file.write_text(digest + "  review-page.png was made from the cell page of this digest\n")
        made_from = digest_file.read_text().split()[0] if digest_file.exists() else "none"
        stale = made_from != digest
        if stale:
            print(f"docs/review-page.png was made from a page of digest {made_from}, the page now is {digest}: "
                  "make it again with cmake --build --preset windows-x86 --target review_page_screenshot")
        if checked.returncode != 0 or validated.returncode != 0 or stale:
            sys.exit(1)
    print("the pages pass the browser's checks and the validator, and the screenshot is of this page")


if __name__ == "__main__":
    main()
