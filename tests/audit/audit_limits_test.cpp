// complib-audit at the edges of what it holds: names of a megabyte,
// findings that fill a 32-bit process (the Windows build's), and the JUnit
// report's bounds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audit_test.h"

namespace {

constexpr std::size_t mebibyte = 1048576;

class AuditLimits : public AuditTest {
protected:
    // Writes a cell document of `count` cells, each named by `name_of(i)`,
    // with the pins `pins` (a JSON array's elements), straight to the file,
    // a record at a time.
    template <typename NameOf>
    std::string cells_named(const std::string& file, int count, NameOf name_of, const std::string& pins = "") {
        const std::string path = folder_ + separator + file;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr) << path;
        std::fputs("{\"mode\":\"cell\",\"base_unit_hr\":0,\"base_unit_code\":1,\"records\":[", out);
        for (int id = 1; id <= count; ++id) {
            const std::string record = std::string(id > 1 ? "," : "") + "{\"id\":" + std::to_string(id) +
                                       ",\"name\":\"" + name_of(id) +
                                       "\",\"description\":{\"hr\":0,\"value\":\"\"},\"pins\":[" + pins + "]}";
            std::fwrite(record.data(), 1, record.size(), out);
        }
        std::fprintf(out, "],\"count\":%d}\r\n", count);
        std::fclose(out);
        return path;
    }

    ToolRun audit_here(std::vector<std::string> arguments) {
        return run_program(audit_path(), arguments, folder_);
    }

};

// 300 cells of one name of 1 MiB: 299 findings of a megabyte each, which a
// JUnit report once held whole until it ran out of memory.
TEST_F(AuditLimits, AJunitReportOfMegabyteFindingsKeepsACutLineOfEach) {
    const std::string name(mebibyte, 'N');
    cells_named("cells.json", 300, [&](int) { return name; });
    const ToolRun junit = audit_here({"check", "--format", "junit", "--ignore", "cell-without-pins",
                                      "--output", "report.xml", "cells.json"});
    EXPECT_EQ(junit.err, "");
    EXPECT_EQ(junit.status, 1u);
    const std::string report = read_binary_file(folder_ + separator + "report.xml");
    EXPECT_NE(report.find("<failure type=\"error\" message=\"299 findings\">"), std::string::npos);
    // "cells.json: NNN...": 1024 bytes of the line, then the mark of the cut.
    const std::string line = "cells.json: " + std::string(1024 - 12, 'N') + "..." + crlf;
    std::size_t lines = 0;
    for (std::size_t at = report.find(line); at != std::string::npos; at = report.find(line, at + line.size())) {
        ++lines;
    }
    EXPECT_EQ(lines, 299u);
    EXPECT_LT(report.size(), 299 * line.size() + 4096);
    EXPECT_EQ(files_left(), (std::vector<std::string>{"cells.json", "report.xml"}));
}

struct CutCase {
    const char* name;
    std::string record;  // the name of a pinless cell
    std::string shown;   // its line in the failure
};

class JunitCut : public AuditLimits, public ::testing::WithParamInterface<CutCase> {};

TEST_P(JunitCut, CutsALineAfter1024BytesAtACharactersStart) {
    cells_named("cells.json", 1, [&](int) { return GetParam().record; });
    const ToolRun junit = audit_here({"check", "--format", "junit", "--fail-on", "warning", "cells.json"});
    EXPECT_NE(junit.out.find(">\r\n" + GetParam().shown + crlf + "      </failure>"), std::string::npos) << junit.out;
    EXPECT_EQ(junit.status, 1u);
}

// The line, `cells.json: NAME: warning: cell "NAME" has no pins
// [cell-without-pins]`, is 62 bytes and the name twice; its quotes are
// escaped after the cut.
const std::string a481(481, 'a');
const std::string a482(482, 'a');
const CutCase cut_cases[] = {
    {"whole_at_1024", a481, "cells.json: " + a481 + ": warning: cell &quot;" + a481 +
                                "&quot; has no pins [cell-without-pins]"},
    {"cut_at_1026", a482, "cells.json: " + a482 + ": warning: cell &quot;" + a482 +
                              "&quot; has no pins [cell-without-pin..."},
    // "é" would be split: its first byte is the 1024th.
    {"cut_before_a_character", std::string(1011, 'a') + "\xc3\xa9" + std::string(100, 'b'),
     "cells.json: " + std::string(1011, 'a') + "..."},
};

INSTANTIATE_TEST_SUITE_P(Lines, JunitCut, ::testing::ValuesIn(cut_cases),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

struct ListedCase {
    int findings;
    const char* last_lines;  // after the thousandth finding's line
};

class JunitListing : public AuditLimits, public ::testing::WithParamInterface<ListedCase> {};

TEST_P(JunitListing, ListsTheFirstThousandAndCountsTheRest) {
    cells_named("cells.json", GetParam().findings, [](int id) { return "C" + std::to_string(id); });
    const ToolRun junit = audit_here({"check", "--format", "junit", "--fail-on", "warning", "cells.json"});
    const std::string count = std::to_string(GetParam().findings) + " findings";
    EXPECT_NE(junit.out.find("<failure type=\"warning\" message=\"" + count + "\">\r\ncells.json: C1: "),
              std::string::npos);
    const std::string end = std::string("cells.json: C1000: warning: cell &quot;C1000&quot; has no pins "
                                        "[cell-without-pins]\r\n") +
                            GetParam().last_lines + "      </failure>";
    EXPECT_NE(junit.out.find(end), std::string::npos) << junit.out.substr(junit.out.size() - 1000);
    EXPECT_EQ(junit.out.find("C1001"), std::string::npos);
    EXPECT_EQ(junit.status, 1u);
}

INSTANTIATE_TEST_SUITE_P(Findings, JunitListing,
                         ::testing::Values(ListedCase{1000, ""},
                                           ListedCase{1001, "and 1 more finding of this rule in the text and "
                                                            "JSON reports\r\n"}),
                         [](const ::testing::TestParamInfo<ListedCase>& info) {
                             return std::to_string(info.param.findings);
                         });

#ifdef _WIN32
// One cell of a 1 MiB name and 1000 pins of empty names: a finding of each
// pin names the cell, 2 GiB of findings in a document of 1 MB.
TEST_F(AuditLimits, FindingsTooLargeToHoldEndTheRunWithItsLineAndLeaveNothing) {
    std::string pins;
    for (int pin = 1; pin <= 1000; ++pin) {
        pins += std::string(pin > 1 ? "," : "") + "{\"id\":" + std::to_string(pin) +
                ",\"name\":{\"hr\":0,\"value\":\"\"},\"padstack\":{\"hr\":0,\"value\":\"PAD\"},\"location_hr\":0,"
                "\"rotation_hr\":0,\"rotation_raw\":0,\"xy_raw\":[" + std::to_string(pin) + ",0]}";
    }
    const std::string name(mebibyte, 'N');
    cells_named("cells.json", 1, [&](int) { return name; }, pins);
    const ToolRun run = audit_here({"check", "--output", "report.txt", "cells.json"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("complib-audit: the documents are too large to audit in memory: their record "
                                   "names, or a record and what is found in it") +
                           text_end);
    EXPECT_EQ(run.status, 65u);
    EXPECT_EQ(files_left(), (std::vector<std::string>{"cells.json"}));
}
#endif

}  // namespace
