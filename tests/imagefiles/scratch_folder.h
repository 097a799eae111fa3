// A folder of its own for each test, removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace imagefilestest {

class ScratchFolder {
public:
    // `tag` tells apart several folders of one test.
    explicit ScratchFolder(const std::string& tag = "");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::size_t fileCount() const;
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> bytesOf(const std::string& text);

}  // namespace imagefilestest
