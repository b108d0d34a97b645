// The device's constant buffers on Mesa's driver: writes that only mark changes, the upload and
// binding before a draw, a buffer the GPU may still read traded for a fresh one, and the per-eye
// records of a linked stereo buffer.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"

namespace
{
// Reads the GPU's copy of a buffer by mapping it; count is in floats. A failed map gives an empty
// vector, which makes the caller's comparison fail instead of copying from null.
std::vector<float> ReadFloats(ApiGLES& api, GLuint buffer, size_t count)
{
    std::vector<float> values(count);
    const void* mapped = api.MapBufferRange(buffer, kBufferUniform, 0, static_cast<GLsizeiptr>(count * 4), GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return {};
    std::memcpy(values.data(), mapped, count * 4);
    api.UnmapBuffer(buffer, kBufferUniform);
    return values;
}

// Takes one record through creation, upload and several writes. The dirty flag decides whether
// UploadAndBind has anything to send, so only bytes that differ from the stored ones may set it.
TEST(ConstantBufferSetGLES, OnlyChangedBytesMarkARecordAndOnlyDirtyRecordsAreUploaded)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES set(gles.api, pool);
    const float initial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(77, 32), initial, 32);
    // An existing key with null data just returns its index and leaves the contents alone, as the
    // readback after the upload confirms.
    EXPECT_EQ(index, set.FindOrCreate(ConstantBufferSetGLES::MakeKey(77, 32), nullptr, 32));
    // The size is part of the key, so the same name with 64 bytes is a different buffer.
    EXPECT_EQ(-1, set.Find(ConstantBufferSetGLES::MakeKey(77, 64)));
    EXPECT_EQ(-1, set.GetBinding(index));
    set.SetBinding(index, 3);
    EXPECT_TRUE(set.IsDirty(index));
    set.UploadAndBind(2, false);
    EXPECT_FALSE(set.IsDirty(index));
    const GLuint buffer = set.GetBuffer(index)->GetBuffer();
    EXPECT_EQ(buffer, gles.api.GetUniformBufferBinding(3));
    EXPECT_EQ(std::vector<float>(initial, initial + 8), ReadFloats(gles.api, buffer, 8));

    // Writing the stored bytes again (one word, then a longer run) changes nothing.
    set.Write(index, 4, &initial[1], 4);
    set.Write(index, 16, &initial[4], 16);
    EXPECT_FALSE(set.IsDirty(index));
    // A write past the record's end is ignored.
    set.Write(index, 28, initial, 8);
    EXPECT_FALSE(set.IsDirty(index));
    recorder.Reset();
    set.UploadAndBind(2, false);
    EXPECT_EQ(0, recorder.Count("glBufferSubData") + recorder.Count("glBufferData"));

    const float changed = 9.5f;
    // Byte offset 8 is the third float, expected[2].
    set.Write(index, 8, &changed, 4);
    EXPECT_TRUE(set.IsDirty(index));
    set.UploadAndBind(2, false);
    std::vector<float> expected(initial, initial + 8);
    expected[2] = changed;
    // The buffer is fetched again because an upload may have replaced it.
    EXPECT_EQ(expected, ReadFloats(gles.api, set.GetBuffer(index)->GetBuffer(), 8));

    // Data given to an existing key replaces the contents.
    const float replaced[8] = {};
    set.FindOrCreate(ConstantBufferSetGLES::MakeKey(77, 32), replaced, 32);
    EXPECT_TRUE(set.IsDirty(index));
    set.Clear();
    EXPECT_EQ(0u, set.GetCount());
}

// A draw may still be reading a buffer when its values change. The upload must then go to another
// buffer, so that the earlier draw keeps its own values.
TEST(ConstantBufferSetGLES, ABufferTheGpuMayStillReadIsTradedAndKeepsWhatTheDrawRead)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES set(gles.api, pool);
    const float first[4] = {1, 1, 1, 1};
    const int index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(5, 16), first, 16);
    set.SetBinding(index, 0);
    set.UploadAndBind(2, false);
    DataBufferGLES* drawn = set.GetBuffer(index);
    const GLuint drawnName = drawn->GetBuffer();
    // Stands for the draw: it marks the bound buffers as in use by the GPU, which the next upload
    // has to respect.
    set.MarkUsed();
    ASSERT_TRUE(drawn->IsInFlight());

    const float second[4] = {2, 2, 2, 2};
    set.Write(index, 0, second, 16);
    set.UploadAndBind(2, false);
    const GLuint fresh = set.GetBuffer(index)->GetBuffer();
    EXPECT_NE(drawnName, fresh);
    EXPECT_EQ(fresh, gles.api.GetUniformBufferBinding(0));
    EXPECT_EQ(std::vector<float>(second, second + 4), ReadFloats(gles.api, fresh, 4));
    // The pool keeps the traded buffer, with what the earlier draw read, until its frame is done.
    EXPECT_EQ(1u, pool.GetPendingCount());
    EXPECT_EQ(std::vector<float>(first, first + 4), ReadFloats(gles.api, drawnName, 4));
}

// Links a left, a right and a combined record, then uploads for each eye and reads what ended up
// bound. The linked records share the slot of the combined one, so the shader needs only one
// binding.
TEST(ConstantBufferSetGLES, EachEyeBindsItsOwnRecordOfALinkedBuffer)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES set(gles.api, pool);
    const float left[4] = {1, 0, 0, 0}, right[4] = {0, 1, 0, 0}, both[4] = {0, 0, 1, 0}, plain[4] = {0, 0, 0, 1};
    set.FindOrCreate(ConstantBufferSetGLES::MakeKey(10, 16), left, 16);
    set.FindOrCreate(ConstantBufferSetGLES::MakeKey(11, 16), right, 16);
    const int combined = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(12, 16), both, 16);
    const int other = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(13, 16), plain, 16);
    // Only the combined record gets a slot; left and right have none of their own and are still
    // expected at 1 below.
    set.SetBinding(combined, 1);
    set.SetBinding(other, 2);
    // A missing combined key links nothing.
    set.LinkStereo(10, 11, 99, 16);
    set.LinkStereo(10, 11, 12, 16);

    struct Row
    {
        int eye;
        const float* expected;
    };
    // Eyes 0 and 1 pick the left and right records, and 2 picks the combined one. The unlinked
    // buffer at slot 2 must be the same for all three.
    for (const Row& row : {Row{0, left}, Row{1, right}, Row{2, both}})
    {
        set.UploadAndBind(row.eye, false);
        EXPECT_EQ(std::vector<float>(row.expected, row.expected + 4),
                  ReadFloats(gles.api, gles.api.GetUniformBufferBinding(1), 4))
            << "eye " << row.eye;
        EXPECT_EQ(std::vector<float>(plain, plain + 4), ReadFloats(gles.api, gles.api.GetUniformBufferBinding(2), 4));
    }
    // Skipping shared entries leaves the unlinked buffer's binding alone.
    gles.api.BindUniformBuffer(2, 0);
    set.UploadAndBind(0, true);
    EXPECT_EQ(0u, gles.api.GetUniformBufferBinding(2));
    EXPECT_EQ(std::vector<float>(left, left + 4), ReadFloats(gles.api, gles.api.GetUniformBufferBinding(1), 4));
}

// Moves binding slots from old keys to new ones, pair by pair. A new key that has no record yet
// gets one, and its size comes from the key.
TEST(ConstantBufferSetGLES, ReplacedKeysTakeOverTheBindingSlots)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    DataBuffersGLES pool(gles.api);
    ConstantBufferSetGLES set(gles.api, pool);
    const uint64_t a = ConstantBufferSetGLES::MakeKey(1, 16), b = ConstantBufferSetGLES::MakeKey(2, 32);
    const uint64_t c = ConstantBufferSetGLES::MakeKey(3, 16), missing = ConstantBufferSetGLES::MakeKey(4, 16);
    const uint64_t d = ConstantBufferSetGLES::MakeKey(5, 48);
    set.SetBinding(set.FindOrCreate(a, nullptr, 16), 4);
    set.SetBinding(set.FindOrCreate(b, nullptr, 32), 6);
    // a moves to a new key c; b stays; a key not in the set only creates its replacement d.
    const uint64_t oldKeys[3] = {a, b, missing};
    const uint64_t newKeys[3] = {c, b, d};
    set.ReplaceBindings(oldKeys, newKeys, 3);
    // The old record stays in the set and loses only its slot, so two records never compete for
    // slot 4.
    EXPECT_EQ(-1, set.GetBinding(set.Find(a)));
    EXPECT_EQ(4, set.GetBinding(set.Find(c)));
    EXPECT_EQ(6, set.GetBinding(set.Find(b)));
    ASSERT_GE(set.Find(d), 0);
    // There was no old record to take a slot from, so d exists without a binding.
    EXPECT_EQ(-1, set.GetBinding(set.Find(d)));
    EXPECT_EQ(-1, set.Find(missing));
    // The four are a, b, c and d; the missing key was not added by being looked up.
    EXPECT_EQ(4u, set.GetCount());
}
} // namespace
