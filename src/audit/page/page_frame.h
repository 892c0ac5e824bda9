// What every page has: the HTML head with the inline style, the title, the
// links that show one kind of section only (by `:target`, without script),
// the legend, and the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A link that shows only the sections `shown` selects (a CSS selector on a
// section, e.g. `[data-kind="added"]`).
struct PageFilter {
    std::string id;     // the anchor, `only-...`
    std::string label;  // HTML
    std::string shown;
};

// Up to `<main>`: `intro` (HTML) after the title.
std::string page_start(std::string_view title, const std::string& intro, const std::vector<PageFilter>& filters);
// From `</main>` to the end: `after_main` (HTML) between them.
std::string page_end(const std::string& after_main);
