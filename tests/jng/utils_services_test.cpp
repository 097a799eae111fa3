// The services object, the library's allocations through its memory manager,
// and the registry of loaders and savers.
#include <gtest/gtest.h>

#include <string>

#include "ResourceLoader/Image/Deflater.h"
#include "ResourceLoader/Image/Inflater.h"
#include "ovk/InterfaceImplementationsANSI/UFileSystemANSI.h"
#include "ovk/Utils/ImageLoaderRegistry.h"
#include "ovk/Utils/SystemServices.h"
#include "ovk/Utils/UMemoryInputStream.h"
#include "ovk/Utils/UMemoryOutputStream.h"
#include "tracking_memory_manager.h"

// The image library defines the real bitmap and options; the registry only
// passes them through, so empty stand-ins serve here.
namespace ovk {
class TypedBitmap {};
class ImageSaveOptions {};
}  // namespace ovk

namespace {

// Get returns one object each time. By default the info, warning, error and debug sinks are one
// discarding sink, and the file system is the ANSI one, the same object on each call.
TEST(SystemServices, OneObjectOneSinkForAllChannels) {
    ovk::SystemServices& services = ovk::SystemServices::Get();
    EXPECT_EQ(&services, &ovk::SystemServices::Get());
    ovk::MessageSink& sink = services.GetInfoSink();
    EXPECT_EQ(&sink, &services.GetWarningSink());
    EXPECT_EQ(&sink, &services.GetErrorSink());
    EXPECT_EQ(&sink, &services.GetDebugSink());
    EXPECT_NE(dynamic_cast<ovk::UDiscardingMessageSink*>(&sink), nullptr);
    EXPECT_NE(dynamic_cast<ovk::UFileSystemANSI*>(&services.GetFileSystem()), nullptr);
    EXPECT_EQ(&services.GetFileSystem(), &services.GetFileSystem());
}

// ReplaceMemoryManager returns the manager it replaces, and passing null puts back the original. A
// TrackingMemoryManager installs itself for its lifetime and restores the manager it replaced.
TEST(SystemServices, ReplacingTheMemoryManagerAndRestoringIt) {
    ovk::SystemServices& services = ovk::SystemServices::Get();
    ovk::MemoryManager& original = services.GetMemoryManager();
    {
        jngtest::TrackingMemoryManager tracking;
        EXPECT_EQ(&services.GetMemoryManager(), &tracking);
    }
    EXPECT_EQ(&services.GetMemoryManager(), &original);
    ovk::UMemoryManagerANSI other;
    EXPECT_EQ(services.ReplaceMemoryManager(&other), &original);
    EXPECT_EQ(services.ReplaceMemoryManager(nullptr), &other);
    EXPECT_EQ(&services.GetMemoryManager(), &original);
}

// `new` and `new[]` on library objects go through the services' memory manager, tagged by the
// operator used.
TEST(SystemServices, LibraryObjectsAreAllocatedThroughTheManagerWithTheirTags) {
    jngtest::TrackingMemoryManager memory;
    // Objects with `new`, their arrays with `new[]`: a deflater has its two
    // hash-chain arrays, an inflater its tables, a memory output stream its
    // buffer and its name.
    auto* deflater = new ovk::Deflater;
    EXPECT_EQ(memory.Requests("operator new"), 1);
    EXPECT_EQ(memory.Requests("operator new[]"), 2);
    auto* streams = new ovk::UMemoryOutputStream[2];
    // The array of two streams is one new[] of its own, and each stream adds two: 2 + 1 + 4 = 7.
    EXPECT_EQ(memory.Requests("operator new[]"), 2 + 1 + 2 * 2);
    delete[] streams;
    delete deflater;
    EXPECT_EQ(memory.Requests("operator delete"), 1);
    // Deleting frees the same blocks: the array plus the streams' four buffers and names, then the
    // deflater's object and its two arrays.
    EXPECT_EQ(memory.Requests("operator delete[]"), 1 + 2 * 2 + 2);
    auto* inflater = new ovk::Inflater;
    delete inflater;
    EXPECT_EQ(memory.Requests("operator new"), 2);
    // The count is up from 7, so building the inflater asks for one new[] besides its object.
    EXPECT_EQ(memory.Requests("operator new[]"), 8);
    EXPECT_EQ(memory.Live(), 0);
}

// Accepts streams whose first byte is its signature and saves in one pixel format. Load counts its
// calls and succeeds only with flags 0.
class FakeLoader : public ovk::LLoader_Image {
public:
    FakeLoader(char signature, int32_t format) : signature_(signature), format_(format) {}
    bool ReadInfo(ovk::UInputStream&, ovk::TypedBitmap&) override { return true; }
    bool Load(ovk::UInputStream&, ovk::TypedBitmap&, int32_t flags) override {
        ++loads;
        return flags == 0;
    }
    bool Save(ovk::UOutputStream&, ovk::TypedBitmap&, const ovk::ImageSaveOptions&) override { return true; }
    bool CanLoad(ovk::UInputStream& stream) override {
        char first = 0;
        // Peeks one byte and steps back by what was read, so the stream ends where it began. On an
        // empty stream it reads 0 bytes and steps back 0.
        const int64_t read = stream.Read(&first, 1);
        stream.SkipBack(read);
        return read == 1 && first == signature_;
    }
    bool CanSave(ovk::PixelFormat format) override { return format == format_; }

    int loads = 0;

private:
    char signature_;
    int32_t format_;
};

// An Entry registers its loader for the entry's lifetime. Both `jng` and `alsoJng` accept "JNG",
// and both `other` and `alsoJng` save format 5, so the answers show that the loader registered
// earliest wins.
TEST(ImageLoaderRegistry, AsksTheLoadersInTheOrderTheyRegistered) {
    FakeLoader jng('J', 4);
    FakeLoader other('X', 5);
    FakeLoader alsoJng('J', 5);
    ovk::ImageLoaderRegistry::Entry first(jng);
    ovk::ImageLoaderRegistry::Entry second(other);
    ovk::ImageLoaderRegistry::Entry third(alsoJng);

    const struct {
        std::string name;
        std::string bytes;
        ovk::LLoader_Image* loader;
    } loads[] = {
        {"first match wins", "JNG", &jng},
        {"a later loader", "XYZ", &other},
        {"nobody", "PNG", nullptr},
        {"an empty stream", "", nullptr},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.name);
        ovk::UMemoryInputStream stream(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        EXPECT_EQ(ovk::ImageLoaderRegistry::FindLoader(stream), c.loader);
        // Finding a loader must not move the stream, since Load is then called on the same stream
        // from position 0.
        EXPECT_EQ(stream.GetPosition(), 0);
        ovk::TypedBitmap bitmap;
        // Load fails when no loader accepts the stream and otherwise uses the loader FindLoader
        // picks, so only `jng` ever loads.
        EXPECT_EQ(ovk::ImageLoaderRegistry::Load(stream, bitmap, 0), c.loader != nullptr);
    }
    EXPECT_EQ(jng.loads, 1);
    EXPECT_EQ(alsoJng.loads, 0);

    EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(5)), &other);
    EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(4)), &jng);
    EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(9)), nullptr);
}

// Ending an Entry removes its loader, while entries still alive keep answering.
TEST(ImageLoaderRegistry, ForgetsALoaderWhoseEntryEnds) {
    FakeLoader kept('K', 1);
    ovk::ImageLoaderRegistry::Entry keptEntry(kept);
    {
        FakeLoader passing('P', 2);
        ovk::ImageLoaderRegistry::Entry passingEntry(passing);
        EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(2)), &passing);
    }
    EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(2)), nullptr);
    EXPECT_EQ(ovk::ImageLoaderRegistry::FindSaver(static_cast<ovk::PixelFormat>(1)), &kept);
}

}  // namespace
