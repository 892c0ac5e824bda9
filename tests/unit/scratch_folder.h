// A test's own folder for the files it writes, removed afterwards. Plain
// C++: the tests that use it build natively too.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A new file of its own in the TEMP folder, open for reading and writing,
// removed when this is dropped. std::tmpfile's name under Wine is another
// process's as well now and then, and it then gives no file.
class ScratchStream {
public:
    ScratchStream();
    ~ScratchStream();
    ScratchStream(const ScratchStream&) = delete;
    ScratchStream& operator=(const ScratchStream&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::filesystem::path path_;
    std::FILE* file_;
};

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder and gives its path.
    std::string write_file(const std::string& name, const std::string& content);

private:
    std::filesystem::path folder_;
};
