/*
 * Loads the conformance cases from cases.tsv in a directory fixed at build time by
 * CORVANE_SHARED_DIR, one ConformanceCase per table row. Helpers read whole files as bytes and run
 * shell commands, capturing their output and exit status.
 */
#include "conformance_cases.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// getline drops a trailing empty part: "a,,b" gives three parts, "a," one, and an empty text none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    if (text == "-") return values;
    // Values are colon-separated, "30.5:28" giving 30.5 and 28; std::stod throws on a part that is
    // not a number.
    for (const std::string& part : split(text, ':')) values.push_back(std::stod(part));
    return values;
}

}  // namespace

std::string conformanceDirectory() {
    return std::string(CORVANE_SHARED_DIR) + "/conformance";
}

std::string conformanceInput(const std::string& file) {
    return conformanceDirectory() + "/input/" + file;
}

std::vector<ConformanceCase> conformanceCases() {
    std::ifstream table(conformanceDirectory() + "/cases.tsv");
    if (!table) throw std::runtime_error("cannot read cases.tsv");
    std::vector<ConformanceCase> cases;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = split(line, '\t');
        // Padding to six fields lets a row omit trailing columns; the missing ones read as empty,
        // which counts like "-".
        fields.resize(6);
        ConformanceCase c;
        c.file = fields[0];
        c.expect = fields[1];
        if (fields[2] != "-" && !fields[2].empty()) c.references = split(fields[2], ',');
        c.peakErrors = numbers(fields[3].empty() ? "-" : fields[3]);
        c.meanSquaredErrors = numbers(fields[4].empty() ? "-" : fields[4]);
        c.note = fields[5];
        cases.push_back(c);
    }
    return cases;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string runCommand(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    // Only a failure to start throws; a command that runs and fails shows up only through status.
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

}  // namespace testsupport
