// Runs complib-audit, the build under test (the exe under Wine, or the
// native binary), on documents that the pinned tool dumps from stand-in
// databases.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include "harness.h"

inline std::string audit_path() {
    return build_dir() + "\\bin\\complib-audit.exe";
}

// How the build under test ends the lines of a text report and of standard
// error, and how it names a file in a folder.
inline constexpr char text_end[] = "\r\n";
inline constexpr char separator[] = "\\";
// A device whose every write fails for want of room.
inline constexpr char full_device[] = "Z:\\dev\\full";
// A device that reads as zeros without end.
inline constexpr char zero_device[] = "Z:\\dev\\zero";
#else
#include "posix_harness.h"

inline std::string audit_path() {
    return COMPLIB_AUDIT;
}

inline constexpr char text_end[] = "\n";
inline constexpr char separator[] = "/";
inline constexpr char full_device[] = "/dev/full";
inline constexpr char zero_device[] = "/dev/zero";
#endif

// What follows the refusal of a file whose first bytes are not those of a document.
inline const std::string mark_advice =
    ": complib-dump writes none; remove the file's first 3 bytes (EF BB BF), or write the document again with "
    "cmd.exe's >";
inline const std::string utf16_advice =
    ": the document is UTF-8 as complib-dump writes it, which Windows PowerShell 5's > re-encodes; write it byte for "
    "byte with cmd.exe's > or PowerShell 7.4's";
inline const std::string database_advice =
    ": a database or another file, not a document; dump the library with complib-dump first";

// What a usage error of a command ends its line with, and the usage line
// of every command, in an expected line that AuditTest::with_usage()
// completes with the syntax each command's --help begins with.
inline const std::string usage_start = "usage: complib-audit ";
inline const std::string diff_usage = "; " + usage_start + "{diff syntax}";
inline const std::string check_usage = "; " + usage_start + "{check syntax}";
inline const std::string every_usage = usage_start + "{diff syntax} | {check syntax}";

// The text with each LF as the build under test ends a text line.
inline std::string text_lines(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? text_end : std::string(1, c);
    }
    return out;
}

// Where in `report` a line ends in a bare LF, as a report that is not text
// never ends one; empty when every line ends in CR LF.
inline std::string bare_line_feed(const std::string& report) {
    std::size_t line = 0;  // where the line of `at` starts
    for (std::size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', line)) {
        if (at == 0 || report[at - 1] != '\r') {
            return "at byte " + std::to_string(at) + ", after: " + report.substr(line, at - line);
        }
        line = at + 1;
    }
    return "";
}

// The lines of a page's sections, each ended by LF, as the text they show.
// A section's list stands on lines of its own after its heading, picture or
// note, and ends the section.
inline std::string page_lines(const std::string& page) {
    std::string lines;
    const std::string list = "\r\n<ul class=\"lines\">\r\n";
    const std::string list_end = "</ul>\r\n</section>\r\n";
    for (std::size_t at = page.find(list); at != std::string::npos; at = page.find(list, at)) {
        at += list.size();
        while (page.compare(at, 3, "<li") == 0 && (page[at + 3] == ' ' || page[at + 3] == '>')) {
            const std::size_t begin = page.find('>', at) + 1;
            const std::size_t end = page.find("</li>\r\n", begin);
            std::string line = page.substr(begin, end - begin);
            for (std::size_t amp = line.find('&'); amp != std::string::npos; amp = line.find('&', amp + 1)) {
                for (const auto& [entity, shown] : {std::pair("&quot;", '"'), std::pair("&lt;", '<'),
                                                    std::pair("&gt;", '>'), std::pair("&#39;", '\''),
                                                    std::pair("&amp;", '&')}) {
                    if (line.compare(amp, std::strlen(entity), entity) == 0) {
                        line.replace(amp, std::strlen(entity), 1, shown);
                        break;
                    }
                }
            }
            lines += line + "\n";
            at = end + 7;
        }
        if (page.compare(at, list_end.size(), list_end) != 0) {
            lines += "(a list that does not end its section)\n";
        }
    }
    return lines;
}

// The string values of every `"key":` member of a JSON report, in its order,
// each as it stands between its quotes (escapes kept).
inline std::vector<std::string> json_strings_of(const std::string& report, const std::string& key) {
    std::vector<std::string> values;
    const std::string opening = "\"" + key + "\":\"";
    for (std::size_t at = report.find(opening); at != std::string::npos; at = report.find(opening, at)) {
        at += opening.size();
        const std::size_t begin = at;
        while (at < report.size() && report[at] != '"') {
            at += report[at] == '\\' ? 2 : 1;
        }
        values.push_back(report.substr(begin, at - begin));
    }
    return values;
}

class AuditTest : public ToolTest {
protected:
    // Dumps a stand-in database text and saves the document as `name`.
    std::string document(const std::string& name, const std::string& mode, const std::string& database) {
        const ToolRun dumped = dump(mode, database);
        EXPECT_EQ(dumped.status, 0u) << dumped.err;
        return write_file(name, dumped.out);
    }

    ToolRun audit(const std::vector<std::string>& arguments) {
        return run_program(audit_path(), arguments);
    }

    // The syntax of the command as the first line of its --help gives it:
    // "diff [--format ...] OLD.json NEW.json".
    std::string syntax_of(const std::string& command) {
        static std::map<std::string, std::string> known;
        std::string& syntax = known[command];
        if (syntax.empty()) {
            const ToolRun help = audit({command, "--help"});
            EXPECT_EQ(help.out.compare(0, usage_start.size(), usage_start), 0) << help.out;
            const std::size_t end = help.out.find(text_end);
            syntax = help.out.substr(usage_start.size(), end - std::min(end, usage_start.size()));
        }
        return syntax;
    }

    // `line` with each command's syntax in place of its stand-in.
    std::string with_usage(std::string line) {
        for (const std::string command : {"diff", "check"}) {
            const std::string stand_in = "{" + command + " syntax}";
            for (std::size_t at = line.find(stand_in); at != std::string::npos; at = line.find(stand_in, at)) {
                const std::string syntax = syntax_of(command);
                line.replace(at, stand_in.size(), syntax);
                at += syntax.size();
            }
        }
        return line;
    }

    // The files of the folder but those the harness keeps there.
    std::vector<std::string> files_left() const {
        const std::vector<std::string> harness = {"library.db", "stderr.bin", "stdout.bin", "trace.txt"};
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (std::find(harness.begin(), harness.end(), name) == harness.end()) {
                left.push_back(name);
            }
        }
        std::sort(left.begin(), left.end());
        return left;
    }
};

// A pair of cell documents, OLD and NEW, with one change, and its report.
inline const std::string one_change_old = "generate cells 3 2\n";
inline const std::string one_change_new = "generate cells 3 2\nGetPinLocation 4 0 1 1\n";
inline const std::string one_change_report =
    text_lines("0 added, 0 removed, 1 changed, 0 renumbered; 1 breaking\n"
               "changed \"C2\" / pin \"P4\" / xy_raw: [40, -4] (hr 0) -> [1, 1] (hr 0) [breaking]\n");

class OneChangeTest : public AuditTest {
protected:
    void SetUp() override {
        AuditTest::SetUp();
        old_path = document("old.json", "cell", one_change_old);
        new_path = document("new.json", "cell", one_change_new);
    }
    std::string old_path;
    std::string new_path;
};
