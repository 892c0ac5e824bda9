// The self-test's list of cases, selftest\cases.txt: what to run and what
// each run must give. The list's own header describes its lines.
#pragma once

#include <string>
#include <vector>

struct ExpectedRun {
    std::string program;  // "complib-dump", "complib-pin" or a path
    std::vector<std::string> arguments;
    std::string folder;       // the working folder; empty: the case's temporary folder
    unsigned long status = 0;
    std::string stdout_file;  // in selftest\; empty: nothing is written
    std::string stderr_file;
};

struct CaseCopy {
    std::string from;
    std::string to;
};

struct Case {
    std::string name;
    std::vector<unsigned> code_pages;  // empty: every code page
    std::vector<CaseCopy> copies;
    std::vector<ExpectedRun> runs;
};

// Reads the list's text. False, with the line and what is wrong with it in
// `problem`, when the list is malformed or holds no case.
bool parse_cases(const std::string& text, std::vector<Case>& cases, std::string& problem);

// Empty when `cases` are exactly the cases named in `names`, in any order;
// else which of them are missing and which cases are not among them.
std::string cases_not_named(const std::vector<Case>& cases, const std::vector<std::string>& names);
