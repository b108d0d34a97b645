// Textures whose pixels stay in a resource file: the request each kind fills, the read through the
// upload manager, the preparation (cube strip, unpacking) and the device upload in the time slice,
// the completion a waiting AwakeFromLoad sees, failures, and deletion deferred behind an upload.
#include <gtest/gtest.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/Textures/AsyncTextureUpload.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ThreadTestHelpers.h"
#include "Runtime/Threads/Thread.h"

// A texture whose request a test writes directly: sizes and formats no real kind would make from
// pixels held in memory.
class StreamedRequestTestTexture : public Texture
{
    DECLARE_OBJECT_CLASS(StreamedRequestTestTexture, Texture)

public:
    StreamedRequestTestTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~StreamedRequestTestTexture() override = default;

    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetDimension() const override { return kTexDim2D; }
    // Both device calls are empty: the pixels of this texture reach the device through an upload
    // request alone.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    // Hands the fields over unchecked and ignores the first mip, so a test decides exactly what
    // the upload code has to cope with.
    bool FillUploadRequest(TextureUploadRequest& request, int /*firstMip*/) override
    {
        request.format = format;
        request.dataSize = dataSize;
        request.imageCount = imageCount;
        // The low byte of the sampler word holds the mip count. It is replaced and the other bits
        // stay as the caller packed them.
        request.sampler = (request.sampler & ~0xFFu) | uint32_t(mips);
        return true;
    }
    // Keeps the count that goes into the request equal to the one the base class reports.
    void SetMips(int count)
    {
        mips = count;
        SetMipCount(count);
    }

    int width = 32;
    int height = 16;
    int mips = 1;
    TextureFormat format = kTexFormatRGBA32;
    // Bytes of one image, not of the whole request: the read covers dataSize times imageCount.
    uint64_t dataSize = 0;
    uint32_t imageCount = 1;
};

// Only the base class's data is transferred; the fields above are set by a test and are not
// serialized.
template <class TransferFunction>
void StreamedRequestTestTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(StreamedRequestTestTexture, 960931, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(StreamedRequestTestTexture)

namespace
{
// Records deletions beside the uploads, in one order (creations come from other threads).
class StreamedUploadDevice : public TextureRecordingDevice
{
public:
    // The lock is needed because AsyncUploadCreate can run on another thread while the test's
    // thread records its own calls.
    void RecordEvent(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events.push_back(event);
    }
    void DeleteTexture(TextureID id) override
    {
        RecordEvent("delete " + std::to_string(id));
        TextureRecordingDevice::DeleteTexture(id);
    }
    void UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        RecordEvent("upload " + std::to_string(id));
        TextureRecordingDevice::UploadTexture2D(id, dimension, data, dataSize, width, height, format, mipCount, flags);
    }

    // With createsOffThread the device makes 2D textures on whichever thread asks (refusing all
    // when refusesCreation) and hands them over under their IDs when they are finished; the bytes
    // it was given then count as an upload.
    struct MadeTexture
    {
        TextureID id;
        int width, height, mipCount;
        std::vector<uint8_t> staging;
    };
    // Answering false sends the upload down the other path, where the time slice calls
    // UploadTexture2D. The record is cleared in either case, so the caller does not keep an old
    // pointer.
    bool AsyncUploadBegin(TextureID, int dimension, int, int, int, void** record) override
    {
        if (record != nullptr)
            *record = nullptr;
        return createsOffThread && dimension == kTexDim2D;
    }
    void* AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount, uint32_t) override
    {
        // Recorded before the refusal below, so a test can tell a refused creation from one that
        // was not asked for.
        RecordEvent("create " + std::to_string(id));
        if (Thread::EqualsCurrentThreadID(mainThread))
            createdOnMainThread = true;
        if (refusesCreation)
            return nullptr;
        MadeTexture* made = new MadeTexture{id, width, height, mipCount, {}};
        // Sized for the whole chain from the given top level. The vector is not resized
        // afterwards, so the pointer handed out by AsyncUploadGetBuffer stays valid until the
        // texture is finished or released.
        made->staging.resize(size_t(ComputeMipChainSize(width, height, 1, format, mipCount)));
        return made;
    }
    int AsyncUploadGetBuffer(void* upload, void** buffer) override
    {
        MadeTexture* made = static_cast<MadeTexture*>(upload);
        *buffer = made->staging.data();
        return int(made->staging.size());
    }
    void AsyncUploadCommit(void* upload) override
    {
        RecordEvent("commit " + std::to_string(static_cast<MadeTexture*>(upload)->id));
    }
    // Turns the made texture into an ordinary upload record, so tests compare its bytes the same
    // way on both paths. The record's format is kFormatNone because MadeTexture does not keep one.
    // The made texture is deleted here and the caller's pointer cleared.
    void AsyncUploadFinish(void** upload) override
    {
        MadeTexture* made = static_cast<MadeTexture*>(*upload);
        RecordEvent("finish " + std::to_string(made->id));
        uploads.push_back({made->id, made->staging, made->width, made->height, kFormatNone, made->mipCount, 0});
        delete made;
        *upload = nullptr;
    }
    // Ends a made texture without an upload record. The pointer comes by value, so the caller must
    // not use its copy afterwards; a texture goes through either this call or AsyncUploadFinish,
    // as both delete it.
    void AsyncUploadRelease(void* upload) override
    {
        MadeTexture* made = static_cast<MadeTexture*>(upload);
        RecordEvent("release " + std::to_string(made->id));
        delete made;
    }

    std::vector<std::string> events;
    bool createsOffThread = false;
    bool refusesCreation = false;
    // Atomic because it is set on whichever thread creates the texture and read on the test's
    // thread.
    std::atomic<bool> createdOnMainThread{false};
    // Taken when the device is constructed, so the device has to be built on the thread that
    // counts as the main one.
    Thread::ThreadID mainThread = Thread::CurrentThreadID();
    std::mutex eventsMutex;
};

class AsyncTextureLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Saved before anything changes the capabilities, since the fixture and single tests write
        // to this global; TearDown puts the copy back.
        m_SavedCaps = GetGraphicsCaps();
        SetGfxThreadingMode(0);
        m_Device = TEVRA_NEW(StreamedUploadDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
        // Volumes, 2D arrays and cube arrays are switched on for the test that makes one of each
        // kind.
        GetGraphicsCaps().has3DTextures = true;
        GetGraphicsCaps().has2DArrayTextures = true;
        GetGraphicsCaps().maxTextureArraySlices = 64;
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCubeArrays;
        CreateAsyncReadManager();
        // The process ID keeps test processes that run at the same time out of each other's files.
        m_Folder = testing::TempDir() + "asynctextureload-" + std::to_string(getpid()) + "/";
        mkdir(m_Folder.c_str(), 0777);
        // gtest still calls TearDown after a skip in SetUp, so the device and folder made above
        // are cleaned up. This is also why TearDown tests the manager pointer itself.
        if (GetAsyncUploadManagerPtr() == nullptr)
            GTEST_SKIP() << "no engine upload manager in this runtime";
    }
    void TearDown() override
    {
        // Uploads still pending are run to their end first, while their textures, files and device
        // exist.
        if (GetAsyncUploadManagerPtr() != nullptr)
            threadtests::WaitUntil(
                [&]
                {
                    Update();
                    return GetAsyncUploadManager().GetPendingCount() == 0;
                },
                20.0);
        // Goes by ID and not by pointer, so an object that is already gone is simply not found.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        // Destroying a texture can leave its device deletion waiting behind an upload, so the
        // queue is emptied a second time before the device goes.
        if (GetAsyncUploadManagerPtr() != nullptr)
            threadtests::WaitUntil(
                [&]
                {
                    Update();
                    return GetAsyncUploadManager().GetPendingCount() == 0;
                },
                20.0);
        // Closed only after the uploads are done, because a held read may still be taking its
        // bytes from the pipe.
        if (m_Writer >= 0)
            close(m_Writer);
        // The folder goes with its files: a run would otherwise leave one per process behind.
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(m_Folder, ignored);
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Runs one time slice on the calling thread. Uploads that need the device make progress only
    // when this or FinishAsyncUpload is called.
    void Update() { GetGfxDevice().AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings()); }

    // Starts the upload from `firstMip`, waits for its read, and runs time slices until the
    // upload is done.
    void UploadUntilDone(Texture& texture, int firstMip)
    {
        // The ASSERT macros return from this function only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(Texture::BeginAsyncUpload(texture, firstMip, true));
        EXPECT_TRUE(texture.FinishAsyncUpload());
        ASSERT_TRUE(threadtests::WaitUntil(
            [&]
            {
                Update();
                return AsyncUploadManager::IsDone(texture.GetAsyncUploadHandle());
            },
            20.0));
    }

    // A file of `prefix` bytes of 0xEE, then `size` bytes counting up from `seed`.
    std::string WriteFile(const std::string& name, size_t prefix, size_t size, uint8_t seed = 0)
    {
        const std::string path = m_Folder + name;
        std::vector<char> bytes(prefix, char(0xEE));
        // Byte i is seed + 7 * i, cut to 8 bits. With seed 3 the bytes run 3, 10, 17 and so on;
        // byte 36 is 255 and byte 37 wraps to 6. As 7 is odd, the values repeat only after 256
        // bytes, so a shifted read shows up.
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(char(uint8_t(seed + i * 7)));
        // The stream is a temporary that is closed at the end of the statement, so the file is
        // complete when the path is returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    // The expected counterpart of WriteFile, with positions counted behind its prefix. Counting(2,
    // 3) gives 14, 21, 28.
    static std::vector<uint8_t> Counting(size_t from, size_t size, uint8_t seed = 0)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = from; i < from + size; ++i)
            bytes.push_back(uint8_t(seed + i * 7));
        return bytes;
    }
    template <class T>
    T* Make()
    {
        // The ID is listed for TearDown, so a test does not destroy what it makes here.
        T* texture = CreateObjectFromCode<T>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    // Points the texture at a byte range of a file. The range is not checked, which lets tests
    // name files that do not exist.
    static void Stream(Texture& texture, const std::string& path, uint32_t offset, uint32_t size)
    {
        StreamingInfo& stream = texture.GetStreamDataForWrite();
        stream.path = path.c_str();
        stream.offset = offset;
        stream.size = size;
    }
    std::string MakePipe()
    {
        // The counter gives each pipe of the process its own name, and the unlink removes one left
        // under that name, since mkfifo fails on an existing path.
        static int s_Count = 0;
        m_Pipe = m_Folder + "texturepipe" + std::to_string(++s_Count);
        unlink(m_Pipe.c_str());
        // Opening a pipe to read blocks until a writer opens it, so an upload that streams from
        // here is held until UnblockPipe.
        EXPECT_EQ(0, mkfifo(m_Pipe.c_str(), 0666));
        return m_Pipe;
    }
    void UnblockPipe()
    {
        // Opened for reading and writing, the pipe needs no other end to be open already. The
        // descriptor stays open until TearDown, so the bytes are not lost if the reader is late.
        m_Writer = open(m_Pipe.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_Writer, 0);
        // 4096 bytes are more than the 16 * 16 * 4 = 1024 the held read asks for, so it gets its
        // full size.
        const std::string bytes(4096, 'p');
        ASSERT_EQ(ssize_t(bytes.size()), write(m_Writer, bytes.data(), bytes.size()));
    }

    StreamedUploadDevice& Device() { return *m_Device; }

    StreamedUploadDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    std::vector<int32_t> m_Made;
    std::string m_Folder;
    std::string m_Pipe;
    int m_Writer = -1;
};

TEST_F(AsyncTextureLoad, A2DTextureUploadsTheBytesOfItsResourceRange)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
    texture->SetName("ground");
    // Level by level, a full chain of 16 x 8 is 512 + 128 + 32 + 8 + 4 = 684 bytes.
    const uint64_t chain = ComputeTextureMipChainSize(16, 8, kTexFormatRGBA32, texture->GetMipmapCount());
    const std::string path = WriteFile("ground.resS", 100, size_t(chain));
    // The offset steps over the 0xEE bytes; a read from the start of the file would differ from
    // the expected bytes at once.
    Stream(*texture, path, 100, uint32_t(chain));

    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    // No time slice is run by the test here: with threading mode 0, finishing also brings the
    // upload to the device, so the handle is already done below.
    EXPECT_TRUE(texture->FinishAsyncUpload());
    EXPECT_TRUE(texture->IsAsyncUploadReadDone());
    EXPECT_TRUE(AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle()));
    ASSERT_EQ(1u, Device().uploads.size());
    const TextureRecordingDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(texture->GetTextureID(), upload.id);
    EXPECT_EQ(16, upload.width);
    EXPECT_EQ(8, upload.height);
    EXPECT_EQ(texture->GetMipmapCount(), upload.mipCount);
    EXPECT_EQ(Counting(0, size_t(chain)), upload.bytes) << "the range behind the 100 bytes before it";
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
    EXPECT_FALSE(texture->HasTextureData()) << "the device has the pixels";
}

// A device that makes textures on any thread gets the streamed pixels off the main thread; the
// time slice only replaces what the ID held with the made texture and sets its sampler.
TEST_F(AsyncTextureLoad, ADeviceThatCreatesOffThreadMakesTheTextureBesideTheRead)
{
    // Both switches are needed for this path: the capability makes the upload code ask, and the
    // flag makes the device accept.
    Device().createsOffThread = true;
    GetGraphicsCaps().createsTexturesOffRenderThread = true;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
    const uint64_t chain = ComputeTextureMipChainSize(32, 32, kTexFormatRGBA32, texture->GetMipmapCount());
    const std::string path = WriteFile("made.resS", 40, size_t(chain), 5);
    Stream(*texture, path, 40, uint32_t(chain));

    ASSERT_NO_FATAL_FAILURE(UploadUntilDone(*texture, 2));
    EXPECT_FALSE(Device().createdOnMainThread);
    const std::string id = std::to_string(texture->GetTextureID());
    // The creation comes first, beside the read. The old texture is deleted only when the new one
    // is ready, and then the new one takes over its ID. No "upload" event appears.
    EXPECT_EQ((std::vector<std::string>{"create " + id, "delete " + id, "commit " + id, "finish " + id}),
              Device().events)
        << "made once, then handed over in place of the old texture; never uploaded again";
    ASSERT_EQ(1u, Device().uploads.size());
    const TextureRecordingDevice::Upload& made = Device().uploads[0];
    EXPECT_EQ(8, made.width);
    EXPECT_EQ(8, made.height);
    EXPECT_EQ(texture->GetMipmapCount() - 2, made.mipCount);
    // The two skipped levels take 32 * 32 * 4 + 16 * 16 * 4 = 4096 + 1024 = 5120 bytes, so the
    // made texture has to start with byte 5120 of the chain.
    const uint64_t top =
        ComputeTextureImageSize(32, 32, kTexFormatRGBA32) + ComputeTextureImageSize(16, 16, kTexFormatRGBA32);
    EXPECT_EQ(Counting(size_t(top), size_t(chain - top), 5), made.bytes) << "from level 2 on";
    EXPECT_TRUE(std::any_of(Device().samplers.begin(), Device().samplers.end(),
                            [&](const TextureRecordingDevice::Sampler& s) { return s.id == texture->GetTextureID(); }))
        << "the made texture has its sampler settings";
}

// Without the capability the device is never asked, whatever it would answer: the texture is
// uploaded in the time slice.
TEST_F(AsyncTextureLoad, WithoutTheCapabilityTheDeviceIsNotAskedToMakeTextures)
{
    // Only the device's own flag is set and the capability is left alone, so a device that would
    // agree shows whether it was asked.
    Device().createsOffThread = true;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    Stream(*texture, WriteFile("asked.resS", 0, 8 * 8 * 4), 0, 8 * 8 * 4);

    ASSERT_NO_FATAL_FAILURE(UploadUntilDone(*texture, 0));
    const std::string id = std::to_string(texture->GetTextureID());
    // A "create" event would be recorded first if the device had been asked. The delete before the
    // upload clears what the ID held.
    EXPECT_EQ((std::vector<std::string>{"delete " + id, "upload " + id}), Device().events);
}

// Mend of the same road: a texture the device could not make leaves what the ID holds alone,
// logs, and still completes.
TEST_F(AsyncTextureLoad, ATextureTheDeviceCannotMakeReachesNoDevice)
{
    Device().createsOffThread = true;
    Device().refusesCreation = true;
    GetGraphicsCaps().createsTexturesOffRenderThread = true;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    const std::string path = WriteFile("refused.resS", 0, 8 * 8 * 4);
    Stream(*texture, path, 0, 8 * 8 * 4);

    LogCapture capture;
    // The refusal must still complete the handle, otherwise this wait would run into its limit.
    ASSERT_NO_FATAL_FAILURE(UploadUntilDone(*texture, 0));
    EXPECT_TRUE(capture.Contains("AsyncResourceUpload failed.")) << capture.Text();
    const std::string id = std::to_string(texture->GetTextureID());
    // The attempt is the only event. There is no delete, so what the ID held before is still
    // there.
    EXPECT_EQ((std::vector<std::string>{"create " + id}), Device().events);
    EXPECT_TRUE(Device().uploads.empty());
}

TEST_F(AsyncTextureLoad, AFirstMipAbove0ReadsFromThatLevelOn)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32, kTextureCreateMipChain, 1, -1));
    const int mips = texture->GetMipmapCount();
    const uint64_t chain = ComputeTextureMipChainSize(32, 32, kTexFormatRGBA32, mips);
    const std::string path = WriteFile("levels.resS", 0, size_t(chain));
    Stream(*texture, path, 0, uint32_t(chain));

    // Levels 0 and 1 are left out, so the upload starts at 32 >> 2 = 8 pixels with two mips fewer.
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 2, true));
    EXPECT_TRUE(texture->FinishAsyncUpload());
    ASSERT_EQ(1u, Device().uploads.size());
    const TextureRecordingDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(8, upload.width);
    EXPECT_EQ(8, upload.height);
    EXPECT_EQ(mips - 2, upload.mipCount);
    const uint64_t skipped =
        ComputeTextureImageSize(32, 32, kTexFormatRGBA32) + ComputeTextureImageSize(16, 16, kTexFormatRGBA32);
    EXPECT_EQ(Counting(size_t(skipped), size_t(chain - skipped)), upload.bytes);
}

// Each kind reads its whole stored layout and reaches its own device call.
TEST_F(AsyncTextureLoad, EveryKindUploadsThroughItsDeviceCall)
{
    struct Case
    {
        const char* kind;
        Texture* texture;
        uint64_t bytes;
        // Bytes of one slice or face; 0 stands for a kind without elements and turns the check
        // below off.
        int elementSize;
    };
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 3, kFormatRGBA8_UNorm, 0, 1));
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 2, 5, kFormatRGBA8_UNorm, 0, 1));
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, 0, 1));
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    // The sizes cover the whole stored layout: 5 slices of 32 bytes for the array, 2 * 6 = 12
    // faces of 64 bytes for the cube array, and 6 such faces for the cube.
    const Case cases[] = {
        {"3D", volume, 4 * 4 * 3 * 4, 0},
        {"2DArray", array, 4 * 2 * 5 * 4, 4 * 2 * 4},
        {"CubeArray", cubes, 4 * 4 * 12 * 4, 4 * 4 * 4},
        {"cube", cube, 4 * 4 * 6 * 4, 4 * 4 * 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Emptied for each kind, so that entry 0 below belongs to this kind and a second upload
        // would be noticed.
        Device().kindUploads.clear();
        const std::string path = WriteFile(std::string(c.kind) + ".resS", 12, size_t(c.bytes), 3);
        Stream(*c.texture, path, 12, uint32_t(c.bytes));
        ASSERT_TRUE(Texture::BeginAsyncUpload(*c.texture, 0, true));
        EXPECT_TRUE(c.texture->FinishAsyncUpload());
        ASSERT_EQ(1u, Device().kindUploads.size());
        const TextureRecordingDevice::KindUpload& upload = Device().kindUploads[0];
        EXPECT_EQ(c.kind, upload.kind);
        EXPECT_EQ(c.texture->GetTextureID(), upload.id);
        EXPECT_EQ(Counting(0, size_t(c.bytes), 3), upload.bytes);
        if (c.elementSize != 0)
        {
            EXPECT_EQ(c.elementSize, upload.elementSize);
        }
    }
}

// A cube whose top levels are stripped uploads each face's kept chain, packed tightly.
TEST_F(AsyncTextureLoad, ACubeWithStrippedLevelsUploadsTheKeptChainOfEachFace)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(32, 32, kFormatRGBA8_UNorm, kTextureCreateMipChain, 0));
    const int mips = cube->GetMipmapCount();
    // The file stores six full face chains one after another. With six levels a face takes 4096 +
    // 1024 + 256 + 64 + 16 + 4 = 5460 bytes, of which the levels from 8 x 8 down are the last 340.
    const uint64_t face = ComputeTextureMipChainSize(32, 32, kTexFormatRGBA32, mips);
    const uint64_t kept = ComputeTextureMipChainSize(8, 8, kTexFormatRGBA32, mips - 2);
    const std::string path = WriteFile("strippedcube.resS", 0, size_t(face * 6));
    Stream(*cube, path, 0, uint32_t(face * 6));

    ASSERT_TRUE(Texture::BeginAsyncUpload(*cube, 2, true));
    EXPECT_TRUE(cube->FinishAsyncUpload());
    ASSERT_EQ(1u, Device().kindUploads.size());
    const TextureRecordingDevice::KindUpload& upload = Device().kindUploads[0];
    EXPECT_EQ(8, upload.width);
    EXPECT_EQ(mips - 2, upload.mipCount);
    // The distance between faces is the kept chain and no longer the stored one, so the faces lie
    // next to each other in the upload.
    EXPECT_EQ(int(kept), upload.elementSize);
    std::vector<uint8_t> expected;
    for (int f = 0; f < 6; ++f)
    {
        // The kept levels are the tail of each face, so they start at f * face + face - kept. For
        // face 1 that is 5460 + 5460 - 340 = 10580.
        const std::vector<uint8_t> part = Counting(size_t(f * face + face - kept), size_t(kept));
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(expected, upload.bytes);
}

TEST_F(AsyncTextureLoad, AFailedReadLogsAndStillSetsTheCompletionFlag)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    texture->SetName("missing");
    const std::string path = m_Folder + "no-such-file.resS";
    Stream(*texture, path, 0, 256);

    LogCapture capture;
    // Beginning still succeeds, because the missing file is noticed only when the read runs.
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    // A failed read has to end the wait like a good one, or a caller that waits for the texture
    // would hang.
    EXPECT_TRUE(texture->FinishAsyncUpload());
    EXPECT_TRUE(texture->IsAsyncUploadReadDone());
    EXPECT_TRUE(capture.Contains("async texture load: failed to load missing from " + path + "\n")) << capture.Text();
    EXPECT_TRUE(Device().uploads.empty());
}

// Mend: the stored sizes are checked against what the ring's 32-bit ranges can take; such a
// request fails like a read instead of queueing a truncated read size.
TEST_F(AsyncTextureLoad, ASizeBeyond32BitsFailsAsAFailedRead)
{
    StreamedRequestTestTexture* texture = Make<StreamedRequestTestTexture>();
    texture->SetName("huge");
    // 3 GiB fits 32 bits on its own, but two images make 6 GiB. Cut to 32 bits that would be 2
    // GiB, a size that looks valid, so the product has to be checked in 64 bits.
    texture->dataSize = 3ull << 30;
    texture->imageCount = 2;
    Stream(*texture, m_Folder + "huge.resS", 0, 16);

    LogCapture capture;
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    EXPECT_TRUE(texture->FinishAsyncUpload());
    EXPECT_TRUE(texture->IsAsyncUploadReadDone());
    EXPECT_TRUE(capture.Contains("async texture load: failed to load huge from ")) << capture.Text();
    EXPECT_TRUE(Device().uploads.empty());
}

// Mend: stream bytes that do not unpack end the upload; nothing reaches the device and the
// handle completes.
TEST_F(AsyncTextureLoad, AStreamThatDoesNotUnpackReachesNoDevice)
{
    StreamedRequestTestTexture* texture = Make<StreamedRequestTestTexture>();
    // The crunched format makes the preparation unpack the bytes after the read. The read itself
    // succeeds here, but the counting pattern is no crunched stream, so the failure falls in the
    // step between read and upload.
    texture->format = kTexFormatDXT5Crunched;
    texture->dataSize = 64;
    const std::string path = WriteFile("broken.crn", 0, 64);
    Stream(*texture, path, 0, 64);

    LogCapture capture;
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    EXPECT_TRUE(texture->FinishAsyncUpload());
    EXPECT_TRUE(AsyncUploadManager::IsDone(texture->GetAsyncUploadHandle()));
    EXPECT_TRUE(capture.Contains("DoDeCruncherJob failed.")) << capture.Text();
    EXPECT_TRUE(Device().uploads.empty());
    // Counts events that begin with "upload" instead of expecting an empty list, so other events
    // such as deletions do not matter.
    EXPECT_EQ(std::count_if(Device().events.begin(), Device().events.end(),
                            [](const std::string& e) { return e.rfind("upload", 0) == 0; }),
              0);
}

// A texture destroyed while its read is held keeps its device textures (and their IDs) until the
// upload is done; the deletion follows the upload.
TEST_F(AsyncTextureLoad, ATextureDestroyedMidUploadKeepsItsDeviceTexturesUntilTheUploadIsDone)
{
    // Made without Make, as the test destroys this texture itself.
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    const TextureID id = texture->GetTextureID();
    // The read blocks on the pipe, so the upload is certain to be unfinished when the texture is
    // destroyed.
    Stream(*texture, MakePipe(), 0, 16 * 16 * 4);
    ASSERT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    // Copied now, because the texture is gone when the handle is asked below.
    const AsyncUploadHandle handle = texture->GetAsyncUploadHandle();

    DestroySingleObject(texture);
    // Several slices run while the read is held, to give a deletion that does not wait the chance
    // to show up.
    for (int i = 0; i < 3; ++i)
        Update();
    const std::string deletion = "delete " + std::to_string(id);
    EXPECT_EQ(Device().events.end(), std::find(Device().events.begin(), Device().events.end(), deletion))
        << "deleted before the upload was done";
    EXPECT_FALSE(AsyncUploadManager::IsDone(handle));
    // The ID must stay reserved while the deletion is pending. If a new texture got it, the late
    // upload and deletion would hit that texture instead. The taken ID is given back so that the
    // test keeps none.
    const TextureID taken = Texture::TakeTextureID();
    EXPECT_NE(id, taken) << "the ID went to a new texture while its deletion was pending";
    Texture::GiveBackTextureID(taken);

    UnblockPipe();
    ASSERT_TRUE(threadtests::WaitUntil(
        [&]
        {
            Update();
            return GetAsyncUploadManager().GetPendingCount() == 0;
        },
        20.0));
    // Searched from the back, so this is the last deletion of the ID. An earlier one, made when an
    // upload replaces what the ID held, is not mistaken for it.
    const auto deleted = std::find(Device().events.rbegin(), Device().events.rend(), deletion);
    ASSERT_NE(Device().events.rend(), deleted) << "the device textures were never deleted";
    const auto uploaded = std::find(Device().events.rbegin(), Device().events.rend(), "upload " + std::to_string(id));
    // An upload is allowed to be missing, as the texture is already destroyed; only the order
    // counts if there is one.
    if (uploaded != Device().events.rend())
    {
        // These are reverse iterators, so the smaller one is nearer the end of the list: "less"
        // means that the deletion came later.
        EXPECT_LT(deleted, uploaded) << "the upload came after the deletion";
    }
}

TEST_F(AsyncTextureLoad, ATextureWithoutStreamedPixelsStartsNoUpload)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 1));
    // No stream range was set, so there is nothing to read; the call answers false and the handle
    // stays empty.
    EXPECT_FALSE(Texture::BeginAsyncUpload(*texture, 0, true));
    EXPECT_EQ(nullptr, texture->GetAsyncUploadHandle().command);
}

TEST(AsyncTextureUploadSizes, TheRingHoldsTheReadSlackAndTheStrippedFaces)
{
    TextureUploadRequest request{};
    request.format = kTexFormatRGBA32;
    request.dataSize = 100;
    request.imageCount = 2;
    request.width = request.height = 32;
    // The first argument is the mip count, 6 for a full 32 x 32 chain.
    request.sampler = PackUploadSamplerWord(6, 1, kTexDim2D, 0, 1, 0, 0, 0);
    TextureUploadSizes sizes = ComputeTextureUploadSizes(request);
    // 100 bytes for each of 2 images. The total adds one RGBA32 pixel of 4 bytes, and 204 is
    // already a multiple of 4.
    EXPECT_EQ(200u, sizes.readSize);
    EXPECT_EQ(204u, sizes.totalSize) << "one pixel of slack, rounded to 4";

    request.format = kTexFormatDXT1;
    sizes = ComputeTextureUploadSizes(request);
    EXPECT_EQ(200u, sizes.totalSize) << "no slack behind compressed data";

    request.format = kTexFormatRGBA32;
    request.sampler = PackUploadSamplerWord(6, 1, kTexDimCube, 0, 1, 0, 0, 0);
    request.mipsToStrip = 2;
    sizes = ComputeTextureUploadSizes(request);
    // Stripping needs room for the kept faces beside the data as read. Two levels off 32 x 32
    // leave 8 x 8 with 6 - 2 = 4 levels, or 340 bytes a face, so the total is 204 + 6 * 340 =
    // 2244.
    EXPECT_EQ(204u + 6 * ComputeTextureMipChainSize(8, 8, kTexFormatRGBA32, 4), sizes.totalSize);
}
} // namespace

namespace
{
// A streamed 2D texture uploaded, finished as AwakeFromLoad finishes it, and destroyed; the real
// device's uploads (with the size of what they carried) and deletions. The null device checks
// that each call comes from the thread that owns it (the render thread in mode 2).
std::vector<std::string> RunStreamedTextureLife(int mode, const std::string& path, uint32_t size)
{
    // The mode is set before the device is created, since it decides whether a threaded client is
    // returned.
    SetGfxThreadingMode(mode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
    EXPECT_NE(nullptr, device);
    // The function returns a value, so the null case is left by hand after the EXPECT instead of
    // through an ASSERT.
    if (device == nullptr)
        return {};
    InstallGfxDevice(*device);
    EXPECT_EQ(mode != 0, device->IsThreadedClient()) << mode;
    // Overwrites the global capabilities, which is why the calling test saves them and restores
    // them after each run.
    FillNullGfxDeviceCaps(GetGraphicsCaps());
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTexture);
    EXPECT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    texture->SetName("threaded");
    StreamingInfo& stream = texture->GetStreamDataForWrite();
    stream.path = path.c_str();
    // The range starts at the beginning of the file, which has no prefix here, so only path and
    // size are set.
    stream.size = size;
    EXPECT_TRUE(Texture::BeginAsyncUpload(*texture, 0, true));
    // Finishing waits for the read; with a render thread the upload may still be on its way, and
    // the destroyed texture's deletion follows it there.
    EXPECT_TRUE(texture->FinishAsyncUpload());
    EXPECT_TRUE(texture->IsAsyncUploadReadDone());
    // Destroyed without waiting for the device, so in the threaded mode the deletion may have to
    // queue behind an upload still on its way.
    DestroySingleObject(texture);
    threadtests::WaitUntil(
        [&]
        {
            device->AsyncUploadTimeSlicedUpdate(5, AsyncUploadSettings());
            device->FinishRendering();
            return GetAsyncUploadManager().GetPendingCount() == 0;
        },
        20.0);
    // Once more after the wait, so the last deletion has reached the real device before its calls
    // are read.
    device->FinishRendering();

    // The calls are recorded by the real device, which in threaded mode is not the client that
    // `device` points to. The cast holds because the null renderer was asked for above.
    NullGfxDevice& real = static_cast<NullGfxDevice&>(GetRealGfxDevice());
    std::vector<std::string> calls;
    for (const NullGfxDevice::CallRecord& call : real.GetCalls())
    {
        // The names are copied into strings, so the result outlives DestroyGfxDevice below.
        const std::string name = call.name;
        if (name == "UploadTexture2D")
            calls.push_back(name);
        else if (name == "DeleteTexture")
            calls.push_back(name);
    }
    DestroyGfxDevice();
    return calls;
}

TEST(AsyncTextureLoadThreaded, TheRenderThreadUploadsWhatTheDirectDeviceUploads)
{
    StartObjectModelForTests();
    CreateAsyncReadManager();
    if (GetAsyncUploadManagerPtr() == nullptr)
        GTEST_SKIP() << "no engine upload manager in this runtime";
    // Each run fills the capabilities anew; restoring this copy between the runs lets both start
    // from the same state.
    const GraphicsCaps saved = GetGraphicsCaps();
    // Each run creates and installs its own device, so none may be left over from another test.
    ASSERT_FALSE(IsGfxDevice());
    const std::string folder = testing::TempDir() + "asynctextureloadthreaded-" + std::to_string(getpid()) + "/";
    mkdir(folder.c_str(), 0777);
    const std::string path = folder + "threaded.resS";
    std::vector<char> bytes(16 * 16 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 11);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    // Mode 0 calls the device directly and mode 2 goes through a render thread. The same file is
    // used for both, so only the threading differs.
    const std::vector<std::string> direct = RunStreamedTextureLife(0, path, uint32_t(bytes.size()));
    GetGraphicsCaps() = saved;
    const std::vector<std::string> threaded = RunStreamedTextureLife(2, path, uint32_t(bytes.size()));
    GetGraphicsCaps() = saved;
    SetGfxThreadingMode(0);
    for (const std::vector<std::string>* calls : {&direct, &threaded})
    {
        // The upload replaces what the ID held, and the destroyed texture's deletion follows it
        // (behind a pending upload the deletion also takes the second ID, which holds nothing).
        ASSERT_GE(calls->size(), 3u);
        // The sequence is expected call by call: the upload first deletes what the ID held, then
        // uploads, then comes the deletion of the destroyed texture. The fatal size check above
        // keeps these three indexes in range.
        EXPECT_EQ("DeleteTexture", (*calls)[0]);
        EXPECT_EQ("UploadTexture2D", (*calls)[1]);
        // More deletions may follow the third call, but a second upload would mean that the pixels
        // were sent twice.
        EXPECT_EQ(1, std::count(calls->begin(), calls->end(), "UploadTexture2D"));
        EXPECT_EQ("DeleteTexture", (*calls)[2]);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
} // namespace
