// The file put in its target's place whole or not at all, in a folder of
// its own: the test stands in for the creation of a name that a folder
// refuses and for renames that another program's handle refuses, and calls
// the system's own for the rest.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "stand_in_calls.h"
#include "system/placed_file.h"

namespace {

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes of every file in the folder, by name.
std::map<std::string, std::string> files_in(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = read_bytes(entry.path());
    }
    return files;
}

enum class Writer { stream, handle_then_release };

struct Case {
    const char* name;
    int taken;                // candidates 0 to taken - 1 are other programs' files
    unsigned long names;      // the bound on candidates
    bool folder_refuses;
    Writer writer;
    int refused_renames;
    DWORD refusal;
    bool place;               // put in place, else dropped once written
    int tried;                // the candidates the creation tried
    bool placed;
    int renames;
};

constexpr int always = place_attempts;

const Case cases[] = {
    {"replaces_the_target", 0, 4, false, Writer::stream, 0, 0, true, 1, true, 1},
    {"replaces_the_target_once_released", 0, 4, false, Writer::handle_then_release, 0, 0, true, 1, true, 1},
    {"dropped_unplaced", 0, 4, false, Writer::stream, 0, 0, false, 1, false, 0},
    {"dropped_once_released", 0, 4, false, Writer::handle_then_release, 0, 0, false, 1, false, 0},
    {"takes_the_last_free_name", 3, 4, false, Writer::stream, 0, 0, true, 4, true, 1},
    {"every_name_taken", 4, 4, false, Writer::stream, 0, 0, true, 4, false, 0},
    {"folder_refuses", 0, 4, true, Writer::stream, 0, 0, true, 1, false, 0},
    {"target_in_use_for_a_moment", 0, 4, false, Writer::stream, 2, ERROR_SHARING_VIOLATION, true, 1, true, 3},
    {"target_in_use_throughout", 0, 4, false, Writer::stream, always, ERROR_ACCESS_DENIED, true, 1, false, always},
    {"rename_refused", 0, 4, false, Writer::handle_then_release, 1, ERROR_WRITE_PROTECT, true, 1, false, 1},
};

class PlacedFileTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        scene = Scene{};
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::filesystem::path(temp) / ("complib-placed-file-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        target_ = folder_ / "target.bin";
        std::ofstream(target_, std::ios::binary) << "the target as it was";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::wstring candidate(unsigned long n) const {
        return target_.wstring() + L".part-" + std::to_wstring(n) + L".tmp";
    }

    std::filesystem::path folder_;
    std::filesystem::path target_;
};

// Whatever happens, the other programs' files stay as they were, no
// temporary is left, and the target holds either what it held or all that
// was written.
TEST_P(PlacedFileTest, ReplacesTheTargetWholeOrLeavesIt) {
    const Case& c = GetParam();
    for (int n = 0; n < c.taken; ++n) {
        std::ofstream(std::filesystem::path(candidate(n)), std::ios::binary) << "another program's file " << n;
    }
    std::map<std::string, std::string> expected = files_in(folder_);
    scene.folder_refuses = c.folder_refuses;
    scene.refused_renames = c.refused_renames;
    scene.refusal = c.refusal;
    const std::string report = "a report written whole";
    {
        bool name_too_long = true;
        const auto name_of = [&](unsigned long n) { return candidate(n); };
        const std::unique_ptr<PlacedFile> file = PlacedFile::create(target_.wstring(), name_of, c.names, name_too_long,
                                                                    stand_ins);
        std::vector<std::wstring> tried;
        for (int n = 0; n < c.tried; ++n) {
            tried.push_back(candidate(n));
        }
        EXPECT_EQ(scene.created, tried);
        EXPECT_FALSE(name_too_long);
        const bool created = c.taken < static_cast<int>(c.names) && !c.folder_refuses;
        ASSERT_EQ(file != nullptr, created);
        if (!file) {
            EXPECT_EQ(files_in(folder_), expected);
            return;
        }
        EXPECT_EQ(file->path(), candidate(c.taken));
        EXPECT_EQ(file->number(), static_cast<unsigned long>(c.taken));
        EXPECT_TRUE(file->marked());
        if (c.writer == Writer::stream) {
            std::FILE* stream = file->stream("wb");
            ASSERT_NE(stream, nullptr);
            // Left in the stream's buffer: the placing flushes it.
            ASSERT_EQ(std::fwrite(report.data(), 1, report.size(), stream), report.size());
        } else {
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file->handle(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr));
            ASSERT_TRUE(file->release());
            EXPECT_FALSE(file->marked());
            EXPECT_EQ(read_bytes(file->path()), report) << "a released file opens by its name";
        }
        if (c.place) {
            EXPECT_EQ(file->place(), c.placed);
        }
        EXPECT_EQ(scene.renames, c.renames);
    }
    if (c.placed) {
        expected["target.bin"] = report;
    }
    EXPECT_EQ(files_in(folder_), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacedFileTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// While it is held, the file is marked for removal, which the system
// carries out as it closes the last handle, whatever ends the run: nothing
// else opens a file so marked.
TEST_F(PlacedFileTest, AHeldFileIsMarkedForRemoval) {
    bool name_too_long = false;
    const std::unique_ptr<PlacedFile> file =
        PlacedFile::create(target_.wstring(), [&](unsigned long n) { return candidate(n); }, 1, name_too_long);
    ASSERT_NE(file, nullptr);
    const auto open_by_name = [&]() {
        const HANDLE opened = CreateFileW(file->path().c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(opened);
        return true;
    };
    EXPECT_FALSE(open_by_name()) << "a file pending deletion opens";
    ASSERT_TRUE(file->release());
    EXPECT_TRUE(open_by_name());
}

// A name past what the file system holds is told from the folder's refusal.
TEST_F(PlacedFileTest, ANameTooLongIsToldSo) {
    bool name_too_long = false;
    const std::wstring long_name = target_.wstring() + std::wstring(256, L'n');
    const std::unique_ptr<PlacedFile> file =
        PlacedFile::create(target_.wstring(), [&](unsigned long) { return long_name; }, 1, name_too_long);
    EXPECT_EQ(file, nullptr);
    EXPECT_TRUE(name_too_long);
}

}  // namespace
