// Memory and file streams, and the file system on the runtime library's files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ovk/InterfaceImplementationsANSI/UFileSystemANSI.h"
#include "ovk/Utils/ErrorDescription.h"
#include "ovk/Utils/SystemServices.h"
#include "ovk/Utils/UMemoryInputStream.h"
#include "ovk/Utils/UMemoryOutputStream.h"
#include "tracking_memory_manager.h"

namespace {

// Ten bytes; the streams are given a size of 10, which leaves out the array's terminating zero.
const char kTen[] = "0123456789";

// One operation, with the stream's state expected right after it.
struct StreamStep {
    std::string operation;  // "read N", "skip N", "back N", "start", "end", "close"
    int64_t returned;       // count read, for reads
    int64_t position;
    bool error;
    bool atEnd;
};

// Runs one step's operation on the stream. Reads also check the count returned, while the other
// verbs only move the stream.
void Apply(ovk::UInputStream& stream, const StreamStep& step, char* buffer) {
    // With no space, find gives npos and the verb is the whole text, as with "start".
    const std::string verb = step.operation.substr(0, step.operation.find(' '));
    // The count follows the space and may be negative, as in "skip -2"; verbs without a count get
    // 0.
    const int64_t count = verb.size() < step.operation.size()
                              ? std::strtoll(step.operation.c_str() + verb.size() + 1, nullptr, 10)
                              : 0;
    if (verb == "read") {
        EXPECT_EQ(stream.Read(buffer, count), step.returned);
    } else if (verb == "skip") {
        stream.Skip(count);
    } else if (verb == "back") {
        stream.SkipBack(count);
    } else if (verb == "start") {
        stream.SeekToStart();
    } else if (verb == "end") {
        stream.SeekToEnd();
    } else if (verb == "close") {
        stream.Close();
    }
}

// A single table of steps that both memory and file streams must follow on the ten bytes. A read
// returns what is left, and reaching position 10 sets the end. Reading at the end, or skipping
// past either end, sets the error and clamps the position to 0..10. The error stays set through
// later steps, seeks included. A negative count moves the other way: from 5, skip -2 gives 3, and
// then back -4 gives 7.
const std::vector<std::pair<std::string, std::vector<StreamStep>>>& StreamCases() {
    static const std::vector<std::pair<std::string, std::vector<StreamStep>>> cases = {
        {"reading 16 of 10 bytes, then more",
         {{"read 16", 10, 10, false, true}, {"read 1", 0, 10, true, true}}},
        {"reading in pieces", {{"read 4", 4, 4, false, false}, {"read 5", 5, 9, false, false},
                               {"read 5", 1, 10, false, true}}},
        {"skipping within and past the end",
         {{"skip 3", 0, 3, false, false}, {"skip 20", 0, 10, true, true}}},
        {"skipping back within and before the start",
         {{"skip 8", 0, 8, false, false}, {"back 2", 0, 6, false, false}, {"back 9", 0, 0, true, false}}},
        {"negative counts turn around",
         {{"skip 5", 0, 5, false, false}, {"skip -2", 0, 3, false, false}, {"back -4", 0, 7, false, false}}},
        {"the end is past the last byte",
         {{"end", 0, 10, false, true}, {"read 1", 0, 10, true, true}, {"back 1", 0, 9, true, false},
          {"read 1", 1, 10, true, true}, {"start", 0, 0, true, false}}},
        {"a read of nothing at the end is no error", {{"end", 0, 10, false, true}, {"read 0", 0, 10, false, true}}},
    };
    return cases;
}

TEST(UMemoryInputStream, ReadsSkipsAndSeeksWithinItsBuffer) {
    for (const auto& [name, steps] : StreamCases()) {
        SCOPED_TRACE(name);
        // A fresh stream for each case, so an error from one case does not carry into the next.
        ovk::UMemoryInputStream stream(kTen, 10, "ten bytes");
        char buffer[32] = {};
        for (const StreamStep& step : steps) {
            SCOPED_TRACE(step.operation);
            Apply(stream, step, buffer);
            // The position, error and end are checked after every step, not only at the end of a
            // case.
            EXPECT_EQ(stream.GetPosition(), step.position);
            EXPECT_EQ(stream.HasError(), step.error);
            EXPECT_EQ(stream.IsAtEnd(), step.atEnd);
        }
    }
}

// After Skip(2), a read gives bytes 2 to 4. After Close the stream is no longer open, a read
// returns 0 and sets the error, and ClearError resets it. A stream over 0 bytes counts as not open
// and already at the end.
TEST(UMemoryInputStream, ReportsItsStateAndName) {
    ovk::UMemoryInputStream stream(kTen, 10, "alpha.jng");
    char buffer[4] = {};
    stream.Skip(2);
    ASSERT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 10);
    ovk::String name;
    stream.GetName(name);
    EXPECT_STREQ(name.c_str(), "alpha.jng");
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Read(buffer, 1), 0);
    EXPECT_TRUE(stream.HasError());
    stream.ClearError();
    EXPECT_FALSE(stream.HasError());

    ovk::UMemoryInputStream empty(kTen, 0);
    EXPECT_FALSE(empty.IsOpen());
    EXPECT_TRUE(empty.IsAtEnd());
}

// Starting at 1024 bytes, the stream grows to the 23890 bytes that the numbers 0 to 4999 and their
// commas take, and Data keeps them all in order. After Close, writes return 0 and set the error
// without changing the size.
TEST(UMemoryOutputStream, CollectsEverythingWrittenAndGrowsWithoutLimitOfTheStart) {
    ovk::UMemoryOutputStream stream(1024);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        ASSERT_EQ(stream.Write(piece.data(), static_cast<int64_t>(piece.size())),
                  static_cast<int64_t>(piece.size()));
        expected += piece;
    }
    // A write of nothing returns 0.
    EXPECT_EQ(stream.Write("x", 0), 0);
    ASSERT_EQ(stream.GetSize(), static_cast<int64_t>(expected.size()));
    // Writes append, so the position stays at the end.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), expected.size()), expected);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.Write("x", 1), 0);
    EXPECT_TRUE(stream.HasError());
    EXPECT_EQ(stream.GetSize(), static_cast<int64_t>(expected.size()));
}

// A fresh folder under the system's temporary folder, removed afterwards.
class UFileSystemANSITest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place with a unique name and creates the folder, which folder_
    // then holds.
    void SetUp() override {
        char pattern[] = "/tmp/jng-fs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // Removes the folder and everything created in it.
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    // The full path of a name inside the test's folder.
    ovk::String Path(const std::string& name) const { return ovk::String((folder_ + "/" + name).c_str()); }
    // Writes the file with the C library rather than with the file system under test. The ASSERT
    // returns only from this helper.
    void WriteFile(const std::string& name, const std::string& content) const {
        std::FILE* file = std::fopen(Path(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    // Reads the whole file in 4096-byte pieces; a file that cannot be opened reads as empty.
    std::string ReadFile(const std::string& name) const {
        std::FILE* file = std::fopen(Path(name).c_str(), "rb");
        std::string content;
        if (file != nullptr) {
            char buffer[4096];
            size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, read);
            std::fclose(file);
        }
        return content;
    }

    // The services' file system, which is the object these tests exercise.
    ovk::UFileSystem& files_ = ovk::SystemServices::Get().GetFileSystem();
    std::string folder_;
};

// Readers over a file must give the same results as memory streams for every case in the shared
// table.
TEST_F(UFileSystemANSITest, FileStreamsBehaveLikeMemoryStreams) {
    WriteFile("ten", kTen);
    for (const auto& [name, steps] : StreamCases()) {
        SCOPED_TRACE(name);
        // A new reader for each case, so each case starts at position 0 with no error.
        const auto stream = files_.CreateFileReader(Path("ten"));
        ASSERT_TRUE(stream);
        char buffer[32] = {};
        for (const StreamStep& step : steps) {
            SCOPED_TRACE(step.operation);
            Apply(*stream, step, buffer);
            EXPECT_EQ(stream->GetPosition(), step.position);
            EXPECT_EQ(stream->HasError(), step.error);
            EXPECT_EQ(stream->IsAtEnd(), step.atEnd);
        }
    }
}

TEST_F(UFileSystemANSITest, WritersCreateAndAppend) {
    // With append false, the writer creates the file.
    auto writer = files_.CreateFileWriter(Path("out"), false);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Write("abc", 3), 3);
    EXPECT_EQ(writer->GetSize(), 3);
    EXPECT_TRUE(writer->Close());
    // With append true, the writer reopens the file and writes after the three bytes already
    // there.
    writer = files_.CreateFileWriter(Path("out"), true);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Write("de", 2), 2);
    ovk::String name;
    writer->GetName(name);
    EXPECT_TRUE(name == Path("out"));
    // The writer is released before the file is read back, and its bytes are expected on disk by
    // then.
    writer.reset();
    EXPECT_EQ(ReadFile("out"), "abcde");
    // Opening without append and writing nothing leaves the existing file empty.
    writer = files_.CreateFileWriter(Path("out"), false);
    writer.reset();
    EXPECT_EQ(ReadFile("out"), "");
    // A writer in a folder that does not exist and a reader of a missing file both come back
    // empty.
    EXPECT_FALSE(files_.CreateFileWriter(Path("missing/out"), false));
    EXPECT_FALSE(files_.CreateFileReader(Path("missing")));
}

// The cases run in order, and some rely on earlier ones: "sub" must exist before making it again
// fails, and "c.png" is deleted before deleting it again fails. GetFileSize gives 0 for a missing
// file, ExistsFile is true for a directory, and DeleteDirectory returns false even for an empty
// directory.
TEST_F(UFileSystemANSITest, AnswersQuestionsAboutFiles) {
    WriteFile("a.jng", std::string(3000, 'a'));
    WriteFile("b.jng", "b");
    WriteFile("c.png", "c");
    const struct {
        std::string name;
        std::function<bool()> check;
    } cases[] = {
        {"size of a file", [&] { return files_.GetFileSize(Path("a.jng")) == 3000; }},
        {"size of a missing file", [&] { return files_.GetFileSize(Path("none")) == 0; }},
        {"an existing file", [&] { return files_.ExistsFile(Path("b.jng")); }},
        {"a missing file", [&] { return !files_.ExistsFile(Path("none")); }},
        {"a new directory", [&] { return files_.MakeDirectory(Path("sub")) && files_.ExistsFile(Path("sub")); }},
        {"a directory that exists", [&] { return !files_.MakeDirectory(Path("sub")); }},
        {"directories are never deleted", [&] { return !files_.DeleteDirectory(Path("sub")); }},
        {"deleting a file", [&] { return files_.Delete(Path("c.png")) && !files_.ExistsFile(Path("c.png")); }},
        {"deleting a missing file", [&] { return !files_.Delete(Path("c.png")); }},
        {"finding files by pattern", [&] {
             // FindFiles returns full paths, here in the order a, b.
             const ovk::UStringList found = files_.FindFiles(Path("*.jng"));
             return found.Count() == 2 && std::string(found[0]) == folder_ + "/a.jng" &&
                    std::string(found[1]) == folder_ + "/b.jng";
         }},
        {"a pattern matching nothing", [&] { return files_.FindFiles(Path("*.tif")).Count() == 0; }},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.check()) << c.name;
    }
}

// Keeps every fraction reported, in order.
class RecordingProgress : public ovk::UProgressReceiver {
public:
    void Progress(float fraction) override { reports.push_back(fraction); }
    std::vector<float> reports;
};

// 2500 bytes move in blocks of 1024. Progress is reported as 0 before the first block, after each
// full block as the bytes done over the total, and as 1 at the end. Copy without append replaces
// the target's "old", copy with append keeps "old" first, and Move also removes the source.
TEST_F(UFileSystemANSITest, CopiesAndMovesInBlocksReportingProgress) {
    const std::string content(2500, 'x');
    WriteFile("source", content);
    const struct {
        std::string name;
        bool move;
        bool append;
        std::string targetBefore;
        std::string targetAfter;
    } cases[] = {
        {"copy", false, false, "old", content},
        {"copy appending", false, true, "old", "old" + content},
        {"move", true, false, "", content},
    };
    // The move runs last, since it takes away the source that the copies read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("target", c.targetBefore);
        RecordingProgress progress;
        const bool done = c.move ? files_.Move(Path("target"), Path("source"), c.append, &progress)
                                 : files_.Copy(Path("target"), Path("source"), c.append, &progress);
        EXPECT_TRUE(done);
        EXPECT_EQ(ReadFile("target"), c.targetAfter);
        EXPECT_EQ(files_.ExistsFile(Path("source")), !c.move);
        const std::vector<float> expected = {0.0f, 1024.0f / 2500, 2048.0f / 2500, 1.0f};
        EXPECT_EQ(progress.reports, expected);
    }
    // The source is gone after the move, so copying it fails.
    EXPECT_FALSE(files_.Copy(Path("target2"), Path("source"), false, nullptr));
    WriteFile("empty", "");
    RecordingProgress progress;
    EXPECT_TRUE(files_.Copy(Path("copy-of-empty"), Path("empty"), false, &progress));
    // An empty source gives the single report 0 and still creates the target.
    EXPECT_EQ(progress.reports, std::vector<float>{0.0f});
    EXPECT_TRUE(files_.ExistsFile(Path("copy-of-empty")));
}

// The working directory is reported with a trailing '/'. Setting it to a missing folder fails and
// keeps the previous one.
TEST_F(UFileSystemANSITest, RemembersTheWorkingDirectory) {
    char original[4096];
    ASSERT_NE(getcwd(original, sizeof original), nullptr);
    ovk::UFileSystemANSI fileSystem;
    EXPECT_TRUE(fileSystem.GetWorkingDirectory() == (std::string(original) + "/").c_str());
    EXPECT_TRUE(fileSystem.SetWorkingDirectory(folder_.c_str()));
    EXPECT_TRUE(fileSystem.GetWorkingDirectory() == (folder_ + "/").c_str());
    EXPECT_FALSE(fileSystem.SetWorkingDirectory(Path("none")));
    EXPECT_TRUE(fileSystem.GetWorkingDirectory() == (folder_ + "/").c_str());

    // A working directory deeper than 4096 bytes cannot be named.
    ovk::UFileSystemANSI deep;
    const std::string level(200, 'd');
    // 25 nested folders with 200-character names add 25 × 201 = 5025 bytes to the path, beyond
    // 4096.
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
    }
    try {
        deep.GetWorkingDirectory();
        ADD_FAILURE() << "no exception";
    } catch (const ovk::ErrorDescription& error) {
        EXPECT_STREQ(error.Message(), "current path longer than 4096 bytes");
        EXPECT_STREQ(error.CallChain(), "UFileSystemANSI::GetWorkingDirectory()");
        // The error keeps the line where GetWorkingDirectory throws.
        EXPECT_EQ(error.Line(), 529);
    }
    // Returns to the original directory for the tests that follow.
    ASSERT_EQ(chdir(original), 0);
}

// A failing allocation made by CreateFileReader reaches the caller as an ErrorDescription naming
// CreateFileReader. A null from the manager becomes "out of memory" thrown by operator new, and
// any other exception is converted by CreateFileReader and given its own file.
TEST_F(UFileSystemANSITest, OperationsNameThemselvesOnErrorsThatPassThem) {
    jngtest::TrackingMemoryManager memory;
    WriteFile("ten", kTen);
    const struct {
        std::string name;
        jngtest::Failure failure;
        std::string message;
        std::string chain;
        std::string file;
    } cases[] = {
        {"memory running out", jngtest::Failure::kReturnNull, "out of memory",
         "operator new() <- UFileSystemANSI::CreateFileReader()", ".\\Utils\\UManagedObject"},
        {"a foreign exception", jngtest::Failure::kThrowOther, "unknown error",
         "UFileSystemANSI::CreateFileReader()", ".\\InterfaceImplementationsANSI\\UFileSystemANSI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before failures are switched on, because every Allocate after that point fails.
        const ovk::String path = Path("ten");
        memory.FailFromNowOn(c.failure);
        try {
            files_.CreateFileReader(path);
            ADD_FAILURE() << "no exception";
        } catch (const ovk::ErrorDescription& error) {
            EXPECT_EQ(std::string(error.Message()), c.message);
            EXPECT_EQ(std::string(error.CallChain()), c.chain);
            EXPECT_EQ(std::string(error.File()), c.file);
        }
        // Failures are switched off so the next case builds its path with a working manager.
        memory.FailFromNowOn(jngtest::Failure::kNone);
    }
}

}  // namespace
