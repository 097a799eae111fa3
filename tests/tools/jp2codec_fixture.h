// Runs the jp2codec program in a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace jp2codectest {

class Jp2codecTool : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `jp2codec ARGUMENTS` through the shell; standard output and error
    // together in `output`; returns the exit status.
    int run(const std::string& arguments, std::string* output = nullptr) const;
    // Starts jp2codec with `arguments`, waits until a temporary output file
    // appears in the folder, sends `signal`, and returns the signal that ended
    // the program (0 when it exited on its own). With `startIgnoring` the
    // program starts with the signal ignored, as under nohup.
    int interruptWhileWriting(const std::vector<std::string>& arguments, int signal, bool startIgnoring = false) const;

    std::string out(const std::string& name) const { return (folder_ / name).string(); }
    // The names of the files in the test's folder, sorted.
    std::vector<std::string> filesInFolder() const;
    static std::string program();

    std::filesystem::path folder_;
};

}  // namespace jp2codectest
