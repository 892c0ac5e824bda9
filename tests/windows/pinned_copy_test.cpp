// complib-pin's copy where another program acts between its calls: the test
// stands in for the creation of the temporary and for its rename, and calls
// the system's own for the rest.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pin/pinned_copy.h"
#include "pin/tool_pins.h"
#include "stand_in_calls.h"

namespace {

std::string read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class PinnedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene{};
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
        const std::string self(path, length);
        tool_ = self.substr(0, self.find_last_of('\\')) + "\\complib-dump.exe";
        std::string problem;
        ASSERT_TRUE(read_tool_pins(tool_, pins_, problem)) << tool_ << " " << problem;
        // Other pins than the tool's, so that the copy shows it carries them.
        std::memset(pins_.digest[0], 'a', digest_text_size - 1);
        GetTempPathA(MAX_PATH, path);
        folder_ = std::string(path) + "complib-pinned-copy-" + std::to_string(GetCurrentProcessId());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        out_ = folder_ + "\\pinned.exe";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string temporary(int n) const {
        return out_ + ".complib-pin-" + std::to_string(n) + ".tmp";
    }

    // The folder's files but the output.
    std::vector<std::string> others() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().filename() != "pinned.exe") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    void expect_pinned_output() const {
        ToolPins written;
        std::string problem;
        ASSERT_TRUE(read_tool_pins(out_, written, problem)) << problem;
        EXPECT_EQ(std::string(written.digest[0]), std::string(pins_.digest[0]));
        EXPECT_EQ(std::string(written.digest[1]), std::string(pins_.digest[1]));
    }

    std::string tool_;
    ToolPins pins_;
    std::string folder_;
    std::string out_;
};

struct RenameRefusal {
    const char* name;
    DWORD error;
    bool retried;  // a program that has the output open for a moment
};

class RenameRefused : public PinnedCopy, public ::testing::WithParamInterface<RenameRefusal> {};

TEST_P(RenameRefused, OnceIsTriedAgainOnlyWhileTheOutputIsInUse) {
    scene.refused_renames = 1;
    scene.refusal = GetParam().error;
    EXPECT_EQ(write_pinned_copy(tool_, pins_, out_, stand_ins), GetParam().retried);
    EXPECT_EQ(scene.renames, GetParam().retried ? 2 : 1);
    if (GetParam().retried) {
        expect_pinned_output();
    } else {
        EXPECT_FALSE(std::filesystem::exists(out_));
    }
    EXPECT_EQ(others(), std::vector<std::string>()) << "the temporary is left";
}

INSTANTIATE_TEST_SUITE_P(
    PinnedCopy, RenameRefused,
    ::testing::Values(RenameRefusal{"sharing_violation", ERROR_SHARING_VIOLATION, true},
                      RenameRefusal{"access_denied", ERROR_ACCESS_DENIED, true},
                      RenameRefusal{"write_protected", ERROR_WRITE_PROTECT, false}),
    [](const ::testing::TestParamInfo<RenameRefusal>& info) { return info.param.name; });

// As a name that a file pending deletion still holds.
TEST_F(PinnedCopy, AccessDeniedTemporaryNameMovesOnToTheNext) {
    scene.pending_deletion = std::filesystem::path(temporary(0)).wstring();
    EXPECT_TRUE(write_pinned_copy(tool_, pins_, out_, stand_ins));
    EXPECT_EQ(scene.created, (std::vector<std::wstring>{scene.pending_deletion,
                                                        std::filesystem::path(temporary(1)).wstring()}));
    expect_pinned_output();
    EXPECT_EQ(others(), std::vector<std::string>{std::filesystem::path(temporary(0)).filename().string()});
}

// Only the file this run created is removed, never one that took its name.
TEST_F(PinnedCopy, TemporaryReplacedByAnotherProgramIsNotRemoved) {
    scene.refused_renames = 1;
    scene.refusal = ERROR_WRITE_PROTECT;
    scene.other_program = true;
    EXPECT_FALSE(write_pinned_copy(tool_, pins_, out_, stand_ins));
    EXPECT_EQ(read_bytes(temporary(0)), other_programs_bytes);
    EXPECT_FALSE(std::filesystem::exists(out_));
}

// A tool that cannot be read once the temporary is made (another program
// holds it open for writing, or took it away) fails the copy and leaves
// neither the output nor the temporary.
TEST_F(PinnedCopy, AToolThatCannotBeCopiedLeavesNothing) {
    const std::string tool = folder_ + "\\tool.exe";
    ASSERT_TRUE(CopyFileA(tool_.c_str(), tool.c_str(), TRUE));
    const HANDLE held = CreateFileA(tool.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(write_pinned_copy(tool, pins_, out_, stand_ins));
    CloseHandle(held);
    EXPECT_EQ(scene.created.size(), 1u);
    EXPECT_EQ(scene.renames, 0);
    EXPECT_FALSE(std::filesystem::exists(out_));
    EXPECT_EQ(others(), std::vector<std::string>{"tool.exe"});
}

}  // namespace
