// complib-audit's review pages, --format html, on pairs of documents the
// tool dumps from stand-in databases: each section's anchor, kind and the
// marks of its picture, by their data-change, as a browser's script reads
// them.
#include <map>
#include <string>
#include <vector>

#include "check_databases.h"

namespace {

// Two cells; a case appends lines, which replace those of the same method and id.
const std::string cells = R"(GetName 1 0 "R0603"
GetDescription 1 0 "Chip resistor"
GetPins 1 0 [11 12]
GetPinName 11 0 "1"
GetPinName 12 0 "2"
GetPinPadstackName 11 0 "RECT"
GetPinPadstackName 12 0 "RECT"
GetPinLocation 11 0 -775 0
GetPinLocation 12 0 775 0
GetPinRotation 11 0 90
GetPinRotation 12 0 270
GetName 2 0 "SOT23"
GetDescription 2 0 "Transistor"
GetPins 2 0 [21]
GetPinName 21 0 "1"
GetPinPadstackName 21 0 "OVAL"
GetPinLocation 21 0 0 -950
GetPinRotation 21 0 0
)";

// Three parts that place R0603 with one symbol of pins A (1) and B (2).
const std::string parts = R"(GetSymDfnName 5 0 "RES"
GetSymPinList 5 0 [51 52]
GetSymPinName 51 0 "A"
GetSymPinName 52 0 "B"
GetSymPinOrdinal 51 0 1
GetSymPinOrdinal 52 0 2
GetPartNumber 30 0 "RES-1"
GetPartNumber 31 0 "RES-2"
GetPartNumber 32 0 "RES-3"
GetTopCellName 30 0 "R0603"
GetTopCellName 31 0 "R0603"
GetTopCellName 32 0 "R0603"
GetSymDfnList 30 0 [5]
GetSymDfnList 31 0 [5]
GetSymDfnList 32 0 [5]
records 30 31 32
)";

// The sections of a page, one line each: the anchor, the kind, "breaking"
// where it is, then the marks of its picture by data-change and those
// ringed, or "not pictured".
std::string outline(const std::string& page) {
    // The page is searched as plain text, not parsed, so the outline depends on the exact spelling
    // of the tags and attributes below. The pieces are appended in a fixed order that the expected
    // outlines must follow: anchor, kind, breaking, marks, flagged, lines, drawn or referred cell,
    // unringed, not pictured, affects, heading.
    std::string lines;
    const std::string opening = "<section class=\"record\" id=\"";
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        // Cutting the section out first keeps the later searches inside it, so marks of the next
        // section are not counted here.
        const std::string section = page.substr(at, page.find("</section>", at) - at);
        // The opening text ends with the quote that starts the id, so a search from its length
        // finds the quote that closes the id.
        const std::size_t id_end = section.find('"', opening.size());
        lines += section.substr(opening.size(), id_end - opening.size());
        // 11 is the length of the searched text with its opening quote, which puts the position on
        // the first character of the value.
        const std::size_t kind = section.find("data-kind=\"") + 11;
        lines += " " + section.substr(kind, section.find('"', kind) - kind);
        // Only an attribute within the section's own opening tag counts. Where the word is
        // missing, find returns npos, the largest value, and the comparison is false.
        if (section.find("data-breaking") < section.find('>')) {
            lines += " breaking";
        }
        // The map sorts by change name, so an outline reads added, moved, padstack, removed,
        // renamed, rotated, same, whatever order the picture draws its marks in.
        std::map<std::string, int> marks;
        for (std::size_t mark = section.find("data-change=\""); mark != std::string::npos;
             mark = section.find("data-change=\"", mark + 1)) {
            // 13 is the length of the searched text with its opening quote, as 11 is for the kind.
            const std::size_t begin = mark + 13;
            ++marks[section.substr(begin, section.find('"', begin) - begin)];
        }
        for (const auto& [change, count] : marks) {
            lines += " " + change + "=" + std::to_string(count);
        }
        // Rings are counted apart from the marks by change, since a ring can stand in a section
        // that only refers to the cell: RES-2 has same=1 for its symbol pin A and flagged=1 for
        // the cell's pin 2.
        std::size_t flagged = 0;
        for (std::size_t mark = section.find("data-flagged"); mark != std::string::npos;
             mark = section.find("data-flagged", mark + 1)) {
            ++flagged;
        }
        if (flagged > 0) {
            lines += " flagged=" + std::to_string(flagged);
        }
        // A part's ordinals as lines to its cell's pins, now and before.
        for (const char* kind : {"map", "map old"}) {
            std::size_t count = 0;
            // The closing quote is part of the search, so that "map" does not also count the lines
            // of class "map old".
            const std::string line = std::string("<line class=\"") + kind + "\"";
            for (std::size_t mark = section.find(line); mark != std::string::npos; mark = section.find(line, mark + 1)) {
                ++count;
            }
            if (count > 0) {
                // The std::string makes this a comparison of characters; two plain char pointers
                // would be compared by address.
                lines += std::string(kind == std::string("map") ? " lines=" : " old-lines=") + std::to_string(count);
            }
        }
        // A top cell drawn in the picture, or referred to as drawn before.
        for (const char* form : {"<g id=\"", "<use href=\"#"}) {
            // Only the first match of each form is reported. The second character of the form, g
            // or u, then tells a drawn cell from a referred one.
            const std::size_t found = section.find(form);
            if (found != std::string::npos) {
                const std::size_t begin = found + std::string(form).size();
                lines += std::string(form[1] == 'g' ? " draws=" : " refers=") +
                         section.substr(begin, section.find('"', begin) - begin);
            }
        }
        const std::string unringed_note = "<p class=\"unringed\">Not ringed: ";
        const std::size_t unringed = section.find(unringed_note);
        if (unringed != std::string::npos) {
            const std::size_t begin = unringed + unringed_note.size();
            // The count is what stands between the note and the next space, so the outline holds
            // the number without the words after it.
            lines += " unringed=" + section.substr(begin, section.find(' ', begin) - begin);
        }
        if (section.find("class=\"no-picture\"") != std::string::npos) {
            lines += " not pictured";
        }
        // The parts a cell's change reaches, and a heading's occurrence of a shared name.
        const std::size_t affected = section.find("<p class=\"affected\">");
        // The search for part names starts at this paragraph, so spans of that class earlier in
        // the section would not be listed.
        if (affected != std::string::npos) {
            const std::string names = "<span class=\"part\">";
            lines += " affects";
            for (std::size_t part = section.find(names, affected); part != std::string::npos;
                 part = section.find(names, part + 1)) {
                const std::size_t begin = part + names.size();
                lines += " " + section.substr(begin, section.find('<', begin) - begin);
            }
        }
        const std::size_t heading = section.find("<h2><a href=");
        const std::size_t number = section.find(" #", heading);
        // The occurrence is taken only when " #" comes before the end of the heading's link. The
        // link's own href has its # after a quote, not a space, so it does not match. The text
        // taken starts with that space, which gives "heading #2".
        if (number < section.find("</a>", heading)) {
            lines += " heading" + section.substr(number, section.find("</a>", heading) - number);
        }
        lines += "\n";
    }
    return lines;
}

// R0603 with a third pin where its pin 2 is.
const std::string two_at_one_place =
    "GetPins 1 0 [11 12 13]\nGetPinName 13 0 \"3\"\nGetPinPadstackName 13 0 \"RECT\"\nGetPinLocation 13 0 775 0\n"
    "GetPinRotation 13 0 270\n";

// One pair of documents and the page expected of it. The mode picks the base lines, old_lines and
// new_lines are appended to them for the two documents, and options go before the two paths on the
// command line. The expected outline has one line, ended by a line feed, for each section.
struct PageCase {
    const char* name;
    const char* mode;
    std::string old_lines;
    std::string new_lines;
    std::vector<std::string> options;
    std::string outline;
};

// GoogleTest finds this by the type's namespace and uses it to print a failing parameter; without
// it the report would show the struct's raw bytes.
void PrintTo(const PageCase& page_case, std::ostream* out) {
    *out << page_case.name;
}

// Lines of "records" add up instead of replacing each other. In the case of shared names, OLD has
// R0603 as records 1 and 3, and NEW has it as 1, 2 and 3. The second occurrence thus pairs record
// 3, which has no pins, with record 2, which has one: added=1. The third is left over and is
// added. The table uses two_at_one_place while it is initialized, so it must stay below that
// string.
const PageCase page_cases[] = {
    {"moved", "cell", "", "GetPinLocation 12 0 800 0\n", {}, "cell-R0603 changed breaking moved=1 same=1\n"},
    {"added", "cell", "", "GetPins 1 0 [11 12 13]\nGetPinName 13 0 \"3\"\nGetPinLocation 13 0 0 500\n", {},
     "cell-R0603 changed added=1 same=2\n"},
    {"removed", "cell", "", "GetPins 1 0 [11]\n", {}, "cell-R0603 changed breaking removed=1 same=1\n"},
    {"renamed_where_it_stands", "cell", "", "GetPinName 12 0 \"B\"\n", {},
     "cell-R0603 changed breaking renamed=1 same=1\n"},
    {"renamed_and_moved_is_removed_and_added", "cell", "",
     "GetPinName 12 0 \"B\"\nGetPinLocation 12 0 900 0\n", {},
     "cell-R0603 changed breaking added=1 removed=1 same=1\n"},
    // Pins removed at one place are renamed by the pins added there, in order.
    {"two_renamed_at_one_place", "cell", two_at_one_place,
     two_at_one_place + "GetPinName 12 0 \"B\"\nGetPinName 13 0 \"C\"\n", {},
     "cell-R0603 changed breaking renamed=2 same=1\n"},
    {"one_of_two_at_one_place_renamed", "cell", two_at_one_place,
     two_at_one_place + "GetPins 1 0 [11 13 12]\nGetPinName 13 0 \"C\"\nGetPinName 12 0 \"B\"\n"
                        "GetPinLocation 12 0 0 0\n",
     {}, "cell-R0603 changed breaking added=1 removed=1 renamed=1 same=1\n"},
    {"two_added_where_one_was_removed", "cell", "",
     "GetPins 1 0 [11 12 13]\nGetPinName 12 0 \"B\"\nGetPinName 13 0 \"C\"\nGetPinPadstackName 13 0 \"RECT\"\n"
     "GetPinLocation 13 0 775 0\nGetPinRotation 13 0 270\n",
     {}, "cell-R0603 changed breaking added=1 renamed=1 same=1\n"},
    {"rotated", "cell", "", "GetPinRotation 12 0 0\n", {}, "cell-R0603 changed breaking rotated=1 same=1\n"},
    {"padstack_changed", "cell", "", "GetPinPadstackName 21 0 \"ROUND\"\n", {},
     "cell-SOT23 changed breaking padstack=1\n"},
    {"moved_rotated_and_padstack_changed_has_a_mark_for_each", "cell", "",
     "GetPinLocation 11 0 -800 0\nGetPinRotation 11 0 0\nGetPinPadstackName 11 0 \"ROUND\"\n", {},
     "cell-R0603 changed breaking moved=1 padstack=1 rotated=1 same=1\n"},
    {"a_result_alone_changing_is_the_same_place", "cell", "", "GetPinLocation 12 1 775 0\n", {},
     "cell-R0603 changed same=2\n"},
    {"renumbered_only_has_no_picture", "cell", "",
     "GetPins 2 0 [22]\nGetPinName 22 0 \"1\"\nGetPinPadstackName 22 0 \"OVAL\"\n"
     "GetPinLocation 22 0 0 -950\nGetPinRotation 22 0 0\n", {},
     "cell-SOT23 renumbered\n"},
    {"records_added_and_removed", "cell", "records 3\nGetName 3 0 \"OLD\"\n", "records 4\nGetName 4 0 \"NEW\"\n",
     {}, "cell-NEW added\ncell-OLD removed breaking\n"},
    {"the_breaking_change_is_pictured_first", "cell", "",
     "GetDescription 1 0 \"Resistor\"\nGetPinLocation 21 0 0 -900\n", {"--pictures", "1"},
     "cell-R0603 changed not pictured\ncell-SOT23 changed breaking moved=1\n"},
    {"no_picture_at_all", "cell", "", "GetPinLocation 21 0 0 -900\n", {"--pictures", "0"},
     "cell-SOT23 changed breaking not pictured\n"},
    {"names_outside_letters_and_digits_in_anchors", "cell", "",
     "GetName 2 0 \"S T~\\\"<&>\"\nGetName 1 0 \"R0603\"\n", {},
     "cell-S_20T_7E_22_3C_26_3E added\ncell-SOT23 removed breaking\n"},
    {"records_of_one_name_have_anchors_of_their_own", "cell", "records 3\nGetName 3 0 \"R0603\"\n",
     "records 3\nGetName 3 0 \"R0603\"\nGetPinLocation 21 0 0 -900\nGetName 2 0 \"R0603\"\n", {},
     "cell-R0603~2 changed added=1 heading #2\ncell-R0603~3 added heading #3\ncell-SOT23 removed breaking\n"},
    // Each part against its top cell from the cell document: the symbol
    // pins, then the cell's pins, those no symbol pin maps ringed.
    {"part_ordinals_changed_against_the_top_cell", "parts", "", "GetSymPinOrdinal 52 0 1\n",
     {"--cells", "cells.json"},
     "part-RES-1 changed breaking moved=1 same=3 flagged=1 lines=2 old-lines=1 draws=top-cell-1\n"
     "part-RES-2 changed breaking moved=1 same=1 flagged=1 lines=2 old-lines=1 refers=top-cell-1\n"
     "part-RES-3 changed breaking moved=1 same=1 flagged=1 lines=2 old-lines=1 refers=top-cell-1\n"},
    {"a_cell_placed_by_three_parts_without_the_cell_document", "parts", "", "GetSymPinOrdinal 52 0 1\n", {},
     "part-RES-1 changed breaking moved=1 same=1\n"
     "part-RES-2 changed breaking moved=1 same=1\n"
     "part-RES-3 changed breaking moved=1 same=1\n"},
    {"symbol_pins_added_and_removed", "parts", "",
     "GetSymPinList 5 0 [51 53]\nGetSymPinName 53 0 \"C\"\nGetSymPinOrdinal 53 0 2\nrecords 30\n",
     {"--cells", "cells.json"},
     "part-RES-1 changed breaking added=1 removed=1 same=3 lines=2 old-lines=1 draws=top-cell-1 heading #1\n"
     "part-RES-2 changed breaking added=1 removed=1 same=1 lines=2 old-lines=1 refers=top-cell-1\n"
     "part-RES-3 changed breaking added=1 removed=1 same=1 lines=2 old-lines=1 refers=top-cell-1\n"
     "part-RES-1~2 added heading #2\n"},
    // A cell's change lists the parts that place it.
    {"the_parts_a_cell_change_reaches", "cell", "", "GetPinLocation 12 0 800 0\n", {"--parts", "parts.json"},
     "cell-R0603 changed breaking moved=1 same=1 affects RES-1 RES-2 RES-3\n"},
};

// AuditTest is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class PageTest : public AuditTest, public ::testing::WithParamInterface<PageCase> {};

// Runs the tool once for the page and once for the text report of the same two documents. The page
// is checked for its frame, its outline and then its lines against the report's, so a change in
// the wording of one output must be made in the other too.
TEST_P(PageTest, SectionsAndMarksAreThoseOfTheChanges) {
    const PageCase& page_case = GetParam();
    // The cell lines list no records of their own, because other tests choose different ones, so
    // the list is added here. The parts lines end with theirs.
    const std::string base = std::string(page_case.mode) == "cell" ? cells + "records 1 2\n" : parts;
    const std::string old_document = document("old.json", page_case.mode, base + page_case.old_lines);
    const std::string new_document = document("new.json", page_case.mode, base + page_case.new_lines);
    std::vector<std::string> arguments = {"diff", "--format", "html"};
    // The options are passed on as they stand, except for two file names, which are written as
    // documents first and replaced by their paths.
    for (const std::string& option : page_case.options) {
        if (option == "cells.json") {
            // This cell document is made of the base lines alone, without the case's changes, so
            // the expected marks of a top cell's pins are all "same".
            arguments.push_back(document(option, "cell", cells + "records 1 2\n"));
        } else if (option == "parts.json") {
            arguments.push_back(document(option, "parts", parts));
        } else {
            arguments.push_back(option);
        }
    }
    arguments.push_back(old_document);
    arguments.push_back(new_document);
    const ToolRun run = audit(arguments);
    // Status 1 means that differences were found, which holds for every row of the table; the
    // equal pair with status 0 has a test of its own.
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.err, "");
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the whole page.
    EXPECT_EQ(run.out.rfind("<!DOCTYPE html>\r\n", 0), 0u);
    // 9 is the length of the closing tag, 7 characters, and its carriage return and line feed.
    EXPECT_EQ(run.out.substr(run.out.size() - 9), "</html>\r\n");
    EXPECT_EQ(bare_line_feed(run.out), "");
    EXPECT_EQ(outline(run.out), page_case.outline);
    // The sections' lines are the text report's, but for its counts, each
    // backslash shown doubled as every text of a page.
    const ToolRun text = audit({"diff", old_document, new_document});
    // Drops everything up to and including the first line end, which takes away the report's line
    // of counts. sizeof counts the terminating null of text_end, hence the minus one.
    std::string lines = text.out.substr(text.out.find(text_end) + sizeof text_end - 1);
    // The step of 2 passes both the inserted backslash and the one it doubles. With a step of 1
    // the old backslash would be found again and the loop would not end.
    for (std::size_t at = lines.find('\\'); at != std::string::npos; at = lines.find('\\', at + 2)) {
        lines.insert(at, 1, '\\');
    }
    EXPECT_EQ(text_lines(page_lines(run.out)), lines);
}

INSTANTIATE_TEST_SUITE_P(Pairs, PageTest, ::testing::ValuesIn(page_cases),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// Gives the tests without a parameter a suite of their own, since GoogleTest does not let TEST_F
// and TEST_P share one fixture name.
class PageRunTest : public AuditTest {};

// Names from the libraries stand in the page as text: no tag, attribute or
// reference of theirs survives, in the sections, the pictures and the titles.
TEST_F(PageRunTest, NamesWithMarkupAreText) {
    const std::string hostile = R"(<script>alert(1)</script>&amp;\"' x=\"y)";
    const std::string old_document = document("old.json", "cell", cells + "records 1 2\n");
    // The name is used twice, for a cell and for a pin of the other cell. The first puts it in a
    // heading and an anchor, the second in the title and the attribute of a picture's mark.
    const std::string new_document = document(
        "new.json", "cell",
        cells + "records 1 2\nGetName 1 0 \"" + hostile + "\"\nGetPinName 21 0 \"" + hostile +
            "\"\nGetName 2 0 \"SOT23\"\n");
    const ToolRun run = audit({"diff", "--format", "html", old_document, new_document});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out.find("<script"), std::string::npos);
    // The name holds the five characters of an ampersand reference followed by a quote. Finding
    // them unchanged would mean that the name was copied without escaping.
    EXPECT_EQ(run.out.find("&amp;\""), std::string::npos);
    EXPECT_EQ(run.out.find("x=\"y"), std::string::npos);
    // The name's own reference has its ampersand escaped again, so the browser shows the reference
    // as it was typed instead of resolving it.
    const std::string shown = "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&quot;&#39; x=&quot;y";
    // The link's target is the anchor, where each byte outside letters, digits, dash and dot is an
    // underscore and two hex digits: < is _3C and the space is _20. The heading beside it shows
    // the same name escaped for HTML.
    EXPECT_NE(run.out.find("<a href=\"#cell-_3Cscript_3Ealert_281_29_3C_2Fscript_3E_26amp_3B_22_27_20x_3D_22y\">"
                           "cell " + shown + "</a>"),
              std::string::npos);
    // The pin keeps its place and changes only its name, so it is one renamed mark, and its title
    // gives the old name, the new one and the location.
    EXPECT_NE(run.out.find("<title>pin 1 renamed " + shown + " at [0, -950]</title>"), std::string::npos);
    EXPECT_NE(run.out.find("data-pin=\"" + shown + "\""), std::string::npos);
}

TEST_F(PageRunTest, SamePairIsAPageOfNoSectionWithStatusZero) {
    // One file is given as both OLD and NEW, so nothing can differ.
    const std::string document_path = document("old.json", "cell", cells + "records 1 2\n");
    const ToolRun run = audit({"diff", "--format", "html", document_path, document_path});
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(outline(run.out), "");
    // The summary is written even when there is no section, with a count of 0.
    EXPECT_NE(run.out.find("<td data-count=\"breaking\">0</td>"), std::string::npos);
    // No part is known to be reached without the parts document.
    EXPECT_EQ(run.out.find("affected"), std::string::npos);
}

TEST_F(PageRunTest, OutputHoldsThePageAndStandardOutputNothing) {
    const std::string old_document = document("old.json", "cell", cells + "records 1 2\n");
    const std::string new_document = document("new.json", "cell", cells + "records 1 2\nGetPinRotation 12 0 0\n");
    const std::string output = folder_ + separator + "page.html";
    const ToolRun run = audit({"diff", "--format", "html", "--output", output, old_document, new_document});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(outline(read_binary_file(output)), "cell-R0603 changed breaking rotated=1 same=1\n");
    // The same comparison without --output must print exactly the bytes that the file holds, so
    // the two ways of writing cannot drift apart in line ends or content.
    const ToolRun listed = audit({"diff", "--format", "html", old_document, new_document});
    EXPECT_EQ(read_binary_file(output), listed.out);
}

// Pins 73 units apart: 73 * (300 / 73) is a little over 300 in doubles, and
// the picture's width, worked out in integers, is 300 px and the margins in
// each build.
TEST_F(PageRunTest, PictureSizeIsExact) {
    // Pin 1 stays at -775, and -775 + 73 = -702. Both documents get this line, so the distance is
    // not itself a change and only the rotation below brings the cell into the page.
    const std::string close_by = "GetPinLocation 12 0 -702 0\n";
    const std::string old_document = document("old.json", "cell", cells + "records 1\n" + close_by);
    const std::string new_document =
        document("new.json", "cell", cells + "records 1\n" + close_by + "GetPinRotation 12 0 0\n");
    const ToolRun run = audit({"diff", "--format", "html", old_document, new_document});
    EXPECT_EQ(run.status, 1u);
    // The 73 units are drawn over 300 px, and 48 px on the left and on the right make 396. A width
    // computed by multiplying the rounded scale back could come out above 300.
    EXPECT_NE(run.out.find("<svg class=\"picture cell\" xmlns=\"http://www.w3.org/2000/svg\" width=\"396.0\" "
                           "height=\"126.0\" viewBox=\"0 0 396.0 126.0\">"),
              std::string::npos);
    // Pin 2 is the rightmost, so its centre is the left margin and the full 300 px: 48 + 300 =
    // 348.
    EXPECT_NE(run.out.find("<circle class=\"new\" cx=\"348.0\" cy=\"48.0\" r=\"4.0\"/>"), std::string::npos);
}

// A top cell of many pins is drawn once on the page, and each part's
// picture rings a bounded number of the pins it leaves unmapped.
TEST_F(PageRunTest, LargeTopCellIsDrawnOnceAndItsRingsBounded) {
    // The list is left open here: the loop appends the new ids, and the bracket is closed where
    // the document is put together.
    std::string pins = "GetPins 1 0 [11 12";
    std::string lines;
    for (int pin = 100; pin < 200; ++pin) {
        // The id carries the spaces and the result column around it, so it can be set between a
        // method's name and its value.
        const std::string id = " " + std::to_string(pin) + " 0 ";
        pins += " " + std::to_string(pin);
        // The new pins stand in a row at 500, from x 1000 to 1990, so no two share a place with
        // each other or with pins 1 and 2.
        lines += "GetPinName" + id + "\"P" + std::to_string(pin) + "\"\nGetPinPadstackName" + id +
                 "\"RECT\"\nGetPinLocation" + id + std::to_string(pin * 10) + " 500\nGetPinRotation" + id + "0\n";
    }
    // The longer pin list comes after the base lines and so replaces the cell's list of two.
    const std::string cell_document = document("cells.json", "cell", cells + pins + "]\n" + lines + "records 1\n");
    const std::string old_document = document("old.json", "parts", parts);
    // Symbol pin B moves from ordinal 2 to 1, so both symbol pins now map cell pin 1 and nothing
    // maps cell pin 2.
    const std::string new_document = document("new.json", "parts", parts + "GetSymPinOrdinal 52 0 1\n");
    const ToolRun run = audit({"diff", "--format", "html", "--cells", cell_document, old_document, new_document});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.err, "");
    // The cell has 102 pins and one is mapped, which leaves 101 unmapped: 100 are ringed and the
    // note counts the last one. RES-1 draws the cell, so its same=103 is the 102 cell pins and
    // symbol pin A. The other two refer to that drawing and have only A as a same mark, but each
    // has its own rings.
    EXPECT_EQ(outline(run.out),
              "part-RES-1 changed breaking moved=1 same=103 flagged=100 lines=2 old-lines=1 draws=top-cell-1 "
              "unringed=1\n"
              "part-RES-2 changed breaking moved=1 same=1 flagged=100 lines=2 old-lines=1 refers=top-cell-1 "
              "unringed=1\n"
              "part-RES-3 changed breaking moved=1 same=1 flagged=100 lines=2 old-lines=1 refers=top-cell-1 "
              "unringed=1\n");
}

// A command line the tool must refuse. The placeholders stand in both the arguments and the
// expected message, because the paths are known only when the test runs. In the table, status 64
// goes with arguments that do not fit together, 65 with a document of the wrong kind and 66 with a
// file that cannot be opened.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;  // "{OLD}", "{NEW}", "{CELLS}", "{PARTS}" stand for the documents
    unsigned status;
    std::string err;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// These two strings must be defined above the table: it joins them to its messages while it is
// initialized, and objects of one file are initialized in the order of their definitions.
const std::string diff_usage_line = diff_usage + text_end;
const std::string check_usage_line = check_usage + text_end;

// Messages about the options themselves end with the usage of the command that was given. Those
// that name a document have no usage after them and go through text_lines() instead.
const Refusal refusals[] = {
    {"pictures_twice", {"diff", "--format", "html", "--pictures", "1", "--pictures", "2", "{OLD}", "{NEW}"}, 64,
     "complib-audit: --pictures is given twice" + diff_usage_line},
    {"check_pictures_without_the_page", {"check", "--pictures", "3", "{CELLS}"}, 64,
     "complib-audit: --pictures is for --format html" + check_usage_line},
    {"check_pictures_twice", {"check", "--format", "html", "--pictures", "1", "--pictures", "2", "{CELLS}"}, 64,
     "complib-audit: --pictures is given twice" + check_usage_line},
    {"check_pictures_not_a_number", {"check", "--format", "html", "--pictures", "-1", "{CELLS}"}, 64,
     "complib-audit: --pictures takes a number from 0 to 100000, not -1" + check_usage_line},
    {"pictures_without_the_page", {"diff", "--pictures", "3", "{OLD}", "{NEW}"}, 64,
     "complib-audit: --pictures is for --format html" + diff_usage_line},
    {"cells_without_the_page", {"diff", "--format", "json", "--cells", "{CELLS}", "{OLD}", "{NEW}"}, 64,
     "complib-audit: --cells is for --format html" + diff_usage_line},
    {"pictures_not_a_number", {"diff", "--format", "html", "--pictures", "3x", "{OLD}", "{NEW}"}, 64,
     "complib-audit: --pictures takes a number from 0 to 100000, not 3x" + diff_usage_line},
    {"pictures_too_many", {"diff", "--format", "html", "--pictures", "100001", "{OLD}", "{NEW}"}, 64,
     "complib-audit: --pictures takes a number from 0 to 100000, not 100001" + diff_usage_line},
    {"cells_for_a_diff_of_cells", {"diff", "--format", "html", "--cells", "{CELLS}", "{OLD}", "{NEW}"}, 64,
     text_lines("complib-audit: --cells {CELLS} is for a diff of parts documents\n")},
    {"cells_that_are_parts", {"diff", "--format", "html", "--cells", "{PARTS}", "{PARTS}", "{PARTS}"}, 65,
     text_lines("complib-audit: {PARTS}: not a cell document: --cells takes the cell library's document at byte 0\n")},
    {"cells_missing", {"diff", "--format", "html", "--cells", "{MISSING}", "{PARTS}", "{PARTS}"}, 66,
     text_lines("complib-audit: {MISSING}: cannot be opened\n")},
    {"output_is_the_cells", {"diff", "--format", "html", "--cells", "{CELLS}", "--output", "{CELLS}", "{PARTS}", "{PARTS}"},
     64, text_lines("complib-audit: --output {CELLS} is an input, {CELLS}: name another file for the report\n")},
};

class PageRefusalTest : public AuditTest, public ::testing::WithParamInterface<Refusal> {};

// Replaces the placeholders, runs the tool and checks status, standard output and message. An
// input file is compared before and after as well, since one case names it as the output.
TEST_P(PageRefusalTest, RefusedWithItsLineAndNothingWritten) {
    const Refusal& refusal = GetParam();
    // The documents are written for each case, whether it uses them or not. {MISSING} is only a
    // path: no file is made there, so that opening it fails.
    const std::map<std::string, std::string> documents = {
        {"{OLD}", document("old.json", "cell", cells + "records 1 2\n")},
        {"{NEW}", document("new.json", "cell", cells + "records 1\n")},
        {"{CELLS}", document("cells.json", "cell", cells + "records 1 2\n")},
        {"{PARTS}", document("parts.json", "parts", parts)},
        {"{MISSING}", folder_ + separator + "missing.json"},
    };
    std::vector<std::string> arguments;
    std::string err = refusal.err;
    for (const std::string& argument : refusal.arguments) {
        // Only an argument that is a placeholder as a whole is replaced; options and their values
        // are passed on as they stand.
        const auto found = documents.find(argument);
        arguments.push_back(found == documents.end() ? argument : found->second);
    }
    for (const auto& [name, path] : documents) {
        // A message can name one document twice, as the refusal of --output does, so the search
        // goes on after each replacement. It continues behind the inserted path, so that text is
        // not searched again.
        for (std::size_t at = err.find(name); at != std::string::npos; at = err.find(name, at + path.size())) {
            err.replace(at, name.size(), path);
        }
    }
    // Read before the run, because with --output {CELLS} a tool that opened its output too early
    // would already have emptied this file.
    const std::string before = read_binary_file(documents.at("{CELLS}"));
    const ToolRun run = audit(arguments);
    EXPECT_EQ(run.status, refusal.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, with_usage(err));
    EXPECT_EQ(read_binary_file(documents.at("{CELLS}")), before);
}

INSTANTIATE_TEST_SUITE_P(Arguments, PageRefusalTest, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The check's page: a cell rule's picture rings the pins its findings name.
TEST_F(PageRunTest, CheckPageRingsThePinsInQuestion) {
    // Four pins with three faults: pins 11 and 12 are both named 1, pin 13 has an empty name, and
    // pins 13 and 14 share the place [0, 300]. Pin 13 is thus named by two findings.
    const std::string broken = document(
        "cells.json", "cell",
        cells + "records 1 2\nGetPins 1 0 [11 12 13 14]\nGetPinName 12 0 \"1\"\nGetPinName 13 0 \"\"\n"
                "GetPinLocation 13 0 0 300\nGetPinName 14 0 \"4\"\nGetPinLocation 14 0 0 300\n"
                "GetPinPadstackName 13 0 \"RECT\"\nGetPinPadstackName 14 0 \"RECT\"\n"
                "GetPinRotation 13 0 0\nGetPinRotation 14 0 0\n");
    const ToolRun run = audit({"check", "--format", "html", broken});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.err, "");
    // Each of the four pins is in some finding, so all are ringed, and pin 13 still has one ring.
    // SOT23 has no finding and no section.
    EXPECT_EQ(outline(run.out), "cell-R0603 cell same=4 flagged=4\n");
    EXPECT_NE(run.out.find("data-rules=\"duplicate-pin-name empty-pin-name overlapping-pins\""), std::string::npos);
    // One error for each of the three rules, not one for each pin.
    EXPECT_NE(run.out.find("<td data-count=\"errors\">3</td><td data-count=\"warnings\">0</td>"
                           "<td data-count=\"baselined\">0</td><td data-count=\"approved\">0</td></tr></tbody>"),
              std::string::npos);
    // The limit of 0 takes away the picture but not the section, so the finding's cell is still
    // listed.
    const ToolRun bounded = audit({"check", "--format", "html", "--pictures", "0", broken});
    EXPECT_EQ(outline(bounded.out), "cell-R0603 cell not pictured\n");
}

// A cell whose findings are of no cell rule has no picture.
TEST_F(PageRunTest, CheckPageDrawsTheCellsOfCellRulesAlone) {
    // Record 1 is listed twice, which gives two records of one name, while the pins of the cell
    // are in order.
    const std::string twice = document("cells.json", "cell", cells + "records 1 2 1\n");
    const ToolRun run = audit({"check", "--format", "html", twice});
    EXPECT_EQ(run.status, 1u);
    // The section has neither marks nor the "not pictured" note, unlike a section whose picture
    // was left out by --pictures.
    EXPECT_EQ(outline(run.out), "cell-R0603 cell\n");
    EXPECT_NE(run.out.find("data-rules=\"duplicate-record-name\""), std::string::npos);
}

// The names of the ringed pins of a page, in its order.
std::string flagged_pins(const std::string& page) {
    std::string names;
    // The search starts with the quote that closes the attribute before the flag, so it matches
    // the attribute within a tag and not the bare word elsewhere.
    const std::string flagged = "\" data-flagged=\"";
    for (std::size_t at = page.find(flagged); at != std::string::npos; at = page.find(flagged, at + 1)) {
        // Searches backwards from the flag for the nearest pin name, so the mark must write
        // data-pin before data-flagged. 10 is the length of the searched text with its opening
        // quote.
        const std::size_t pin = page.rfind("data-pin=\"", at) + 10;
        // The brackets keep an empty name visible: a ringed pin without a name gives [] instead of
        // nothing.
        names += "[" + page.substr(pin, page.find('"', pin) - pin) + "]";
    }
    return names;
}

// The lines that describe pin 13 for one rule, and the names of the ringed pins as flagged_pins()
// joins them.
struct RingCase {
    const char* name;
    std::string lines;
    std::string ringed;
};

void PrintTo(const RingCase& ring_case, std::ostream* out) {
    *out << ring_case.name;
}

// R0603's pins 1 at [-775, 0] and 2 at [775, 0], and a third pin 13.
const RingCase ring_cases[] = {
    {"duplicate_names", "GetPinName 13 0 \"1\"\nGetPinLocation 13 0 0 300\n", "[1][1]"},
    {"empty_name", "GetPinName 13 0 \"\"\nGetPinLocation 13 0 0 300\n", "[]"},
    {"overlapping", "GetPinName 13 0 \"3\"\nGetPinLocation 13 0 775 0\n", "[2][3]"},
};

// A suite apart from PageRunTest, for the same rule about fixtures and parameters.
class CheckRingTest : public AuditTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(CheckRingTest, RingsOnlyThePinsTheFindingsName) {
    // The lines of pin 13 that no case varies are given here, and the case adds its name and
    // location, so that each row differs only in what its rule looks at.
    const std::string broken = document(
        "cells.json", "cell",
        cells + "records 1\nGetPins 1 0 [11 12 13]\nGetPinPadstackName 13 0 \"RECT\"\nGetPinRotation 13 0 0\n" +
            GetParam().lines);
    const ToolRun run = audit({"check", "--format", "html", broken});
    EXPECT_EQ(run.status, 1u);
    // Comparing names and not a count shows which pins are ringed. With duplicate names the result
    // is [1][1], so pin 2 is left alone; with overlapping pins it is [2][3], so pin 1 is.
    EXPECT_EQ(flagged_pins(run.out), GetParam().ringed);
}

INSTANTIATE_TEST_SUITE_P(Rules, CheckRingTest, ::testing::ValuesIn(ring_cases),
                         [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Findings the baseline holds are counted as baselined and shown as such.
TEST_F(PageRunTest, CheckPageCountsTheBaselined) {
    // The changed name makes both pins of R0603 "1", a single finding of one rule.
    const std::string broken = document("cells.json", "cell", cells + "records 1 2\nGetPinName 12 0 \"1\"\n");
    const std::string baseline = folder_ + separator + "baseline.json";
    // The JSON report of a first check serves as the baseline of the second. The finding is still
    // new here, hence status 1. ASSERT stops the test if this run fails, as the rest depends on
    // the file it writes.
    ASSERT_EQ(audit({"check", "--format", "json", "--output", baseline, broken}).status, 1u);
    const ToolRun run = audit({"check", "--format", "html", "--baseline", baseline, broken});
    // The only finding is in the baseline, so none is left to fail the check and the status is 0.
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.err, "");
    // The finding moves from the errors to the baselined: 0 errors and 1 baselined, where the same
    // cells without a baseline would count 1 error.
    EXPECT_NE(run.out.find("<td data-count=\"errors\">0</td><td data-count=\"warnings\">0</td>"
                           "<td data-count=\"baselined\">1</td>"),
              std::string::npos);
    // The section is still shown, with the severity replaced, so a reader can see what the
    // baseline covers.
    EXPECT_NE(run.out.find("data-severity=\"baselined\" data-rules=\"duplicate-pin-name\""), std::string::npos);
    EXPECT_NE(run.out.find("[duplicate-pin-name] (baselined)</li>"), std::string::npos);
}

// An approved finding is counted apart from the baselined, with its reason
// shown as text.
TEST_F(PageRunTest, CheckPageCountsTheApprovedWithTheirReason) {
    // The same single finding as in the baseline test, so the two pages differ only in how it is
    // excused.
    const std::string broken = document("cells.json", "cell", cells + "records 1 2\nGetPinName 12 0 \"1\"\n");
    // An approval names the rule and the record it covers. Its reason holds angle brackets on
    // purpose, to show that this text is escaped like the names from the libraries.
    const std::string approvals = write_file(
        "approvals.json",
        R"({"approvals": [{"rule": "duplicate-pin-name", "record": "R0603", "reason": "two pads <one net>"}]})");
    const ToolRun run = audit({"check", "--format", "html", "--approvals", approvals, broken});
    // An approved finding does not fail the check, as a baselined one does not.
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.err, "");
    // The finding is counted in one column only: approved is 1, while errors and baselined stay 0.
    EXPECT_NE(run.out.find("<td data-count=\"errors\">0</td><td data-count=\"warnings\">0</td>"
                           "<td data-count=\"baselined\">0</td><td data-count=\"approved\">1</td>"),
              std::string::npos);
    EXPECT_NE(run.out.find("data-severity=\"approved\" data-rules=\"duplicate-pin-name\""), std::string::npos);
    EXPECT_NE(run.out.find("[duplicate-pin-name] (approved: two pads &lt;one net&gt;)</li>"), std::string::npos);
}

}  // namespace
