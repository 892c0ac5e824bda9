// The temporaries that a signal removes on POSIX: those of every report not
// yet in place, whichever have been put in place or dropped before it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audit/audit_io.h"

namespace {

struct Sequence {
    const char* name;
    std::string steps;  // for each report a, b, c made in turn: 'p' put in place, 'd' dropped
    std::vector<std::string> left;
};

// A report put in place frees its temporary's name, which another run may
// then take: that run's temporary stays too.
const Sequence sequences[] = {
    {"none_placed", "", {}},
    {"first_placed", "a", {"a", "a.complib-audit-0.tmp"}},
    {"middle_placed", "b", {"b", "b.complib-audit-0.tmp"}},
    {"last_placed", "c", {"c", "c.complib-audit-0.tmp"}},
    {"two_placed", "ac", {"a", "a.complib-audit-0.tmp", "c", "c.complib-audit-0.tmp"}},
    {"middle_dropped", "B", {}},
    {"first_dropped_last_placed", "Ac", {"c", "c.complib-audit-0.tmp"}},
};

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PendingTemporariesTest : public ::testing::TestWithParam<Sequence> {};

// In a child, which makes the three reports, takes the steps (a lower-case
// letter puts that report in place and makes another run's temporary at
// its temporary's name, an upper-case one drops it) and ends by SIGTERM.
TEST_P(PendingTemporariesTest, ASignalRemovesThoseNotInPlace) {
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("complib-pending-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        start_audit();
        std::vector<std::unique_ptr<ReportOutput>> reports;
        for (const char* name : {"a", "b", "c"}) {
            reports.push_back(ReportOutput::open((folder / name).string()));
            reports.back()->write(name);
        }
        for (const char step : GetParam().steps) {
            const auto at = static_cast<std::size_t>(std::tolower(step) - 'a');
            if (step == std::tolower(step)) {
                reports[at]->commit();
                std::FILE* other = std::fopen((folder / (std::string(1, step) + ".complib-audit-0.tmp")).c_str(), "wb");
                std::fclose(other);
            } else {
                reports[at].reset();
            }
        }
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(names_in(folder), GetParam().left);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Steps, PendingTemporariesTest, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

}  // namespace
