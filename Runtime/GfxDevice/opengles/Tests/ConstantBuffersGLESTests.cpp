// The OpenGL ES device's constant-buffer set on a real context: records by key, change-only
// writes, uploads with their bindings, per-eye variants and buffers the GPU still reads.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Each test gets its own device on a fresh context. The global caps are saved before the device is
// created and put back after it is deleted, so nothing a device leaves in them reaches the next
// test.
class ConstantBuffersGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        m_Device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
    }
    void TearDown() override
    {
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        GetGraphicsCaps() = m_SavedCaps;
    }
    ConstantBufferSetGLES& Set() { return m_Device->GetConstantBuffers(); }
    // The bytes of a GL buffer, read through a mapping.
    std::vector<uint8_t> BufferBytes(const DataBufferGLES* buffer, size_t size)
    {
        // If the mapping fails, the bytes stay zero, so a comparison with non-zero data fails
        // instead of reading through a null pointer.
        ApiGLES& api = m_Device->GetApi();
        std::vector<uint8_t> bytes(size);
        const void* mapped = api.MapBufferRange(buffer->GetBuffer(), kBufferCopyRead, 0, GLsizeiptr(size), GL_MAP_READ_BIT);
        if (mapped != nullptr)
            memcpy(bytes.data(), mapped, size);
        api.UnmapBuffer(buffer->GetBuffer(), kBufferCopyRead);
        return bytes;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    GfxDeviceGLES* m_Device = nullptr;
};

TEST_F(ConstantBuffersGLESTest, RecordsAreKeptByKeyAndTakeNewDataWhenGiven)
{
    // A key is built from an id and a size in bytes; here id 7 and 16 bytes, the size of the four
    // floats.
    const uint64_t key = ConstantBufferSetGLES::MakeKey(7, 16);
    const float first[4] = {1, 2, 3, 4};
    const int index = Set().FindOrCreate(key, first, 16);
    ASSERT_GE(index, 0);
    EXPECT_EQ(index, Set().Find(key));
    EXPECT_EQ(-1, Set().Find(ConstantBufferSetGLES::MakeKey(7, 32))) << "the size is part of the key";
    EXPECT_EQ(0, memcmp(first, Set().GetContents(index), 16));
    EXPECT_TRUE(Set().IsDirty(index));

    // With no data given, the record takes its size from the key, 8 bytes here, and starts out
    // zeroed.
    const int zeroed = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(8, 8), nullptr, 0);
    ASSERT_GE(zeroed, 0);
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(Set().GetContents(zeroed), Set().GetContents(zeroed) + 8));

    const float second[4] = {5, 6, 7, 8};
    // A known key returns the index it already has and replaces the contents; no second record is
    // made.
    EXPECT_EQ(index, Set().FindOrCreate(key, second, 16));
    EXPECT_EQ(0, memcmp(second, Set().GetContents(index), 16));
    // The two records are (7, 16) and (8, 8). The failed Find for (7, 32) must not have added a
    // third.
    EXPECT_EQ(2u, Set().GetCount());
    // A key whose size is 0 can't have a record: the call returns -1 and logs the reason.
    EXPECT_EQ(-1, Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(9, 0), nullptr, 0));
    EXPECT_TRUE(m_Capture.Contains("a constant buffer of 0 bytes")) << m_Capture.Text();
}

TEST_F(ConstantBuffersGLESTest, OnlyChangingWritesMarkDirtyAndWritesPastTheEndAreRefused)
{
    const int index = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(1, 16), nullptr, 0);
    // A new record starts dirty. This first upload clears the flag, so the checks below see only
    // what Write does to it.
    Set().UploadAndBind(2, false);
    ASSERT_FALSE(Set().IsDirty(index));
    const uint32_t zero = 0, one = 1;
    // The record was created zeroed, so writing a zero word at offset 4 changes nothing and needs
    // no upload.
    Set().Write(index, 4, &zero, 4);
    EXPECT_FALSE(Set().IsDirty(index)) << "the same word";
    Set().Write(index, 4, &one, 4);
    EXPECT_TRUE(Set().IsDirty(index));
    Set().UploadAndBind(2, false);
    const uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Offset 12 plus 8 bytes ends at 20, past the 16. The whole write is refused: even the four
    // bytes that would fit differ from the stored zeros, so writing just those would have marked
    // the record dirty.
    Set().Write(index, 12, bytes, 8);
    EXPECT_FALSE(Set().IsDirty(index)) << "nothing written past the record";
    EXPECT_TRUE(m_Capture.Contains("past its 16 bytes")) << m_Capture.Text();
    // The set holds a single record, so -1 and 5 both name none. Both calls have to return without
    // touching memory.
    Set().Write(-1, 0, bytes, 4);
    Set().Write(5, 0, bytes, 4);
}

TEST_F(ConstantBuffersGLESTest, DirtyRecordsAreUploadedAndBoundAtTheirSlots)
{
    ApiGLES& api = m_Device->GetApi();
    const float values[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    const uint64_t key = ConstantBufferSetGLES::MakeKey(3, 16);
    m_Device->UpdateConstantBuffer(key, values, 16);
    const uint64_t none = 0;
    m_Device->SetConstantBufferBindings(&key, &none, 1, 0);
    // The pre-draw step uploads dirty records and binds them, which is why the record is clean and
    // present at slot 0 afterwards.
    m_Device->BeforeDrawCall();
    const int record = Set().Find(key);
    ASSERT_GE(record, 0);
    EXPECT_FALSE(Set().IsDirty(record));
    EXPECT_EQ(0, Set().GetBinding(record));
    EXPECT_EQ(Set().GetBuffer(record)->GetBuffer(), api.GetUniformBufferBinding(0));
    const std::vector<uint8_t> uploaded = BufferBytes(Set().GetBuffer(record), 16);
    EXPECT_EQ(0, memcmp(values, uploaded.data(), 16));

    // Used by this frame's draw: a change goes into a fresh buffer, the old one stays pending.
    const DataBufferGLES* inFlight = Set().GetBuffer(record);
    // This is the precondition for the rest: the fresh buffer is only required while the GPU may
    // still read the old one.
    ASSERT_TRUE(inFlight->IsInFlight());
    const float changed[4] = {9, 9, 9, 9};
    m_Device->UpdateConstantBuffer(key, changed, 16);
    m_Device->BeforeDrawCall();
    EXPECT_NE(inFlight, Set().GetBuffer(record));
    // The slot must follow the record to its new buffer, or the next draw would read the old
    // values.
    EXPECT_EQ(Set().GetBuffer(record)->GetBuffer(), api.GetUniformBufferBinding(0));
}

TEST_F(ConstantBuffersGLESTest, StereoRecordsBindEachEyesVariant)
{
    ApiGLES& api = m_Device->GetApi();
    const int left = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(10, 16), nullptr, 0);
    const int right = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(11, 16), nullptr, 0);
    const int combined = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(12, 16), nullptr, 0);
    // Only the combined record is given a slot. The left and right records have none of their own
    // and reach slot 4 through it.
    Set().SetBinding(combined, 4);
    // The three ids are the left, right and combined ones, and together with the size 16 they form
    // the keys of the records made above.
    m_Device->BindStereoConstantBuffers(10, 11, 12, 16);
    // The first argument picks the eye: 0 binds the left record at the combined record's slot, 1
    // the right one and 2 the combined one itself.
    Set().UploadAndBind(0, false);
    EXPECT_EQ(Set().GetBuffer(left)->GetBuffer(), api.GetUniformBufferBinding(4));
    Set().UploadAndBind(1, false);
    EXPECT_EQ(Set().GetBuffer(right)->GetBuffer(), api.GetUniformBufferBinding(4));
    Set().UploadAndBind(2, false);
    EXPECT_EQ(Set().GetBuffer(combined)->GetBuffer(), api.GetUniformBufferBinding(4));

    // Records without distinct eyes are passed over when asked to.
    const int plain = Set().FindOrCreate(ConstantBufferSetGLES::MakeKey(13, 16), nullptr, 0);
    Set().SetBinding(plain, 5);
    // The plain record belongs to no stereo group, so with true it is neither uploaded nor bound:
    // it stays dirty and slot 5 stays empty.
    Set().UploadAndBind(2, true);
    EXPECT_TRUE(Set().IsDirty(plain));
    EXPECT_EQ(0u, api.GetUniformBufferBinding(5)) << "nothing bound";
    Set().SetBinding(plain, -1);
    EXPECT_EQ(5, Set().GetBinding(plain)) << "a negative slot changes nothing";
}
} // namespace
