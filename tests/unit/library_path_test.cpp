// Where the library file is named from the folder a caller gives, and which
// folder the DLLs it loads are looked for in.
#include <gtest/gtest.h>

#include <string>

#include "native/library_file.h"
#include "native/library_load.h"

namespace {

struct Composed {
    const char* folder;
    const char* path;
};

class ComposeLibraryPath : public ::testing::TestWithParam<Composed> {};

TEST_P(ComposeLibraryPath, AddsOneSeparatorWhereTheFolderNeedsIt) {
    EXPECT_EQ(compose_library_path(GetParam().folder, cell_library), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ComposeLibraryPath,
    ::testing::Values(Composed{"C:\\libs", "C:\\libs\\CellDB40.dll"},
                      Composed{"C:\\libs\\", "C:\\libs\\CellDB40.dll"},
                      Composed{"libs/", "libs/CellDB40.dll"},
                      Composed{"D:", "D:CellDB40.dll"},
                      Composed{"d:", "d:CellDB40.dll"},
                      Composed{"D:\\", "D:\\CellDB40.dll"},
                      Composed{"", "\\CellDB40.dll"},
                      Composed{".", ".\\CellDB40.dll"},
                      Composed{"1:", "1:\\CellDB40.dll"}));

struct Folder {
    const wchar_t* file;
    const wchar_t* folder;
};

class FolderOf : public ::testing::TestWithParam<Folder> {};

// Without its backslash C: would name the drive's current folder, so the root keeps it; deeper
// folders lose theirs.
TEST_P(FolderOf, KeepsTheBackslashOfADrivesRoot) {
    EXPECT_EQ(folder_of(GetParam().file), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FolderOf,
    ::testing::Values(Folder{L"C:\\CellDB40.dll", L"C:\\"},
                      Folder{L"C:\\libs\\CellDB40.dll", L"C:\\libs"},
                      Folder{L"\\\\?\\C:\\CellDB40.dll", L"\\\\?\\C:\\"},
                      Folder{L"\\\\?\\C:\\a\\CellDB40.dll", L"\\\\?\\C:\\a"},
                      Folder{L"\\\\server\\share\\CellDB40.dll", L"\\\\server\\share"}));

struct Plain {
    std::wstring final_path;
    std::wstring plain;
};

class PlainDosPath : public ::testing::TestWithParam<Plain> {};

// \\?\C:\libs becomes C:\libs, and \\?\UNC\server becomes \\server. A volume name has no plain
// form and stays as it is, as does a path without the prefix.
TEST_P(PlainDosPath, DropsThePrefixOnlyWhereThePathGoesWithoutIt) {
    EXPECT_EQ(plain_dos_path(GetParam().final_path), GetParam().plain);
}

// 300 characters are more than the 260 of MAX_PATH, so a path with this folder needs its prefix
// and must keep it.
const std::wstring long_folder(300, L'x');

INSTANTIATE_TEST_SUITE_P(
    FinalPaths, PlainDosPath,
    ::testing::Values(Plain{L"\\\\?\\C:\\libs\\CellDB40.dll", L"C:\\libs\\CellDB40.dll"},
                      Plain{L"\\\\?\\UNC\\server\\share\\CellDB40.dll",
                            L"\\\\server\\share\\CellDB40.dll"},
                      Plain{L"\\\\?\\Volume{0}\\CellDB40.dll", L"\\\\?\\Volume{0}\\CellDB40.dll"},
                      Plain{L"\\\\?\\C:\\" + long_folder, L"\\\\?\\C:\\" + long_folder},
                      Plain{L"C:\\CellDB40.dll", L"C:\\CellDB40.dll"}));

}  // namespace
