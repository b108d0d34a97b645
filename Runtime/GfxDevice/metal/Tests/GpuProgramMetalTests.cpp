/*
 * Builds Metal program blobs byte by byte, creates programs from them and checks what was parsed,
 * compiled and reported. MakeProgramBlob lays out the header, entry name and source; the fixture's
 * Make turns a blob into a program and keeps it for deletion; the tests then read the parsed
 * header, the functions, the log and the last source the recording device compiled. Creating a
 * program already compiles it with the identity remap key, so most checks need no further call.
 * Tessellation support is a global capability read during creation, so it has to be set before
 * Make is called.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The function name has to match the entry name given to the blob, or the lookup after compiling
// fails. Tests also compare this text exactly with the source the device received.
const char kProgramTestFragment[] = "fragment half4 xlatMtlMain(float4 p [[position]]) { return half4(1.0h); }\n";

// Writes the low byte first, so 36 becomes the bytes 0x24, 0, 0, 0.
void AppendProgramWord(std::vector<uint8_t>& blob, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A blob in the current layout: header words, then the entry name, then the source.
std::vector<uint8_t> MakeProgramBlob(const char* entry, const std::string& source, uint32_t version = 2,
                                     uint32_t maxFactor = 0)
{
    // Eight words take 32 bytes; version 2 adds a ninth at offset 32, which makes 36.
    const uint32_t headerSize = version >= 2 ? 36 : 32;
    const uint32_t entryOffset = headerSize;
    // The extra byte is the name's terminator. For xlatMtlMain in version 2 the name starts at 36
    // and takes 12 bytes, so the source starts at 48.
    const uint32_t sourceOffset = entryOffset + static_cast<uint32_t>(strlen(entry)) + 1;
    std::vector<uint8_t> blob;
    // The order fixes the byte offsets that the damaged-blob test patches: the magic is at 0, the
    // entry offset at 4, the version at 8 and the source offset at 12. The largest tessellation
    // factor is at 24.
    for (uint32_t word : {kMetalProgramMagic, entryOffset, version, sourceOffset, 1u, 2u, maxFactor, 0u})
        AppendProgramWord(blob, word);
    // The tessellation buffer base; 7 is an easily recognised value to read back.
    if (version >= 2)
        AppendProgramWord(blob, 7);
    blob.insert(blob.end(), entry, entry + strlen(entry) + 1);
    // The source gets no terminator, so its length is whatever remains of the blob after the
    // source offset.
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

class GpuProgramMetalTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        GetGraphicsCaps().metalCaps.hasTessellation = true;
    }
    // Creates a program and records it for deletion, so tests must not delete what they get from
    // here.
    GpuProgramMetal* Make(int type, const std::vector<uint8_t>& blob)
    {
        GpuProgramMetal* program = CreateGpuProgramMetal(type, blob.data(), blob.size());
        m_Programs.push_back(program);
        return program;
    }
    void TearDownPrograms()
    {
        for (GpuProgramMetal* program : m_Programs)
            TEVRA_DELETE(program, kMemGfxDevice);
        m_Programs.clear();
    }
    // googletest runs TearDown before the destructor, so programs from Make are deleted after the
    // base fixture's TearDown but before its destructor.
    ~GpuProgramMetalTest() override { TearDownPrograms(); }

    std::vector<GpuProgramMetal*> m_Programs;
};

TEST_F(GpuProgramMetalTest, ABlobInTheCurrentLayoutCompilesItsEntryPoint)
{
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", kProgramTestFragment));
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetStage(), 2);
    EXPECT_EQ(program->GetEntryName(), "xlatMtlMain");
    EXPECT_EQ(program->GetHeader().tessellationBufferBase, 7u);
    EXPECT_EQ(program->GetHeader().tessellationPartitionMode, 1u);
    EXPECT_EQ(m_Shell.device->lastLibrarySource(), kProgramTestFragment) << "the identity key compiles the source alone";
    EXPECT_TRUE(m_Shell.device->lastLibraryFastMath());
}

// Without the magic, the first word is taken as the source offset: 4 bytes for that word plus 12
// for the name and its terminator give 16. The parsed header still reports the current magic,
// filled in by the parser, and version 0.
TEST_F(GpuProgramMetalTest, ABlobWithoutTheMagicTakesTheOlderLayout)
{
    // Source offset in the first word, the entry name at 4.
    std::vector<uint8_t> blob;
    AppendProgramWord(blob, 16);
    const char name[12] = "xlatMtlMain";
    blob.insert(blob.end(), name, name + sizeof(name));
    blob.insert(blob.end(), kProgramTestFragment, kProgramTestFragment + strlen(kProgramTestFragment));
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, blob);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetHeader().version, 0u);
    EXPECT_EQ(program->GetHeader().sourceOffset, 16u);
    EXPECT_EQ(program->GetHeader().entryNameOffset, 4u);
    EXPECT_EQ(program->GetHeader().magic, kMetalProgramMagic);
    EXPECT_EQ(program->GetEntryName(), "xlatMtlMain");
}

// Reading a buffer base here would take the first four letters of the name as a number, so 0 shows
// that the version was checked first.
TEST_F(GpuProgramMetalTest, AVersionOneBlobDoesNotReadTheWordAt32)
{
    // The entry name starts at 32, where a version-2 header keeps its buffer base.
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", kProgramTestFragment, 1));
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetHeader().version, 1u);
    EXPECT_EQ(program->GetHeader().tessellationBufferBase, 0u);
    EXPECT_EQ(program->GetEntryName(), "xlatMtlMain");
}

// The switch is looked for in the source text, so a comment is enough to trigger it.
TEST_F(GpuProgramMetalTest, TheFastMathSwitchInACommentTurnsFastMathOff)
{
    const std::string source = std::string("// TEVRA_DISABLE_FASTMATH\n") + kProgramTestFragment;
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", source));
    EXPECT_TRUE(program->IsSupported());
    EXPECT_FALSE(m_Shell.device->lastLibraryFastMath());
}

// A key holds 16 nibbles: the low 32 bits are the input entries and the high 32 bits the output
// entries, each half read from its top nibble down. 0x01234567 in the low half thus gives inputs 0
// to 7, and the zero high half gives outputs of 0.
TEST_F(GpuProgramMetalTest, RemapKeysReadTheirEntriesFromTheMostSignificantNibble)
{
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", kProgramTestFragment));
    // Taken after creation, which already compiled the identity key. That function is also why two
    // are cached at the end, although only one new key is asked for.
    const uint64_t before = m_Shell.device->librariesCompiled();
    ASSERT_NE(program->GetFunction(0x0000000001234567ull), nullptr);
    EXPECT_EQ(m_Shell.device->lastLibrarySource(),
              std::string("#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {0,0,0,0,0,0,0,0}\n") +
                  kProgramTestFragment);
    ASSERT_NE(program->GetFunction(0x0000000001234567ull), nullptr);
    EXPECT_EQ(m_Shell.device->librariesCompiled(), before + 1) << "one key asked twice compiles once";
    EXPECT_EQ(program->GetCachedFunctionCount(), 2u);
    EXPECT_EQ(MetalRemapEntry(0x7654321000000000ull, true, 0), 7);
    EXPECT_EQ(MetalRemapEntry(kMetalIdentityRemapKey, false, 7), 7);
}

TEST_F(GpuProgramMetalTest, TheTessellationProbeDerivesPatchesAndFactor)
{
    struct Case
    {
        const char* attribute;
        uint32_t headerFactor;
        uint32_t patches;
        uint32_t factor;
    };
    // The patch counts fit 32 divided by the control points, rounded down: 3 give 10 and 4 give 8,
    // while 0 control points must give 0 instead of a division by zero. A header factor of 0
    // becomes 64, and 15 becomes 16.
    const Case cases[] = {
        {"[[patch(triangle, 3)]]\n", 0, 10, 64},
        {"[[patch(quad, 4)]]\n", 15, 8, 16},
        {"// mtl-patch: vmain triangle 0\n", 0, 0, 64},
    };
    for (const Case& c : cases)
    {
        const std::string source = std::string(c.attribute) +
                                   "vertex float4 vmain(uint id [[patch_id]]) { return float4(0); }\n"
                                   "kernel void patchKernel(uint id [[thread_position_in_grid]]) {}\n";
        GpuProgramMetal* program = Make(kGpuProgramMetalVertex, MakeProgramBlob("vmain", source, 2, c.headerFactor));
        EXPECT_TRUE(program->IsSupported()) << c.attribute;
        EXPECT_NE(program->GetPatchType(), 0u) << c.attribute;
        EXPECT_EQ(program->GetHeader().patchesPerThreadgroup, c.patches) << c.attribute;
        EXPECT_EQ(program->GetHeader().maxTessellationFactor, c.factor) << c.attribute;
        EXPECT_NE(program->GetPatchKernel(), nullptr) << c.attribute;
        EXPECT_EQ(program->GetTessellationFactorStepFunction(), 1u) << c.attribute;
    }
    // Has to be switched off before the next Make, since the probe runs during creation. The
    // fixture's SetUp turns it on again for the next test.
    GetGraphicsCaps().metalCaps.hasTessellation = false;
    GpuProgramMetal* plain = Make(kGpuProgramMetalVertex,
                                  MakeProgramBlob("vmain", "[[patch(triangle, 3)]]\nvertex float4 vmain(uint i) { }\n"));
    EXPECT_EQ(plain->GetPatchType(), 0u) << "no probe without tessellation support";
    EXPECT_EQ(plain->GetPatchKernel(), nullptr);
}

// The recording layer reads the mtl-warning comment and returns an error together with a usable
// library. The error must be logged, but the program has to stay supported.
TEST_F(GpuProgramMetalTest, ALibraryWithAnErrorIsReportedListedAndUsed)
{
    const std::string source = std::string("// mtl-warning: unused variable 'x'\n") + kProgramTestFragment;
    LogCapture log;
    GpuProgramMetal* program = Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", source));
    EXPECT_TRUE(program->IsSupported());
    const std::string text = log.Text();
    const size_t report = text.find("unused variable 'x'\n\n\n");
    const size_t listing = text.find("fragment half4 xlatMtlMain");
    ASSERT_NE(report, std::string::npos) << text;
    ASSERT_NE(listing, std::string::npos) << text;
    EXPECT_LT(report, listing) << "the report comes before the listing";
}

// Two separate points of failure: the mtl-error comment makes the compile itself fail, while the
// second blob compiles but names a function its source does not define.
TEST_F(GpuProgramMetalTest, FailuresLeaveTheProgramUnsupported)
{
    LogCapture log;
    GpuProgramMetal* failed =
        Make(kGpuProgramMetalFragment, MakeProgramBlob("xlatMtlMain", std::string("// mtl-error: bad\n") + kProgramTestFragment));
    EXPECT_FALSE(failed->IsSupported());
    EXPECT_TRUE(log.Contains("bad"));
    GpuProgramMetal* missing = Make(kGpuProgramMetalFragment, MakeProgramBlob("otherMain", kProgramTestFragment));
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_TRUE(log.Contains("Metal: Failed to get shader entry point 'otherMain'"));
}

TEST_F(GpuProgramMetalTest, DamagedBlobsAreRefusedWithAnError)
{
    const std::vector<uint8_t> good = MakeProgramBlob("xlatMtlMain", kProgramTestFragment);
    // Returns a copy of the good blob with one header word overwritten, low byte first; offset 4
    // is the entry name and 12 the source.
    auto patched = [&](size_t at, uint32_t value)
    {
        std::vector<uint8_t> blob = good;
        for (int i = 0; i < 4; ++i)
            blob[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return blob;
    };
    struct Case
    {
        const char* what;
        int type;
        std::vector<uint8_t> blob;
    };
    // Each blob breaks one bound. 34 bytes cover the 32-byte header but not the ninth word of
    // version 2. A name at size minus 2 finds only the last two source characters and no
    // terminator. A source offset equal to the size leaves no source at all.
    const Case cases[] = {
        {"shorter than its header", kGpuProgramMetalFragment, std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"version 2 without the word at 32", kGpuProgramMetalFragment, std::vector<uint8_t>(good.begin(), good.begin() + 34)},
        {"entry name past the end", kGpuProgramMetalFragment, patched(4, 0x7FFFFFFF)},
        {"entry name not ending inside", kGpuProgramMetalFragment, patched(4, static_cast<uint32_t>(good.size() - 2))},
        {"source inside the header", kGpuProgramMetalFragment, patched(12, 8)},
        {"source past the end", kGpuProgramMetalFragment, patched(12, static_cast<uint32_t>(good.size()))},
        {"older layout without room", kGpuProgramMetalFragment, std::vector<uint8_t>{1, 2}},
        {"older layout source at 0", kGpuProgramMetalFragment, std::vector<uint8_t>{0, 0, 0, 0, 'a', 0}},
        {"fragment without code", kGpuProgramMetalFragment, std::vector<uint8_t>()},
    };
    for (const Case& c : cases)
    {
        // A log per case, so a message from an earlier blob cannot satisfy the check.
        LogCapture log;
        GpuProgramMetal* program = Make(c.type, c.blob);
        // Refusal still yields an object, one that reports itself as unsupported; callers do not
        // get null.
        ASSERT_NE(program, nullptr) << c.what;
        EXPECT_FALSE(program->IsSupported()) << c.what;
        EXPECT_TRUE(log.Contains("Metal:")) << c.what;
    }
}

// An empty vertex program is a legal placeholder here, whereas an empty fragment program is
// refused with an error in the test above.
TEST_F(GpuProgramMetalTest, TheDeviceFactoryMakesMetalProgramsAndTheEmptyVertexPlaceholder)
{
    const std::vector<uint8_t> blob = MakeProgramBlob("xlatMtlMain", kProgramTestFragment);
    dynamic_array<uint8_t> code(kMemTempAlloc);
    code.assign(blob.data(), blob.data() + blob.size());
    CreateGpuProgramOutput output;
    output.vertexInputSourceMask = 3;
    GpuProgram* fragment = m_Device->CreateGpuProgram(kGpuProgramMetalFragment, code, output);
    ASSERT_NE(fragment, nullptr);
    EXPECT_TRUE(fragment->IsSupported());
    EXPECT_NE(dynamic_cast<GpuProgramMetal*>(fragment), nullptr);
    EXPECT_EQ(fragment->GetVertexInputSourceMask(), 3);
    dynamic_array<uint8_t> empty(kMemTempAlloc);
    GpuProgram* placeholder = m_Device->CreateGpuProgram(kGpuProgramMetalVertex, empty, output);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_NE(dynamic_cast<GpuProgramDummyMetal*>(placeholder), nullptr);
    // These came from the device and not from Make, so the fixture does not know them and the test
    // deletes them itself.
    TEVRA_DELETE(fragment, kMemGfxDevice);
    TEVRA_DELETE(placeholder, kMemGfxDevice);
}
} // namespace
