// The program entry writer against the entry layout, word by word, and the blob part directory.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "DataBuilder/ShaderProgramEntryWriter.h"

namespace
{
struct Expected
{
    std::vector<uint8_t> bytes;
    Expected& U(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // A text: its length, its bytes, zero bytes to a multiple of 4.
    Expected& T(const std::string& s)
    {
        U(uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
};

// The byte position of the first difference, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}
} // namespace

TEST(ShaderProgramEntryWriter, WritesEveryFieldInLayoutOrder)
{
    ShaderProgramEntry e;
    e.programType = 23;
    e.stats[0] = 1;
    e.stats[1] = 2;
    e.stats[2] = 3;
    e.stats[3] = 4;
    e.globalKeywords = {"FOG_LINEAR"};
    e.localKeywords = {"A", "BC"};
    e.code = {'x', 'y', 'z'};
    e.sourceMap = 0x11;
    e.channels = {{0, 13}, {4, 17}};
    ShaderEntryGroup outside;
    outside.params.push_back({"_Tint", kShaderParamFloat, 1, 4, false, 0, 3});
    ShaderEntryGroup buffer;
    buffer.name = "VGlobals";
    buffer.size = 96;
    buffer.params.push_back({"tevra_MatrixVP", kShaderParamFloat, 4, 4, true, 0, 0});
    ShaderEntryStructure light{"Light", 64, 2, 16, {{"colour", kShaderParamHalf, 1, 3, false, 0, 0}}};
    buffer.structs.push_back(light);
    e.groups = {outside, buffer};
    e.resources = {{"_MainTex", kShaderEntryTexture, 1, 2, (5u << 1) | 1u},
                   {"VGlobals", kShaderEntryConstantBufferBinding, 0, 0, 0},
                   {"_Sampler", kShaderEntryInlineSampler, 3, 0x42, 0}};
    std::vector<uint8_t> out;
    WriteShaderProgramEntry(e, out);

    Expected x;
    x.U(kShaderProgramEntryVersion).U(23).U(1).U(2).U(3).U(4);
    x.U(1).T("FOG_LINEAR");
    x.U(2).T("A").T("BC");
    x.T("xyz"); // the code: its length, its bytes, padding
    x.U(0x11);
    x.U(2).U(0).U(13).U(4).U(17);
    x.U(2);
    x.T("").U(0).U(1).T("_Tint").U(0).U(1).U(4).U(0).U(0).U(3).U(0);
    x.T("VGlobals").U(96).U(1).T("tevra_MatrixVP").U(0).U(4).U(4).U(1).U(0).U(0);
    x.U(1).T("Light").U(64).U(2).U(16).U(1).T("colour").U(3).U(1).U(3).U(0).U(0).U(0);
    x.U(3);
    x.T("_MainTex").U(0).U(1).U(2).U(11); // only textures carry the flags word
    x.T("VGlobals").U(1).U(0).U(0);
    x.T("_Sampler").U(4).U(3).U(0x42);
    EXPECT_EQ(FirstDifference(out, x.bytes), -1) << out.size() << " bytes written, " << x.bytes.size() << " expected";
}

TEST(ShaderProgramEntryWriter, BlobPartDirectoryPointsAtEachEntry)
{
    // Entries of 4, 6 and 0 bytes: each later one starts at the next multiple of 4.
    const std::vector<std::vector<uint8_t>> entries = {{1, 2, 3, 4}, {5, 6, 7, 8, 9, 10}, {}};
    std::vector<uint8_t> part = BuildShaderBlobPart(entries);
    Expected x;
    const uint32_t start = 4 + 8 * 3;
    x.U(3).U(start).U(4).U(start + 4).U(6).U(start + 12).U(0);
    x.bytes.insert(x.bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0});
    EXPECT_EQ(part, x.bytes);
    EXPECT_EQ(BuildShaderBlobPart({}), Expected().U(0).bytes);
}
