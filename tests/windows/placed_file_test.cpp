// The file put in its target's place whole or not at all, in a folder of
// its own: the test stands in for the creation of a name that a folder
// refuses and for renames that another program's handle refuses, and calls
// the system's own for the rest.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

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

// A folder of the test's own, holding the target.
class PlacedFileFolder : public ::testing::Test {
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

class PlacedFileTest : public PlacedFileFolder, public ::testing::WithParamInterface<Case> {};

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
        // The tries wait for the other program, not spin.
        for (std::size_t at = 1; at < scene.rename_times.size(); ++at) {
            EXPECT_GE(scene.rename_times[at] - scene.rename_times[at - 1],
                      std::chrono::milliseconds(place_retry_milliseconds / 2));
        }
    }
    if (c.placed) {
        expected["target.bin"] = report;
    }
    EXPECT_EQ(files_in(folder_), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacedFileTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// A run that dies, whatever ends it, leaves its file only once it is in
// place: the system closes the handle, which removes a file marked so.
TEST_F(PlacedFileFolder, ARunThatDiesLeavesOnlyAPlacedFile) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "after a refused rename" : "once in place");
        std::ofstream(target_, std::ios::binary) << "the target as it was";
        scene = Scene{};
        scene.refused_renames = refused ? 1 : 0;
        scene.refusal = ERROR_WRITE_PROTECT;
        bool name_too_long = false;
        std::unique_ptr<PlacedFile> file = PlacedFile::create(
            target_.wstring(), [&](unsigned long n) { return candidate(n); }, 1, name_too_long, stand_ins);
        ASSERT_NE(file, nullptr);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file->handle(), "new", 3, &written, nullptr));
        EXPECT_EQ(file->place(), !refused);
        const std::wstring path = file->path();
        // The run ends here: none of the file's own code runs again.
        CloseHandle(file->handle());
        file.release();
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(read_bytes(target_), refused ? "the target as it was" : "new");
    }
}

// A process out of C descriptors, or of C streams, gets no stream of the
// file, which then goes at once: the target stays as it was.
TEST_F(PlacedFileFolder, AFileOfWhichNoStreamCanBeMadeGoes) {
    for (const bool descriptors : {true, false}) {
        SCOPED_TRACE(descriptors ? "out of descriptors" : "out of streams");
        bool name_too_long = false;
        std::unique_ptr<PlacedFile> file =
            PlacedFile::create(target_.wstring(), [&](unsigned long n) { return candidate(n); }, 1, name_too_long);
        ASSERT_NE(file, nullptr);
        std::vector<int> held_descriptors;
        std::vector<std::FILE*> held_streams;
        if (descriptors) {
            for (int held; (held = _wopen(target_.c_str(), _O_RDONLY)) != -1;) {
                held_descriptors.push_back(held);
            }
        } else {
            for (std::FILE* held; (held = _wfopen(target_.c_str(), L"rb")) != nullptr;) {
                held_streams.push_back(held);
            }
        }
        std::FILE* const stream = file->stream("wb");
        for (const int held : held_descriptors) {
            _close(held);
        }
        for (std::FILE* held : held_streams) {
            std::fclose(held);
        }
        EXPECT_EQ(stream, nullptr);
        EXPECT_FALSE(std::filesystem::exists(file->path()));
        file.reset();
        EXPECT_EQ(files_in(folder_), (std::map<std::string, std::string>{{"target.bin", "the target as it was"}}));
    }
}

struct LengthCase {
    const char* name;
    std::size_t name_length;  // of the final name, beside the target
    DWORD error;              // the creation's
    bool too_long;
};

// The file systems report a final name past 255 characters under errors of
// their own; a path past the system's limit has an error of its own.
const LengthCase length_cases[] = {
    {"longest_name_refused_otherwise", 255, ERROR_PATH_NOT_FOUND, false},
    {"name_past_the_longest", 256, ERROR_INVALID_NAME, true},
    {"path_past_the_limit", 12, ERROR_FILENAME_EXCED_RANGE, true},
    {"short_name_refused", 12, ERROR_ACCESS_DENIED, false},
};

class NameLengthTest : public PlacedFileFolder, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(NameLengthTest, ARefusalForTheNamesLengthIsToldApart) {
    scene.creation_error = GetParam().error;
    const std::wstring name = folder_.wstring() + L"\\" + std::wstring(GetParam().name_length, L'n');
    bool name_too_long = !GetParam().too_long;
    EXPECT_EQ(PlacedFile::create(target_.wstring(), [&](unsigned long) { return name; }, 1, name_too_long, stand_ins),
              nullptr);
    EXPECT_EQ(name_too_long, GetParam().too_long);
}

INSTANTIATE_TEST_SUITE_P(Lengths, NameLengthTest, ::testing::ValuesIn(length_cases),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

}  // namespace
