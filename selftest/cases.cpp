/*
 * Turns the text of the case list into Case records, one line at a time, and checks the result
 * against a list of expected names. Each line is split into words at white space, and the first
 * word says what the rest means. The order of lines carries the structure: a line belongs to the
 * latest case, and folder, status, stdout and stderr belong to that case's latest run. Reading
 * stops at the first bad line, with its number in the message, and the cases read up to then stay
 * in the caller's vector.
 */
#include "cases.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// There is no quoting, so a path or an argument in the list cannot contain a space.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

// At most 10 digits are let through, so strtoull cannot overflow and the range test sees the true
// value: 4294967295 passes and 4294967296 does not. number is written even when the range test
// fails, so it counts only after true.
bool read_number(const std::string& word, unsigned long& number) {
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos ||
        word.size() > 10) {
        return false;
    }
    const unsigned long long value = std::strtoull(word.c_str(), nullptr, 10);
    number = static_cast<unsigned long>(value);
    return value <= 0xFFFFFFFFull;
}

bool is_case_name(const std::string& name) {
    return !name.empty() &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

// Applies one line to the cases read so far; the reason when it cannot.
std::string apply_line(const std::vector<std::string>& words, std::vector<Case>& cases) {
    // There is at least one word here, because parse_cases() skips blank lines.
    const std::string& keyword = words[0];
    const std::size_t values = words.size() - 1;
    if (keyword == "case") {
        if (values != 1 || !is_case_name(words[1])) {
            return "a case needs one name of lowercase letters, digits and \"-\"";
        }
        // Names must be unique, because cases_not_named() compares by name alone and would not
        // notice a double.
        for (const Case& known : cases) {
            if (known.name == words[1]) {
                return "a second case " + words[1];
            }
        }
        cases.push_back(Case{words[1], {}, {}, {}});
        return "";
    }
    if (cases.empty()) {
        return "\"" + keyword + "\" before the first case";
    }
    Case& current = cases.back();
    if (keyword == "code-pages") {
        for (std::size_t i = 1; i < words.size(); ++i) {
            unsigned long code_page = 0;
            if (!read_number(words[i], code_page)) {
                return "not a code page: " + words[i];
            }
            current.code_pages.push_back(static_cast<unsigned>(code_page));
        }
        return values == 0 ? "code-pages names none" : "";
    }
    if (keyword == "copy") {
        if (values != 2) {
            return "copy needs a file and where it goes";
        }
        current.copies.push_back(CaseCopy{words[1], words[2]});
        return "";
    }
    if (keyword == "run") {
        if (values == 0) {
            return "run needs a program";
        }
        ExpectedRun run;
        run.program = words[1];
        // With at least one value, words has two or more entries, so begin() + 2 is at most end()
        // and a program without arguments gets an empty list.
        run.arguments.assign(words.begin() + 2, words.end());
        current.runs.push_back(run);
        return "";
    }
    if (keyword != "folder" && keyword != "status" && keyword != "stdout" && keyword != "stderr") {
        return "unknown line \"" + keyword + "\"";
    }
    if (current.runs.empty()) {
        return "\"" + keyword + "\" before the case's first run";
    }
    if (values != 1) {
        return keyword + " needs one value";
    }
    // The lines below fill in the run opened last. Repeating one of them replaces the earlier
    // value, and a run without a status line expects 0.
    ExpectedRun& run = current.runs.back();
    if (keyword == "status") {
        return read_number(words[1], run.status) ? "" : "not an exit status: " + words[1];
    }
    (keyword == "folder" ? run.folder : keyword == "stdout" ? run.stdout_file : run.stderr_file) =
        words[1];
    return "";
}

}  // namespace

bool parse_cases(const std::string& text, std::vector<Case>& cases, std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::vector<std::string> words = split_words(line);
        // Skipped lines still raise number, so the message gives the line as an editor counts it.
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        const std::string reason = apply_line(words, cases);
        if (!reason.empty()) {
            problem = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    // This can be checked only after the last line, since a case's runs come after its case line.
    for (const Case& each : cases) {
        if (each.runs.empty()) {
            problem = "case " + each.name + " has no run";
            return false;
        }
    }
    if (cases.empty()) {
        problem = "no case";
        return false;
    }
    return true;
}

// Goes through both lists, once for names without a case and once for cases without a name. Cases
// a and b against the names b and c give "missing c; not known: a".
std::string cases_not_named(const std::vector<Case>& cases, const std::vector<std::string>& names) {
    std::string missing, unknown;
    for (const std::string& name : names) {
        const auto named = [&name](const Case& each) { return each.name == name; };
        if (std::none_of(cases.begin(), cases.end(), named)) {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    for (const Case& each : cases) {
        if (std::find(names.begin(), names.end(), each.name) == names.end()) {
            unknown += (unknown.empty() ? "" : ", ") + each.name;
        }
    }
    std::string text = missing.empty() ? "" : "missing " + missing;
    if (!unknown.empty()) {
        text += (text.empty() ? "" : "; ") + std::string("not known: ") + unknown;
    }
    return text;
}
