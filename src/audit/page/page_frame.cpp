/*
 * Builds the text that surrounds a page's sections, as two strings the caller puts before and
 * after them. page_start leaves body and main open, and page_end closes them, so the two belong
 * together. The filters work by CSS alone: a link targets a hidden span, and a rule hides the
 * records its selector does not match. Both strings end their lines with report_line_end.
 */
#include "audit/page/page_frame.h"

#include "audit/line_end.h"
#include "audit/page/html_text.h"
#include "audit/page/picture.h"

namespace {

// Every change has a shape and a dash of its own besides its colour, for
// readers who do not tell the colours apart. A top cell shown again by
// <use> is a copy that rules needing an ancestor outside the drawing do not
// reach: the marks' rules name only the drawing's own elements (`text`,
// `.same .new`).
const char style[] = R"(
body{font:14px/1.4 sans-serif;margin:0 auto;padding:0 16px;max-width:1100px;color:#222;background:#fff;display:flex;flex-direction:column}
h1{font-size:20px}h2{font-size:16px;margin:0 0 6px}
header{order:-2}.summary{order:-1}
.summary table{border-collapse:collapse}.summary td,.summary th{border:1px solid #bbb;padding:2px 8px;text-align:left}
nav a{margin-right:10px}
.record{border:1px solid #ccc;border-radius:4px;padding:8px 12px;margin:10px 0;overflow:hidden}
.record[data-breaking]{border-left:5px solid #d55e00}
.record:target{outline:2px solid #0072b2}
.tag{font-size:12px;border:1px solid #888;border-radius:3px;padding:0 4px;margin-left:6px}
.lines{font-family:monospace;font-size:12px;padding-left:18px;overflow-wrap:anywhere}
.lines .breaking{font-weight:bold}.lines .suppressed{color:#777}
figure{margin:6px 0}
svg.picture{max-width:100%;height:auto;background:#fafafa;border:1px solid #ddd}
text{font:10px sans-serif;fill:#222}
.legend{list-style:none;padding:0;columns:2}.legend li{margin:2px 0}.legend svg{vertical-align:middle}
.pin .new,.pin .old,.symbol-pin .new,.symbol-pin .old{stroke-width:1.5}
.same .new{fill:#999;stroke:#555}
.moved .old{fill:none;stroke:#d55e00;stroke-dasharray:3 2}
.moved .new{fill:#0072b2;stroke:#003c5e}
.arrow{stroke:#0072b2;stroke-width:1.5}.head{fill:#0072b2}
.added .new{fill:#009e73;stroke:#004d38}
.removed .old{fill:none;stroke:#cc3311;stroke-width:2.5;stroke-dasharray:4 1.5}
.renamed .new{fill:#fff;stroke:#6a3d9a;stroke-width:2}
.rotated .new{fill:#999;stroke:#555}
.tick{stroke-width:2}.tick.old{stroke:#d55e00;stroke-dasharray:3 2}.tick.new{stroke:#0072b2}
.padstack .new{fill:#f0e442;stroke:#7a6f00;stroke-width:2}
.flag{fill:none;stroke:#cc3311;stroke-width:1.5;stroke-dasharray:2 2}
.map{stroke:#0072b2;stroke-width:1}.map.old{stroke:#d55e00;stroke-dasharray:4 3}
.symbol-pin.removed text{text-decoration:line-through}
.bar{stroke:#222;stroke-width:2}
.filter{display:none}
)";

}  // namespace

std::string page_start(std::string_view title, const std::string& intro, const std::vector<PageFilter>& filters) {
    const std::string& end = report_line_end;
    std::string page = "<!DOCTYPE html>" + end + "<html lang=\"en\">" + end + "<head>" + end +
                       "<meta charset=\"utf-8\">" + end + "<title>" + html_text(title) + "</title>" + end + "<style>";
    // The style's lines as the page's.
    for (std::size_t at = 0; at < sizeof style - 1;) {
        // The style literal ends in a line feed, so find succeeds on every pass. Were that last
        // line feed dropped, line_end would be npos, line_end + 1 would wrap to 0 and the loop
        // would start over without end.
        const std::size_t line_end = std::string_view(style).find('\n', at);
        page.append(style + at, line_end - at) += end;
        at = line_end + 1;
    }
    for (const PageFilter& filter : filters) {
        // The `~` reaches only siblings that come later, so the span with this id must stand
        // before main under the same parent. The id and the selector go in as they are, so they
        // must be valid CSS.
        page += "#" + filter.id + ":target~main .record:not(" + filter.shown + "){display:none}" + end;
    }
    page += "</style>" + end + "</head>" + end + "<body>" + end + "<header>" + end + "<h1>" + html_text(title) +
            "</h1>" + end + intro + end;
    if (!filters.empty()) {
        page += "<nav>Show only:";
        for (const PageFilter& filter : filters) {
            // The label is HTML already and is not escaped here.
            page += " <a href=\"#" + filter.id + "\">" + filter.label + "</a>";
        }
        // No rule mentions #all, so targeting it takes the target away from the filter's span and
        // the hidden records show again.
        page += " <a href=\"#all\">all</a></nav>" + end;
    }
    page += "<details open><summary>Legend of the pictures</summary>" + picture_legend() + "</details>" + end +
            "</header>" + end;
    // These are the link targets. They stand after the header and before main, where the sibling
    // rules above need them.
    for (const PageFilter& filter : filters) {
        page += "<span class=\"filter\" id=\"" + filter.id + "\"></span>";
    }
    return page + "<span class=\"filter\" id=\"all\"></span>" + end + "<main>" + end;
}

std::string page_end(const std::string& after_main) {
    const std::string& end = report_line_end;
    return "</main>" + end + after_main + "</body>" + end + "</html>" + end;
}
