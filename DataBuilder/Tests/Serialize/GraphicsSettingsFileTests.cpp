// The graphics settings written into a serialized file in either byte order and read back by
// the file's reader: every stored number, list and define set arrives unswapped.
#include <gtest/gtest.h>
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/Tests/Serialize/SerializedFileTestSupport.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Testing/LogCapture.h"

// Writes one settings object per byte order and reads it into a second, newly made object, so a
// value can match only by having passed through the file. The numbers have unlike bytes:
// 0x01020304 read in the wrong order would be 0x04030201. Values left alone before writing are
// checked too, which catches a read that drifts into a neighbouring field. The persistent manager
// spans both passes, while the file and the two objects belong to one pass.
TEST_F(SerializedFileTest, GraphicsSettingsReadBackInBothByteOrders)
{
    // Stored references are resolved through it (the settings' references are all none here).
    CreatePathNamePersistentManager();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        GraphicsSettings* written = NewObjectUnregistered<GraphicsSettings>();
        written->GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors).m_Mode = 0;
        written->GetBuiltinShaderSettings(BuiltinShaderType::LensFlare).m_Mode = 0x01020304;
        written->SetTransparencySortMode(2);
        written->SetTransparencySortAxis(Vector3f(0.25f, -1.0f, 3.5f));
        TierGraphicsSettings tier;
        tier.renderingPath = 3;
        tier.hdrMode = 2;
        tier.realtimeGICPUUsage = 0x00AB00CD;
        tier.prefer32BitShadowMaps = true;
        tier.useHDR = true;
        // Only tier 1 is changed. Tier 2 is read back further down and must still hold rendering
        // path 0, which shows that the tiers do not run into one another.
        written->SetTierSettings(1, tier);
        // The first define set has its top and bottom bits set, so it tests both the sign bit and
        // the byte order: 0x80000001 swapped would be 0x01000080.
        written->GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{14, 0x80000001u, 0x00FF00FFu, 7u});
        written->GetShaderDefinesPerShaderCompiler().push_back(PlatformShaderDefines{21, 1u, 2u, 3u});
        written->SetLightsUseColorTemperature(true);

        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        ASSERT_TRUE(writer.AddObject(*written, 7));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        DeleteObjectWithoutUnregister(written);

        ASSERT_EQ(SerializedFile::kOpenSucceeded, OpenBytes(bytes));
        ASSERT_EQ(bigEndian, m_File->IsBigEndian());
        GraphicsSettings* read =
            NewObjectUnregistered<GraphicsSettings>(kMemBaseObject, kCreateObjectFromLoadingThread);
        LogCapture capture;
        bool checked = false;
        const TypeTree* tree = nullptr;
        EXPECT_TRUE(m_File->ReadObject(7, 1, true, &tree, &checked, *read)) << capture.Text();
        // The expectation assumes a little-endian host, where the big-endian file is the foreign
        // one and the little-endian file can take the plain reader.
        EXPECT_EQ(bigEndian, checked) << "the other byte order goes through the checked reader";
        EXPECT_EQ(0, read->GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors).m_Mode);
        EXPECT_EQ(0x01020304, read->GetBuiltinShaderSettings(BuiltinShaderType::LensFlare).m_Mode);
        // This mode was not set before writing, so 1 is the value the object started with, kept
        // through the file beside the two changed modes.
        EXPECT_EQ(1, read->GetBuiltinShaderSettings(BuiltinShaderType::Deferred).m_Mode);
        EXPECT_EQ(2, read->GetTransparencySortMode());
        EXPECT_EQ(Vector3f(0.25f, -1.0f, 3.5f), read->GetTransparencySortAxis());
        const TierGraphicsSettings& second = read->GetTierSettings(1);
        EXPECT_EQ(3, second.renderingPath);
        EXPECT_EQ(2, second.hdrMode);
        EXPECT_EQ(0x00AB00CD, second.realtimeGICPUUsage);
        EXPECT_TRUE(second.prefer32BitShadowMaps && second.useHDR);
        EXPECT_FALSE(second.useCascadedShadowMaps || second.enableLPPV);
        EXPECT_EQ(0, read->GetTierSettings(2).renderingPath);
        ASSERT_EQ(2u, read->GetShaderDefinesPerShaderCompiler().size());
        const PlatformShaderDefines& metal = read->GetShaderDefinesPerShaderCompiler()[0];
        EXPECT_EQ(14, metal.shaderPlatform);
        EXPECT_EQ(0x80000001u, metal.defines_Tier1);
        EXPECT_EQ(0x00FF00FFu, metal.defines_Tier2);
        EXPECT_EQ(7u, metal.defines_Tier3);
        EXPECT_EQ(3u, read->GetShaderDefinesPerShaderCompiler()[1].defines_Tier3);
        EXPECT_FALSE(read->GetLightsUseLinearIntensity());
        EXPECT_TRUE(read->GetLightsUseColorTemperature());
        DeleteObjectWithoutUnregister(read);
        // The fixture holds one open file at a time, so this one is closed before the next pass
        // opens its own bytes.
        CloseFile();
    }
    CleanupPersistentManager();
}
