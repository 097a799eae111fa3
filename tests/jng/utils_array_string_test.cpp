// Growable arrays and counted strings: growth in steps of 64, bound checks
// with their texts, error chains through Realloc and Remove, and the counts
// of assigned texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ovk/Utils/ErrorDescription.h"
#include "ovk/Utils/String.h"
#include "ovk/Utils/UArray.h"
#include "tracking_memory_manager.h"

namespace {

// One operation on an array, with the count and capacity expected right after it.
struct Step {
    enum Kind { kAdd, kRemove, kRealloc } kind;
    int32_t first;  // Add: count; Remove: index; Realloc: capacity
    int32_t second;  // Remove: count
    int32_t expectedNum;
    int32_t expectedMax;
};

// After Add or Remove, the capacity is the count rounded up to a multiple of 64, and 0 for an
// empty array. So 129 elements take 192, and 65 elements in a capacity of 128 keep 128. Realloc
// sets the capacity exactly and cuts the count if it is smaller.
TEST(UArray, GrowsAndShrinksInStepsOf64) {
    const struct {
        std::string name;
        std::vector<Step> steps;
    } cases[] = {
        {"one element reserves 64", {{Step::kAdd, 1, 0, 1, 64}}},
        {"the 65th element grows to 128", {{Step::kAdd, 64, 0, 64, 64}, {Step::kAdd, 1, 0, 65, 128}}},
        {"10 left of 128 shrinks to 64", {{Step::kAdd, 100, 0, 100, 128}, {Step::kRemove, 5, 90, 10, 64}}},
        {"removing all frees the storage", {{Step::kAdd, 3, 0, 3, 64}, {Step::kRemove, 0, 3, 0, 0}}},
        {"adding nothing changes nothing", {{Step::kAdd, 0, 0, 0, 0}, {Step::kAdd, 5, 0, 5, 64}, {Step::kAdd, 0, 0, 5, 64}}},
        {"a large add rounds up once", {{Step::kAdd, 129, 0, 129, 192}}},
        {"removing within a step keeps the capacity", {{Step::kAdd, 70, 0, 70, 128}, {Step::kRemove, 0, 5, 65, 128}}},
        {"realloc below the count cuts it", {{Step::kAdd, 20, 0, 20, 64}, {Step::kRealloc, 10, 0, 10, 10}}},
        {"realloc to 0 frees", {{Step::kAdd, 20, 0, 20, 64}, {Step::kRealloc, 0, 0, 0, 0}}},
        {"realloc to the capacity changes nothing", {{Step::kAdd, 20, 0, 20, 64}, {Step::kRealloc, 64, 0, 20, 64}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each case, so the steps of one case never see another case's state.
        ovk::UArray<int32_t> array;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::kAdd:
                array.Add(step.first);
                break;
            case Step::kRemove:
                array.Remove(step.first, step.second);
                break;
            case Step::kRealloc:
                array.Realloc(step.first);
                break;
            }
            EXPECT_EQ(array.Num(), step.expectedNum);
            EXPECT_EQ(array.Max(), step.expectedMax);
            // Storage exists exactly when the capacity is nonzero.
            EXPECT_EQ(array.Data() == nullptr, step.expectedMax == 0);
        }
    }
}

TEST(UArray, KeepsElementsInOrderAcrossGrowthAndRemoval) {
    ovk::UArray<int32_t> array;
    for (int32_t i = 0; i < 200; ++i) {
        // AddItem returns the index the new element got, which is the count before the call.
        EXPECT_EQ(array.AddItem(i * 3), i);
    }
    // Removes indices 10 through 159, so later elements move down by 150: index 10 now holds what
    // was at 160, which is 480.
    array.Remove(10, 150);
    ASSERT_EQ(array.Num(), 50);
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(array[i], i < 10 ? i * 3 : (i + 150) * 3);
    }
    // The copy has its own storage: writing to it leaves the source's first element at 0.
    ovk::UArray<int32_t> copy(array);
    copy[0] = -1;
    EXPECT_EQ(array[0], 0);
    // Moving hands the elements to `moved`, and `copy` is then assigned anew from it.
    ovk::UArray<int32_t> moved(std::move(copy));
    EXPECT_EQ(moved[0], -1);
    EXPECT_EQ(moved.Num(), 50);
    copy = moved;
    EXPECT_EQ(copy[49], moved[49]);
}

// The fields of an ErrorDescription that a test compares one by one.
struct ExpectedError {
    int32_t code;
    std::string message;
    std::string chain;
    int32_t line;
    std::string file;
};

void ExpectError(const ovk::ErrorDescription& error, const ExpectedError& expected) {
    EXPECT_EQ(error.Code(), expected.code);
    EXPECT_EQ(std::string(error.Message()), expected.message);
    EXPECT_EQ(std::string(error.CallChain()), expected.chain);
    EXPECT_EQ(error.Line(), expected.line);
    EXPECT_EQ(std::string(error.File()), expected.file);
    // Every error these tests see carries severity 1.
    EXPECT_EQ(error.Severity(), 1);
}

// An out-of-range write through operator[] throws an UNKNOWN error naming operator[] and its
// failed condition. An index of -1 fails the lower-bound check, and the count stays as it was
// after the throw.
TEST(UArray, IndexChecksThrowWithTheirTexts) {
    const struct {
        std::string name;
        int32_t count;
        int32_t index;
        std::string message;
    } cases[] = {
        {"index equal to the count", 5, 5, "assert failed: i<m_arrayNum"},
        {"any index of an empty array", 0, 0, "assert failed: i<m_arrayNum"},
        {"negative index", 5, -1, "assert failed: i>=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovk::UArray<uint8_t> array;
        // Add(0) for the empty case leaves no storage, so index 0 is out of range.
        array.Add(c.count);
        try {
            array[c.index] = 1;
            ADD_FAILURE() << "no exception";
        } catch (const ovk::ErrorDescription& error) {
            ExpectError(error, {ovk::ErrorDescription::UNKNOWN, c.message, "UArray::operator[]()", 436,
                                ".\\Utils/UArray"});
        }
        EXPECT_EQ(array.Num(), c.count);
    }
}

// Each case grows or shrinks an array of 100 int16 values, with capacity 128, while the memory
// manager fails, and expects the error to list every function it passed. With kThrowBadIndex the
// manager indexes an empty UArray inside Allocate, so the error starts in operator[] and picks up
// Realloc, and also Remove when Remove is the caller.
TEST(UArray, ErrorsPassingReallocAndRemoveNameThem) {
    const struct {
        std::string name;
        jngtest::Failure failure;
        bool throughRemove;
        ExpectedError expected;
    } cases[] = {
        {"a bound check failing inside Realloc", jngtest::Failure::kThrowBadIndex, false,
         {ovk::ErrorDescription::UNKNOWN, "assert failed: i<m_arrayNum",
          "UArray::operator[]() <- UBaseArray::Realloc()", 436, ".\\Utils/UArray"}},
        {"memory running out in Realloc", jngtest::Failure::kReturnNull, false,
         {ovk::ErrorDescription::BAD_ALLOC, "out of memory", "operator new[]() <- UBaseArray::Realloc()",
          0, ".\\Utils\\UManagedObject"}},
        {"another exception in Realloc", jngtest::Failure::kThrowOther, false,
         {ovk::ErrorDescription::UNKNOWN, "unknown error", "UBaseArray::Realloc()", 172, ".\\Utils\\UArray"}},
        {"a bound check failing in the Realloc of Remove", jngtest::Failure::kThrowBadIndex, true,
         {ovk::ErrorDescription::UNKNOWN, "assert failed: i<m_arrayNum",
          "UArray::operator[]() <- UBaseArray::Realloc() <- UBaseArray::Remove()", 436, ".\\Utils/UArray"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the array so that the array is destroyed first and frees its storage
        // through this manager before the manager puts the old one back.
        jngtest::TrackingMemoryManager memory;
        ovk::UArray<int16_t> array;
        // This storage is allocated before failures are switched on, so it survives every case.
        array.Add(100);
        array[99] = 7;
        memory.FailFromNowOn(c.failure);
        try {
            if (c.throughRemove) {
                // Leaves 10 elements, which would shrink the capacity to 64; that reallocation is
                // the one that fails.
                array.Remove(0, 90);
            } else {
                // 200 elements need a capacity of 256, so Realloc asks for new storage, and that
                // request fails.
                array.Add(100);
            }
            ADD_FAILURE() << "no exception";
        } catch (const ovk::ErrorDescription& error) {
            ExpectedError expected = c.expected;
            if (expected.line == 0) {
                expected.line = error.Line();  // where the allocator throws is its own business
            }
            ExpectError(error, expected);
        }
        memory.FailFromNowOn(jngtest::Failure::kNone);
        // The array is left as it was, or with the removal done but the storage kept.
        EXPECT_EQ(array.Num(), c.throughRemove ? 10 : 100);
        EXPECT_EQ(array.Max(), 128);
        EXPECT_EQ(array[array.Num() - 1], 7);
    }
}

// Each impossible request throws with its condition text and leaves the 10 elements and the
// capacity of 64 untouched. Adding 2^31 - 1 elements to the 10 already there would pass the
// largest 32-bit count.
TEST(UArray, RefusesImpossibleRequests) {
    ovk::UArray<int32_t> array;
    array.Add(10);
    const struct {
        std::string name;
        std::function<void()> request;
        std::string message;
    } cases[] = {
        {"a negative count", [&] { array.Add(-1); }, "assert failed: n>=0"},
        {"a count past 2^31 - 1", [&] { array.Add(0x7FFFFFFF); }, "array too large"},
        {"removal past the end", [&] { array.Remove(5, 6); }, "assert failed: index+n<=m_arrayNum"},
        {"removal from a negative index", [&] { array.Remove(-1, 1); }, "assert failed: index+n<=m_arrayNum"},
        {"a negative capacity", [&] { array.Realloc(-64); }, "assert failed: capacity>=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.request();
            ADD_FAILURE() << "no exception";
        } catch (const ovk::ErrorDescription& error) {
            EXPECT_EQ(std::string(error.Message()), c.message);
        }
        EXPECT_EQ(array.Num(), 10);
        EXPECT_EQ(array.Max(), 64);
    }
}

// Add(65) allocates 128 doubles with one new[]. Remove(0, 60) leaves 5, allocates 64 and frees the
// 128, and leaving the scope frees the 64. That makes two new[], two delete[] and nothing left
// live.
TEST(UArray, StorageComesFromTheMemoryManagerAsArrays) {
    jngtest::TrackingMemoryManager memory;
    {
        ovk::UArray<double> array;
        array.Add(65);
        array.Remove(0, 60);
    }
    EXPECT_EQ(memory.Requests("operator new[]"), 2);  // 128, then 64 after the removal
    EXPECT_EQ(memory.Requests("operator delete[]"), 2);
    EXPECT_EQ(memory.Live(), 0);
}

// Num counts the terminating zero, so "abc" gives 4 and an assigned empty text gives 1. A string
// never assigned gives 0 and still returns "" from c_str. Assigning null gives the same result as
// assigning "".
TEST(String, CountIncludesTheTerminatingZero) {
    const struct {
        std::string name;
        std::vector<const char*> assignments;
        int32_t count;
        const char* text;
    } cases[] = {
        {"never assigned", {}, 0, ""},
        {"abc", {"abc"}, 4, "abc"},
        {"the empty text", {""}, 1, ""},
        {"a shorter text after a longer one", {"a longer text", "xy"}, 3, "xy"},
        {"a longer text after a shorter one", {"xy", "a longer text"}, 14, "a longer text"},
        {"null", {nullptr}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovk::String text;
        for (const char* assignment : c.assignments) {
            // Only the last assignment counts; the earlier ones make the storage resize in both
            // directions.
            text = assignment;
        }
        EXPECT_EQ(text.Num(), c.count);
        // Length leaves out the terminating zero and stays 0 for a string never assigned.
        EXPECT_EQ(text.Length(), c.count > 0 ? c.count - 1 : 0);
        EXPECT_STREQ(text.c_str(), c.text);
        EXPECT_TRUE(text == c.text);
    }
}

// Append and assignment accept text pointing into the string's own buffer: appending the last
// three characters of "abcdef" gives "abcdefdef", and assigning the suffix from offset 6 gives
// "def".
TEST(String, AppendsCopiesAndSurvivesItsOwnText) {
    ovk::String path("/tmp");
    path.Append("/");
    path.Append(ovk::String("file.jng"));
    EXPECT_STREQ(path.c_str(), "/tmp/file.jng");
    // 13 characters plus the terminating zero.
    EXPECT_EQ(path.Num(), 14);

    ovk::String self("abcdef");
    self.Append(self.c_str() + 3);
    EXPECT_STREQ(self.c_str(), "abcdefdef");
    self = self.c_str() + 6;
    EXPECT_STREQ(self.c_str(), "def");

    ovk::String empty;
    empty.Append("x");
    // Appending to a string never assigned starts it with its zero.
    EXPECT_EQ(empty.Num(), 2);
    const ovk::String copy = empty;
    EXPECT_TRUE(copy == empty);
    EXPECT_TRUE(copy != "y");
}

}  // namespace
