// complib-audit check --format html, the real program (the exe under Wine,
// or the native binary): each record's section, its severity and rules, the
// pins of its picture and those ringed, and its lines, those of the text
// report.
#include <algorithm>
#include <string>
#include <vector>

#include "check_databases.h"

namespace {

// The value of attribute `name` in the tag starting at `at` of `page`.
std::string attribute(const std::string& page, std::size_t at, const std::string& name) {
    const std::size_t tag_end = page.find('>', at);
    const std::size_t begin = page.find(" " + name + "=\"", at);
    if (begin > tag_end) {
        return "";
    }
    const std::size_t value = begin + name.size() + 3;
    return page.substr(value, page.find('"', value) - value);
}

// The sections of a check's page, a line each: the anchor, the severity and
// the rules, then the pins of the picture by name, a ringed one in
// brackets, or "not pictured".
std::string outline(const std::string& page) {
    std::string lines;
    const std::string opening = "<section class=\"record\"";
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const std::size_t end = page.find("</section>", at);
        lines += attribute(page, at, "id") + " " + attribute(page, at, "data-severity") + " " +
                 attribute(page, at, "data-rules") + ":";
        for (std::size_t pin = page.find("<g class=\"pin ", at); pin < end; pin = page.find("<g class=\"pin ", pin + 1)) {
            const std::string name = attribute(page, pin, "data-pin");
            const bool ringed = page.find(" data-flagged=\"", pin) < page.find('>', pin);
            lines += ringed ? " [" + name + "]" : " " + name;
        }
        if (page.find("class=\"no-picture\"", at) < end) {
            lines += " not pictured";
        }
        lines += "\n";
    }
    return lines;
}

struct CheckPageCase {
    const char* name;
    std::string cells;  // the cell database, or none
    std::string parts;  // the parts database, or none
    std::vector<std::string> options;  // of the text report too
    const char* pictures;              // --pictures, or none
    std::string outline;
};

void PrintTo(const CheckPageCase& page_case, std::ostream* out) {
    *out << page_case.name;
}

// Two cells of one name, each with findings of the cell rules: the second
// has more pins than the first, or fewer.
const std::string larger_second = cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) +
                                  cell(2, "C1", {{"B", 0, 0}, {"C", 10, 0}, {"", 20, 0}, {"C", 30, 0}, {"E", 30, 0}});
const std::string smaller_second =
    cell(1, "C1", {{"", 0, 0}, {"B", 10, 0}, {"C", 20, 0}}) + cell(2, "C1", {{"X", 0, 0}, {"", 10, 0}});

const CheckPageCase page_cases[] = {
    {"cells_of_one_name_have_a_section_and_a_picture_each", larger_second, "", {}, nullptr,
     "cell-C1 error duplicate-pin-name: [A] [A]\n"
     "cell-C1~2 error duplicate-pin-name duplicate-record-name empty-pin-name overlapping-pins: B [C] [] [C] [E]\n"},
    {"a_smaller_cell_of_the_name_rings_its_own_pins", smaller_second, "", {}, nullptr,
     "cell-C1 error empty-pin-name: [] B C\n"
     "cell-C1~2 error duplicate-record-name empty-pin-name: X []\n"},
    {"the_bound_of_pictures_counts_each_cell_of_the_name", larger_second, "", {}, "1",
     "cell-C1 error duplicate-pin-name: [A] [A]\n"
     "cell-C1~2 error duplicate-pin-name duplicate-record-name empty-pin-name overlapping-pins: not pictured\n"},
    {"an_ignored_rule_rings_no_pin", larger_second, "", {"--ignore", "overlapping-pins"}, nullptr,
     "cell-C1 error duplicate-pin-name: [A] [A]\n"
     "cell-C1~2 error duplicate-pin-name duplicate-record-name empty-pin-name: B [C] [] [C] E\n"},
    {"parts_of_one_name_have_a_section_each", "", part(1, "P1", "C1", "", {"V", "V"}, {}) + part(2, "P1", "C1", "", {}, {}),
     {}, nullptr, "part-P1 warning duplicate-property:\npart-P1~2 error duplicate-record-name:\n"},
    {"findings_of_many_records_share_one_section",
     cell(1, "C1", {{"A", 0, 0}, {"A", 10, 0}}) + "GetDescription 1 -1 null\nGetPinPadstackName 101 -5 null\n", "", {},
     nullptr, "cell-C1 error duplicate-pin-name: [A] [A]\ncell-_2A warning getter-failed:\n"},
    {"a_record_of_warnings_alone_is_a_warning", cell(1, "C1", {}) + cell(2, "C2", {{"A", 0, 0}, {"A", 10, 0}}), "", {}, nullptr,
     "cell-C1 warning cell-without-pins:\ncell-C2 error duplicate-pin-name: [A] [A]\n"},
};

class CheckPageTest : public CheckTest, public ::testing::WithParamInterface<CheckPageCase> {};

TEST_P(CheckPageTest, EachRecordHasItsSectionItsPictureAndItsLines) {
    const CheckPageCase& page_case = GetParam();
    std::vector<std::string> documents;
    if (!page_case.cells.empty()) {
        document("cells.json", "cell", page_case.cells);
        documents.push_back("cells.json");
    }
    if (!page_case.parts.empty()) {
        document("parts.json", "parts", page_case.parts);
        documents.push_back("parts.json");
    }
    std::vector<std::string> arguments = page_case.options;
    arguments.insert(arguments.end(), documents.begin(), documents.end());
    const ToolRun text = check(arguments);
    arguments.insert(arguments.begin(), {"--format", "html"});
    if (page_case.pictures) {
        arguments.insert(arguments.begin(), {"--pictures", page_case.pictures});
    }
    const ToolRun page = check(arguments);
    EXPECT_EQ(page.err, "");
    EXPECT_EQ(page.status, 1u);
    EXPECT_EQ(page.out.substr(page.out.size() - std::min<std::size_t>(page.out.size(), 9)), "</html>\r\n");
    EXPECT_EQ(bare_line_feed(page.out), "");
    EXPECT_EQ(outline(page.out), page_case.outline);
    // The text report's lines but its summary, the last.
    const std::size_t summary = text.out.rfind(text_end, text.out.size() - sizeof text_end);
    ASSERT_NE(summary, std::string::npos) << text.out;
    EXPECT_EQ(text_lines(page_lines(page.out)), text.out.substr(0, summary + sizeof text_end - 1));
}

INSTANTIATE_TEST_SUITE_P(Pages, CheckPageTest, ::testing::ValuesIn(page_cases),
                         [](const ::testing::TestParamInfo<CheckPageCase>& info) { return std::string(info.param.name); });

}  // namespace
