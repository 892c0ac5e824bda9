// selftest.exe, in the stand-in kit: confirms on this machine that the kit's
// complib-dump.exe, and complib-pin.exe beside the kit, give exactly the
// outcomes in selftest\. Prints one line per case, before them a FAIL line
// when selftest\cases.txt does not hold exactly the cases it was built with,
// and a last line with the counts; exits with 0 when nothing failed, 1 otherwise.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "case_names.h"
#include "case_run.h"
#include "cases.h"
#include "files.h"
#include "system/full_path.h"
#include "system/unattended.h"

namespace {

int give_up(const std::string& reason) {
    std::printf("FAIL %s\n0 passed, 1 failed\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char**) {
    // Its children, the programs under test, inherit the error mode.
    start_unattended();
    if (argc != 1) {
        std::fprintf(stderr, "selftest: usage: selftest.exe (it takes no arguments)\n");
        return 64;
    }
    // The stand-ins read these; set by someone else, they would change every outcome.
    SetEnvironmentVariableA("STANDIN_TRACE", nullptr);
    SetEnvironmentVariableA("STANDIN_DBPTR", nullptr);

    Places places;
    places.kit = own_folder();
    places.pin_tool = absolute_path(places.kit + "\\..\\complib-pin.exe");
    const std::string list_path = places.kit + "\\selftest\\cases.txt";
    std::string list, problem;
    std::vector<Case> cases;
    if (!read_file(list_path, list)) {
        return give_up(list_path + " cannot be read");
    }
    if (!parse_cases(list, cases, problem)) {
        return give_up(list_path + ": " + problem);
    }
    if (!make_scratch_folder(places.scratch)) {
        return give_up("cannot make a temporary folder in " + places.scratch);
    }

    const unsigned code_page = GetACP();
    unsigned passed = 0, failed = 0, skipped = 0;
    // A list cut short or grown would still pass case by case: it must be the one built in.
    const std::string not_named = cases_not_named(
        cases, std::vector<std::string>(std::begin(built_case_names), std::end(built_case_names)));
    if (!not_named.empty()) {
        std::printf("FAIL selftest\\cases.txt is not the list this selftest.exe was built with: %s\n",
                    not_named.c_str());
        ++failed;
    }
    for (const Case& tested : cases) {
        const std::vector<unsigned>& pages = tested.code_pages;
        if (!pages.empty() && std::find(pages.begin(), pages.end(), code_page) == pages.end()) {
            std::string wanted;
            for (const unsigned page : pages) {
                wanted += (wanted.empty() ? "" : " or ") + std::to_string(page);
            }
            std::printf("skip %s (runs under code page %s; this one is %u)\n", tested.name.c_str(),
                        wanted.c_str(), code_page);
            ++skipped;
            continue;
        }
        const std::string temp = places.scratch + "\\" + tested.name;
        const std::string outcome =
            CreateDirectoryA(temp.c_str(), nullptr) ? run_case(tested, places, temp)
                                                    : "cannot make the folder " + temp;
        remove_tree(temp);
        if (outcome.empty()) {
            std::printf("ok   %s\n", tested.name.c_str());
            ++passed;
        } else {
            std::printf("FAIL %s: %s\n", tested.name.c_str(), outcome.c_str());
            ++failed;
        }
        std::fflush(stdout);
    }
    if (!remove_tree(places.scratch)) {
        std::printf("note: the temporary folder %s could not be removed\n", places.scratch.c_str());
    }
    std::printf("%u passed, %u failed", passed, failed);
    if (skipped != 0) {
        std::printf(", %u skipped", skipped);
    }
    std::printf("\n");
    return failed == 0 ? 0 : 1;
}
