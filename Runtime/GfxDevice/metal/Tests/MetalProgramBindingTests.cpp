/*
 * Checks how shader constants travel from the engine into the Metal constant buffers, and which
 * programs the device then regards as active. Buffers are found by a key made from a name index
 * and a size, and the tests read the bytes of the entry found that way. Values arrive by three
 * paths: a prepared stream given to SetShadersThreadable, an update addressed by key, and built-in
 * matrices written when BeforeDrawCall runs. All of them end in the binding table of the device's
 * command context, so a buffer must be in that table before values can be written to it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalProgramBinding.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Fixture around the binding table of the device's command context.
class MetalProgramBindingTest : public MetalDeviceTest
{
protected:
    // The table is fetched anew on each call, so the tests hold no reference to it across device
    // calls.
    BufferBindingsMetal& Bindings() { return m_Device->GetCommandContext().Bindings(); }
    // A 64-byte ordinary constant buffer at vertex slot 1, laid out.
    int OneBuffer()
    {
        // The key depends only on its two arguments, so a test can rebuild it from 8101 and 64 to
        // address the same buffer.
        const uint64_t key = MakeConstantBufferKey(8101, 64);
        Bindings().AddConstantBuffer(key, 64, false, kMetalStageVertex, 1);
        const uint8_t zeros[64] = {};
        // Writes to entry 0 by number, which is right only while the table is empty. Call
        // OneBuffer first in a test, and once. The write covers the whole buffer, so its bytes
        // start as zeros.
        Bindings().WriteConstants(0, 0, zeros, 64);
        return Bindings().FindConstantBuffer(key);
    }

};

TEST_F(MetalProgramBindingTest, ValuesAreConvertedToTheirDataType)
{
    struct Case
    {
        int type;
        float value;
        uint32_t size;
        uint32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers truncate towards zero: -1.9 gives -1, which is 0xFFFF in 16 bits. A short keeps the
    // low 16 bits, so 70000 becomes 70000 - 65536 = 4464. For halves the largest finite value is
    // 65504 (0x7BFF); 65520 lies midway to 65536 and becomes infinity, while 65519 still rounds
    // down. 5.96e-08 is 2^-24, the smallest subnormal. Negative zero counts as false.
    const Case cases[] = {
        {kMetalValueBool, -0.0f, 1, 0},
        {kMetalValueBool, 0.5f, 1, 1},
        {kMetalValueShort, 70000.0f, 2, 4464},
        {kMetalValueShort, -1.9f, 2, 0xFFFF},
        {kMetalValueInt, -2.7f, 4, static_cast<uint32_t>(-2)},
        {7, 3.9f, 4, 3},
        {kMetalValueHalf, 1.0f, 2, 0x3C00},
        {kMetalValueHalf, -2.0f, 2, 0xC000},
        {kMetalValueHalf, 65520.0f, 2, 0x7C00},
        {kMetalValueHalf, 65519.0f, 2, 0x7BFF},
        {kMetalValueHalf, 5.9604645e-08f, 2, 0x0001},
        {kMetalValueHalf, 1.00048828125f, 2, 0x3C01}, // halfway between two halves: away from zero
    };
    const int entry = OneBuffer();
    ASSERT_GE(entry, 0);
    for (const Case& c : cases)
    {
        const uint8_t zeros[8] = {};
        // Clears the slot between cases, so bytes left by a wider type cannot pass for the result
        // of a narrower one.
        Bindings().WriteConstants(entry, 8, zeros, 8);
        WriteConstantValues(Bindings(), entry, c.type, 8, &c.value, 1);
        // Only c.size bytes are copied over a zero, so the unused upper bytes stay zero on a
        // little-endian machine. That is why the short -1 is expected as 0xFFFF and not as
        // 0xFFFFFFFF.
        uint32_t written = 0;
        memcpy(&written, Bindings().GetEntryBytes(entry) + 8, c.size);
        EXPECT_EQ(written, c.expected) << "type " << c.type << " value " << c.value;
    }
    // NaN has many bit patterns, so it is checked by its parts: all exponent bits set and a
    // mantissa that is not zero. A zero mantissa would mean infinity.
    WriteConstantValues(Bindings(), entry, kMetalValueHalf, 8, &nan, 1);
    uint16_t half;
    memcpy(&half, Bindings().GetEntryBytes(entry) + 8, 2);
    EXPECT_EQ(half & 0x7C00, 0x7C00);
    EXPECT_NE(half & 0x3FF, 0) << "a NaN stays a NaN";
    const float one = 1.0f;
    // FindConstantBuffer answers -1 for an unknown key, so a failed lookup can be passed on and is
    // refused here.
    EXPECT_FALSE(WriteConstantValues(Bindings(), -1, kMetalValueFloat, 0, &one, 1)) << "no entry, nothing written";
}

TEST_F(MetalProgramBindingTest, ValuesPastTheBuffersEndAreRefused)
{
    const int entry = OneBuffer();
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LogCapture log;
    // Eight floats from offset 48 would end at 48 + 32 = 80, past the 64 bytes of the buffer.
    EXPECT_FALSE(WriteConstantValues(Bindings(), entry, kMetalValueFloat, 48, values, 8));
    EXPECT_TRUE(log.Contains("passes the end"));
}

TEST_F(MetalProgramBindingTest, ProgramValuesReachTheirBufferAndGlobalsNever)
{
    GpuProgramParameters params;
    // The buffer index -1 makes this a global parameter, one that belongs to no constant buffer.
    // It shares offset 0 with the flag below, so a mix-up would land in the buffer.
    params.AddVectorParam("_BindingGlobalTint", 0, 0, kMetalValueFloat, 4, -1, -1, nullptr);
    // The returned index ties the next three parameters to this buffer. They sit at offsets 0, 4
    // and 16, and the four floats of the last one end exactly at byte 32.
    const int cb = params.AddConstantBuffer("BindingProgramValues", 32, 1, nullptr);
    params.AddVectorParam("_BindingFlag", 0, 0, kMetalValueBool, 1, cb, -1, nullptr);
    params.AddVectorParam("_BindingCount", 4, 0, kMetalValueShort, 1, cb, -1, nullptr);
    params.AddVectorParam("_BindingColor", 16, 0, kMetalValueFloat, 4, cb, -1, nullptr);
    // Comes after the last parameter is added and before the parameters are read back or used by
    // the device.
    params.MakeReady();

    // The prepared stream, as PrepareValues lays it out: global section, then the buffer's.
    std::vector<uint8_t> stream;
    auto word = [&](uint32_t value) { stream.insert(stream.end(), reinterpret_cast<uint8_t*>(&value), reinterpret_cast<uint8_t*>(&value) + 4); };
    auto floats = [&](std::initializer_list<float> values) {
        for (float v : values)
            stream.insert(stream.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    };
    // A value's header holds the parameter's index in the low 16 bits and a count in the high 16
    // bits, here 0x00010000. The count is 1 for a single float and for a vector of four alike, so
    // the number of floats that follow must come from the parameter.
    word(0 | (1u << 16));
    floats({7.0f, 7.0f, 7.0f, 7.0f});
    word(GpuProgramParameters::kSectionEnd);
    const ConstantBufferParameter& buffer = params.GetConstantBuffers()[0];
    for (uint32_t i = 0; i < buffer.m_ValueParams.size(); ++i)
    {
        // The parameters are recognised by name and not by position, so the stream is right in
        // whatever order the prepared list holds them.
        const int32_t name = buffer.m_ValueParams[i].m_NameIndex;
        word(i | (1u << 16));
        if (name == FastPropertyName::FromName("_BindingFlag").index)
            floats({0.5f});
        else if (name == FastPropertyName::FromName("_BindingCount").index)
            floats({70000.0f});
        else
            floats({0.25f, 0.5f, 0.75f, 1.0f});
    }
    // Each section needs its own end mark, and the lists after it must be present even when empty,
    // because the reader walks the stream by these words alone.
    word(GpuProgramParameters::kSectionEnd);
    word(0); // no textures
    word(GpuProgramParameters::kUAVListEnd);
    word(0); // no samplers
    word(0); // no buffers bound as constant buffers

    GpuProgramDummyMetal vertex;
    // The remaining stages of the three arrays are null, which means no program there. The arrays
    // are indexed by shader type and must agree with each other.
    const GpuProgram* programs[kShaderTypeCount] = {&vertex};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {&params};
    const uint8_t* values[kShaderTypeCount] = {stream.data()};
    m_Device->SetShadersThreadable(programs, parameters, values);

    // The buffer was never added by hand: setting the programs created it from the declared
    // parameters, under the key of its name and its size of 32.
    const int entry = Bindings().FindConstantBuffer(MakeConstantBufferKey(buffer.m_NameIndex, 32));
    ASSERT_GE(entry, 0);
    EXPECT_EQ(Bindings().GetEntry(entry).bindIndex[kMetalStageVertex], 1);
    const uint8_t* bytes = Bindings().GetEntryBytes(entry);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 1);
    int16_t count;
    memcpy(&count, bytes + 4, 2);
    EXPECT_EQ(count, 4464);
    float color[4];
    memcpy(color, bytes + 16, 16);
    EXPECT_EQ(color[3], 1.0f);
    // Scans all 32 bytes for 7.0, a value that only the global parameter carries.
    for (int i = 0; i < 8; ++i)
    {
        float f;
        memcpy(&f, bytes + 4 * i, 4);
        EXPECT_NE(f, 7.0f) << "a global value reached the buffer at " << 4 * i;
    }
    const MetalProgramState& state = m_Device->GetCommandContext().Programs();
    EXPECT_EQ(state.programs[kShaderVertex], &vertex);
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderFragment));
    for (const MetalBuiltinMatrixRow& row : state.matrices)
        EXPECT_EQ(row.stageMask, 0) << "no built-in matrix is read";
}
} // namespace

namespace
{
// An update finds its buffer by key, and one that cannot be carried out leaves the contents as
// they were.
TEST_F(MetalProgramBindingTest, ConstantBufferUpdatesWriteTheBufferOfTheirKey)
{
    const int entry = OneBuffer();
    const uint64_t key = MakeConstantBufferKey(8101, 64);
    const float values[4] = {1, 2, 3, 4};
    m_Device->UpdateConstantBuffer(key, values, sizeof(values));
    EXPECT_EQ(memcmp(Bindings().GetEntryBytes(entry), values, sizeof(values)), 0);
    m_Device->UpdateConstantBuffer(MakeConstantBufferKey(8102, 64), values, sizeof(values)); // no such buffer
    m_Device->UpdateConstantBuffer(key, nullptr, 16);                                      // no data
    const float big[32] = {};
    LogCapture log;
    // 32 floats are 128 bytes for a buffer of 64. The refusal covers the whole update: the source
    // is all zeros, yet the first 16 bytes must still hold 1, 2, 3, 4 afterwards, so not even the
    // part that fits is written.
    m_Device->UpdateConstantBuffer(key, big, sizeof(big));
    EXPECT_TRUE(log.Contains("passes the end"));
    EXPECT_EQ(memcmp(Bindings().GetEntryBytes(entry), values, sizeof(values)), 0);
}
} // namespace

namespace
{
TEST_F(MetalProgramBindingTest, DrawsWriteTheBuiltinMatricesTheProgramsRead)
{
    GpuProgramParameters params;
    // Room for two matrices of 16 floats, 64 bytes each, at offsets 0 and 64.
    const int cb = params.AddConstantBuffer("BindingPerDrawMatrices", 128, 1, nullptr);
    params.AddMatrixParam("tevra_ObjectToWorld", 0, 0, kMetalValueFloat, 4, 4, cb, -1, 0, nullptr);
    params.AddMatrixParam("tevra_MatrixV", 64, 0, kMetalValueFloat, 4, 4, cb, -1, 0, nullptr);
    params.MakeReady();
    // A location of 0 or more shows that the name was recognised as a built-in matrix. The buffer
    // key used below is read from the same record.
    ASSERT_GE(params.GetBuiltinMatrixParam(0).location, 0);
    GpuProgramDummyMetal vertex;
    const GpuProgram* programs[kShaderTypeCount] = {&vertex};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {&params};
    const uint8_t* values[kShaderTypeCount] = {};
    m_Device->BeginFrame();
    m_Device->SetShadersThreadable(programs, parameters, values);
    Matrix4x4f world = Matrix4x4f::identity;
    // Row 0, column 3 is the x translation. Stored by columns it is float 3 x 4 + 0 = 12; the
    // view's y translation is float 13 of the second matrix, so 16 + 13 = 29 in the buffer.
    world.Get(0, 3) = 7.0f;
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(1, 3) = -3.0f;
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    // The matrices are looked for in the buffer only after this call, since setting them on the
    // device is not yet a draw.
    m_Device->BeforeDrawCall();
    const int entry = Bindings().FindConstantBuffer(params.GetBuiltinMatrixParam(0).constantBufferKey);
    ASSERT_GE(entry, 0);
    float written[32];
    memcpy(written, Bindings().GetEntryBytes(entry), sizeof(written));
    EXPECT_EQ(written[12], 7.0f) << "the world matrix's translation (column-major)";
    EXPECT_EQ(written[16 + 13], -3.0f) << "the view matrix's translation";

    // The world changes at every draw.
    world.Get(0, 3) = 9.0f;
    m_Device->SetWorldMatrix(world);
    m_Device->BeforeDrawCall();
    // The entry and its bytes are looked up again, so the check does not assume that they stayed
    // where the first draw had them.
    memcpy(written, Bindings().GetEntryBytes(Bindings().FindConstantBuffer(params.GetBuiltinMatrixParam(0).constantBufferKey)),
           sizeof(written));
    EXPECT_EQ(written[12], 9.0f);
    m_Device->PresentFrame();
}
} // namespace

namespace
{
// A patch vertex program makes the hull and domain stages count as active although their own slots
// are empty. Destroying it must clear its stage and with it both of those answers.
TEST_F(MetalProgramBindingTest, HullAndDomainFollowThePatchTypeAndDestroyedProgramsLeaveTheirStages)
{
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderHull)) << "no vertex program";
    const char source[] = "[[patch(triangle, 3)]]\n"
                          "vertex float4 vmain(uint id [[patch_id]]) { return float4(0); }\n"
                          "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
    GpuProgramMetal* patched = TEVRA_NEW(GpuProgramMetal, kMemGfxDevice)();
    patched->CreateFromShaderLabSource(kGpuProgramMetalVertex, "vmain", source, strlen(source));
    // The patch type comes from the attribute in the source. Were it 0, the hull and domain checks
    // below would have no ground.
    ASSERT_NE(patched->GetPatchType(), 0u);
    GpuProgramDummyMetal fragment;
    GpuProgramParameters parameters;
    const GpuProgram* programs[kShaderTypeCount] = {patched, &fragment};
    const GpuProgramParameters* params[kShaderTypeCount] = {&parameters, &parameters};
    const uint8_t* values[kShaderTypeCount] = {};
    m_Device->SetShadersThreadable(programs, params, values);
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderHull)) << "a patch vertex program without a hull program";
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderDomain));

    // This ends the life of the program, so the pointer must not be used again. The device drops
    // both the program and its parameters from the vertex slot, leaving no stale pointer for a
    // later draw.
    m_Device->DestroyGpuProgram(patched);
    const MetalProgramState& state = m_Device->GetCommandContext().Programs();
    EXPECT_EQ(state.programs[kShaderVertex], nullptr);
    EXPECT_EQ(state.parameters[kShaderVertex], nullptr);
    EXPECT_EQ(state.programs[kShaderFragment], &fragment) << "other stages keep their programs";
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderHull));
}
} // namespace

namespace
{
// Changing a key resizes a buffer in place: it keeps its entry index, takes the size held in the
// new key, and can no longer be found under the old one.
TEST_F(MetalProgramBindingTest, NewKeysGiveTheirBuffersTheNewSize)
{
    const int entry = OneBuffer();
    ASSERT_GE(entry, 0);
    // The arrays are parallel, so oldKeys[i] becomes newKeys[i]. The second pair names a buffer
    // that was never added, and the entry count below must stay at 1.
    const uint64_t oldKeys[2] = {MakeConstantBufferKey(8101, 64), MakeConstantBufferKey(8199, 16)};
    const uint64_t newKeys[2] = {MakeConstantBufferKey(8101, 128), MakeConstantBufferKey(8199, 32)};
    m_Device->UpdateConstantBufferKeys(oldKeys, newKeys, 2);
    EXPECT_EQ(Bindings().FindConstantBuffer(newKeys[0]), entry);
    EXPECT_EQ(Bindings().GetEntry(entry).size, 128u);
    EXPECT_EQ(Bindings().FindConstantBuffer(oldKeys[0]), -1);
    EXPECT_EQ(Bindings().FindConstantBuffer(newKeys[1]), -1) << "a key without buffer makes none";
    EXPECT_EQ(Bindings().GetEntryCount(), 1);
}
} // namespace
