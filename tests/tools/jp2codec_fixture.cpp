/*
 * Gives each test a fresh temporary folder named from the process id and the test name, and runs
 * the jp2codec binary there, either through the shell or by fork and exec. Tests then list the
 * folder to check what a run left behind. SetUp must run before out, run, filesInFolder or
 * interruptWhileWriting are used, because all of them work on folder_. TearDown deletes the folder
 * and everything in it.
 */
#include "jp2codec_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "conformance_cases.h"

namespace jp2codectest {

void Jp2codecTool::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->name();
    // Parameterised test names contain '/', which is replaced so the name stays a single folder
    // name.
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ = std::filesystem::temp_directory_path() / ("corvane-tool-" + std::to_string(::getpid()) + "-" + name);
    // Clears anything left behind by an earlier run with the same process id and test name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void Jp2codecTool::TearDown() {
    std::filesystem::remove_all(folder_);
}

std::string Jp2codecTool::program() {
    return std::string(CORVANE_BINARY_DIR) + "/bin/jp2codec";
}

int Jp2codecTool::run(const std::string& arguments, std::string* output) const {
    int status;
    std::string text = testsupport::runCommand(program() + " " + arguments + " 2>&1", &status);
    if (output) *output = text;
    return status;
}

std::vector<std::string> Jp2codecTool::filesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

int Jp2codecTool::interruptWhileWriting(const std::vector<std::string>& arguments, int signal,
                                        bool startIgnoring) const {
    std::vector<std::string> words{program()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        // The signal is set to be ignored before execv, and an ignored signal stays ignored across
        // exec, which gives the nohup case.
        if (startIgnoring) ::signal(signal, SIG_IGN);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The tool's temporary outputs are recognised by ".partial-" in their names.
    auto temporaryExists = [&] {
        for (const std::string& name : filesInFolder())
            if (name.find(".partial-") != std::string::npos) return true;
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls about every millisecond for up to 60 seconds. A child that exits before any temporary
    // appears is reaped here and reported as 0.
    while (!temporaryExists() && std::chrono::steady_clock::now() < deadline) {
        int status;
        if (::waitpid(child, &status, WNOHANG) == child) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    // A child that ends without a signal after the kill must have exited with status 0.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return 0;
}

}  // namespace jp2codectest
