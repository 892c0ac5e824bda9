// A test's own folder for the files it writes, removed afterwards. Plain
// C++: the tests that use it build natively too.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder and gives its path.
    std::string write_file(const std::string& name, const std::string& content);

private:
    std::filesystem::path folder_;
};
