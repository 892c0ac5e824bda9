/*
 * Makes randomly named files and folders under TEMP and removes them when the stream or test ends.
 * SetUp must have made the folder before write_file puts files in it.
 */
#include "scratch_folder.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// A name of 64 random bits in the TEMP folder: tests of other processes, and
// other trees, write beside it.
std::filesystem::path scratch_name() {
    std::random_device random;
    return std::filesystem::temp_directory_path() /
           ("complib-test-" + std::to_string(random()) + "-" + std::to_string(random()));
}

}  // namespace

// path_ is declared before file_, so the name is ready when fopen uses it.
ScratchStream::ScratchStream() : path_(scratch_name()), file_(std::fopen(path_.string().c_str(), "w+b")) {
    if (!file_) {
        throw std::runtime_error("cannot make " + path_.string());
    }
}

ScratchStream::~ScratchStream() {
    // Closed first, since Windows may refuse to remove an open file.
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void ScratchTest::SetUp() {
    folder_ = scratch_name();
    ASSERT_TRUE(std::filesystem::create_directory(folder_)) << folder_.string() << " is there already";
}

void ScratchTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchTest::write_file(const std::string& name, const std::string& content) {
    const std::filesystem::path path = folder_ / name;
    // The unnamed stream closes as this statement ends, so the content is written out before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}
