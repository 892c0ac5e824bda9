#include "scratch_folder.h"

#include <fstream>
#include <random>

void ScratchTest::SetUp() {
    // A fresh name: tests of other processes, and other trees, write beside it.
    std::random_device random;
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    do {
        folder_ = temp / ("complib-test-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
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
