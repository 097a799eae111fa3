/*
 * Gives each test a directory of its own under the system temp folder, named from the running
 * gtest suite, the test and a tag, created on construction and deleted with its contents on
 * destruction. Files are written into it, and counted, by name.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace imagefilestest {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& tag) {
    // Construct only while a test runs: current_test_info() is null outside one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name() + "_" + tag;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    // The process id separates concurrent runs of the binary, and each non-alphanumeric character
    // has become '_', so the name is a single path component.
    path_ = fs::temp_directory_path() / ("imagefiles_" + std::to_string(::getpid()) + "_" + name);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::size_t ScratchFolder::fileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace imagefilestest
