#include "scratch_folder.h"

#include <fstream>
#include <random>

void ScratchTest::SetUp() {
    // A name of 64 random bits: tests of other processes, and other trees,
    // write beside it.
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("complib-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(folder_)) << folder_.string() << " is there already";
}

void ScratchTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchTest::write_file(const std::string& name, const std::string& content) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}
