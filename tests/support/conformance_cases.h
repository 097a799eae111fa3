// The conformance set: its files and what the decoder must do with each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ConformanceCase {
    std::string file;
    std::string expect;  // "decode" or "refuse"
    std::vector<std::string> references;
    std::vector<double> peakErrors;
    std::vector<double> meanSquaredErrors;
    std::string note;
};

std::string conformanceDirectory();
std::string conformanceInput(const std::string& file);
std::vector<ConformanceCase> conformanceCases();
std::vector<uint8_t> readFile(const std::string& path);

// Runs a shell command; its standard output, with the exit status in `status`.
std::string runCommand(const std::string& command, int* status);

}  // namespace testsupport
