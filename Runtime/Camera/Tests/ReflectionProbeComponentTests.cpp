// Reflection probes as components: defaults, the load-time clamps (table), the stored form with
// its old-version intensity, the capture texture size, the texture a probe answers, and damaged
// stored bytes.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Tests/ReflectionProbesTestFixture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/StoredFormDamages.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// The tree builder, the writer and the readers in this file share this one flag set. BinaryRead
// gets no type tree, so it has to walk the same fields in the same order as the writer; a flag
// given to one side alone would shift the bytes that follow.
constexpr uint32_t kProbeStoredFields = kTransferNoHierarchyLinks;

class ReflectionProbeComponentTest : public ReflectionProbesTestFixture
{
protected:
    // The probe is added through a game object so that it has a name, which the warnings checked
    // below quote. EXPECT is used because gtest's ASSERT macros return void and do not compile in
    // a function that returns a value.
    ReflectionProbe& AddProbe(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, TypeOf<ReflectionProbe>()));
        EXPECT_NE(probe, nullptr);
        return *probe;
    }
    // Writes the source in its present layout, then reads it back through a tree whose root claims
    // another version. The bytes are the same for each version asked for, so a difference in the
    // result comes from the reader's version handling alone.
    ReflectionProbe* ReadThroughTree(ReflectionProbe& source, int16_t version)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree, kProbeStoredFields);
        source.VirtualTransfer(generate);
        // Node 0 is the root, which carries the version of the probe as a whole. It has to be set
        // after the generate pass has built the tree and before the reader uses it.
        tree.GetNode(0).m_Version = version;
        BinaryWrite writer(kProbeStoredFields);
        source.VirtualTransfer(writer);
        ReflectionProbe* read = Make<ReflectionProbe>(false);
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kProbeStoredFields);
        read->VirtualTransfer(reader);
        return read;
    }
};

TEST_F(ReflectionProbeComponentTest, ResetWritesTheDefaults)
{
    ReflectionProbe* probe = Make<ReflectionProbe>(false);
    probe->Reset();
    EXPECT_EQ(probe->GetProbeType(), kReflectionProbeCube);
    EXPECT_EQ(probe->GetMode(), kReflectionProbeBaked);
    EXPECT_EQ(probe->GetResolution(), 128);
    EXPECT_EQ(probe->GetImportance(), 1);
    EXPECT_EQ(probe->GetBoxSize(), Vector3f(10.0f, 10.0f, 10.0f));
    EXPECT_FLOAT_EQ(probe->GetNearClip(), 0.3f);
    EXPECT_FLOAT_EQ(probe->GetFarClip(), 1000.0f);
    EXPECT_EQ(probe->GetCullingMask(), 0xFFFFFFFFu);
    // 0.1921569 is 49/255 and 0.4745098 is 121/255, each rounded to seven decimals, so the
    // comparison needs a small tolerance.
    EXPECT_NEAR(probe->GetBackgroundColor().r, 0.1921569f, 1e-6f);
    EXPECT_NEAR(probe->GetBackgroundColor().b, 0.4745098f, 1e-6f);
    EXPECT_TRUE(probe->GetHDR());
    EXPECT_TRUE(probe->GetUseOcclusionCulling());
    EXPECT_EQ(probe->GetRenderID(), -1);
    // -1 means no slot in the manager's probe arrays; a disabled probe goes back to the same
    // value.
    EXPECT_EQ(probe->GetDataIndex(), -1);
    // Frame counts do not go below zero, so -9999 cannot be taken for a frame on which a refresh
    // ran.
    EXPECT_EQ(probe->GetLastRefreshFrame(), -9999);
}

// Near is settled first and far is then held above the settled near. With both at 0, near becomes
// 0.01 and far 0.01 + 0.00001 = 0.01001; with near 5 and far 1, far becomes 5.00001. That gap is
// about twenty float steps at 5, so EXPECT_FLOAT_EQ still tells it from 5.
TEST_F(ReflectionProbeComponentTest, ConsistencyClampsLoadedValues)
{
    struct Case
    {
        const char* what;
        float nearClip, farClip, intensity;
        int32_t resolution;
        float expectNear, expectFar, expectIntensity;
        int32_t expectResolution;
    };
    // NaN answers false to every ordered comparison, so a clamp of the form "if below the minimum"
    // would let it through. The last row expects NaN to end at the lower bounds instead.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"near and far 0", 0.0f, 0.0f, 1.0f, 128, 0.01f, 0.01001f, 1.0f, 128},
        {"resolution 1", 0.3f, 100.0f, 1.0f, 1, 0.3f, 100.0f, 1.0f, 2},
        {"negative intensity", 0.3f, 100.0f, -2.0f, 64, 0.3f, 100.0f, 0.0f, 64},
        {"far below near", 5.0f, 1.0f, 1.0f, 64, 5.0f, 5.00001f, 1.0f, 64},
        {"NaN clips", nan, nan, nan, -7, 0.01f, 0.01001f, 0.0f, 2},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe* probe = Make<ReflectionProbe>(false);
        probe->Reset();
        probe->SetNearClip(c.nearClip);
        probe->SetFarClip(c.farClip);
        probe->SetIntensityMultiplier(c.intensity);
        probe->SetResolution(c.resolution);
        probe->CheckConsistency();
        EXPECT_FLOAT_EQ(probe->GetNearClip(), c.expectNear) << c.what;
        EXPECT_FLOAT_EQ(probe->GetFarClip(), c.expectFar) << c.what;
        EXPECT_FLOAT_EQ(probe->GetIntensityMultiplier(), c.expectIntensity) << c.what;
        EXPECT_EQ(probe->GetResolution(), c.expectResolution) << c.what;
    }
}

// Two separate floors are at work: the probe's own resolution stops at 2, while the texture made
// from it stops at 16.
TEST_F(ReflectionProbeComponentTest, ResolutionOneMakesASixteenWideTextureWithTheWarning)
{
    ReflectionProbe& probe = AddProbe("Tiny");
    probe.SetResolution(1);
    probe.CheckConsistency();
    EXPECT_EQ(probe.GetResolution(), 2);
    // The capture starts after the consistency check, so the warning found below comes from making
    // the texture.
    LogCapture log;
    RenderTexture* texture = probe.CreateRealtimeTexture(false);
    ASSERT_NE(texture, nullptr);
    Track(texture);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    // The dimension follows the probe type: 4 here, and 2 once the type is set to card below.
    EXPECT_EQ(texture->GetDimension(), 4);
    EXPECT_TRUE(log.Contains("The minimum cubemap resolution is 16. The Reflection Probe 'Tiny' will use this "
                             "resolution instead when baking the cubemap."));
    // Making the texture raises the size of the texture alone; the probe keeps its stored 2.
    EXPECT_EQ(probe.GetResolution(), 2);

    // No consistency check follows this call, so 4096 reaches texture creation as it is and the
    // 2048 limit is applied there.
    probe.SetResolution(4096);
    probe.SetProbeType(kReflectionProbeCard);
    RenderTexture* large = probe.CreateRealtimeTexture(false);
    Track(large);
    EXPECT_EQ(large->GetDataWidth(), 2048);
    EXPECT_EQ(large->GetDimension(), 2);
    EXPECT_TRUE(log.Contains("The maximum cubemap resolution is 2048."));
}

TEST_F(ReflectionProbeComponentTest, CustomTextureMustBeACube)
{
    ReflectionProbe& probe = AddProbe("Custom");
    Texture2D* flat = Make<Texture2D>(false);
    probe.SetMode(kReflectionProbeCustom);
    probe.SetCustomBakedTexture(flat);
    LogCapture log;
    probe.CheckConsistency();
    // The reference itself is cleared, so the flat texture is not merely skipped when the probe is
    // sampled.
    EXPECT_TRUE(probe.GetCustomBakedTexture().IsNull());
    EXPECT_TRUE(log.Contains("Cannot assign a custom reflection texture to Reflection Probe \"Custom\". The Texture "
                             "Shape of the source texture must be \"Cube\"."));
}

TEST_F(ReflectionProbeComponentTest, TextureAnsweredByMode)
{
    ReflectionProbe& probe = AddProbe("Modes");
    Texture2D* baked = Make<Texture2D>(false);
    probe.SetBakedTexture(baked);
    probe.SetMode(kReflectionProbeBaked);
    EXPECT_EQ(probe.GetTexture(), baked);
    // A real-time probe whose refresh never finished answers its baked texture.
    probe.SetMode(kReflectionProbeRealtime);
    EXPECT_EQ(probe.GetTexture(), baked);
    RenderTexture* own = probe.CreateRealtimeTexture(false);
    // Handing over a texture is not enough: until it is marked as having content, GetTexture keeps
    // answering the baked one, so an unfinished capture is not shown.
    probe.SetRealtimeTexture(own);
    EXPECT_EQ(probe.GetTexture(), baked);
    probe.SetTextureHasContent(true);
    EXPECT_EQ(probe.GetTexture(), own);
    // After the release the answer falls back to the baked texture, although the content mark was
    // set a moment ago.
    probe.ReleaseRealtimeTexture();
    EXPECT_EQ(probe.GetTexture(), baked);

    // A mode outside the known ones gives null and an error message, with no fallback to the baked
    // texture that is still set. Stored bytes can carry such a mode.
    probe.SetMode(7);
    LogCapture log;
    EXPECT_EQ(probe.GetTexture(), nullptr);
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));
}

// Mode, resolution, importance and box size are moved away from the Reset defaults, so a field
// lost on the way would show.
TEST_F(ReflectionProbeComponentTest, StoredFormRoundTripsInBothByteOrders)
{
    ReflectionProbe& source = AddProbe("Stored");
    source.SetMode(kReflectionProbeRealtime);
    source.SetRefreshMode(kReflectionProbeRefreshViaScripting);
    source.SetResolution(256);
    source.SetImportance(7);
    source.SetBoxSize(Vector3f(1.0f, 2.0f, 3.0f));
    source.SetBoxOffset(Vector3f(-1.0f, 0.5f, 4.0f));
    source.SetBoxProjection(true);
    source.SetIntensityMultiplier(0.5f);
    // Writer and reader take the same order flag. If only one swapped, the resolution 256
    // (0x00000100) would be read as 65536 (0x00010000).
    for (uint32_t order : {0u, uint32_t(kTransferSwapEndian)})
    {
        BinaryWrite writer(kProbeStoredFields | order);
        source.VirtualTransfer(writer);
        ASSERT_FALSE(writer.HasError());
        ReflectionProbe* read = Make<ReflectionProbe>(false);
        BinaryRead reader(writer.GetData(), writer.GetSize(), kProbeStoredFields | order);
        read->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        // A read that stops early raises no error by itself, so the end position is compared with
        // the written size.
        EXPECT_EQ(reader.GetPosition(), writer.GetSize());
        EXPECT_EQ(read->GetMode(), kReflectionProbeRealtime);
        EXPECT_EQ(read->GetRefreshMode(), kReflectionProbeRefreshViaScripting);
        EXPECT_EQ(read->GetResolution(), 256);
        EXPECT_EQ(read->GetImportance(), 7);
        EXPECT_EQ(read->GetBoxSize(), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(read->GetBoxOffset(), Vector3f(-1.0f, 0.5f, 4.0f));
        EXPECT_TRUE(read->GetBoxProjection());
        EXPECT_FLOAT_EQ(read->GetIntensityMultiplier(), 0.5f);
    }
}

// The old value is taken as linear and put through the sRGB curve: 1.055 * 0.5^(1/2.4) - 0.055 =
// 0.7353569. 1 maps to itself, and 0 stays 0 because the curve is a straight line near zero; the
// power form alone would give -0.055 there. Version 2 values must pass unchanged, or they would be
// converted twice.
TEST_F(ReflectionProbeComponentTest, VersionOneIntensityIsConvertedToGamma)
{
    ReflectionProbe& source = AddProbe("Old");
    struct Case
    {
        float stored;
        float expect;
    };
    for (const Case& c : {Case{0.5f, 0.7353569f}, Case{1.0f, 1.0f}, Case{0.0f, 0.0f}})
    {
        source.SetIntensityMultiplier(c.stored);
        EXPECT_NEAR(ReadThroughTree(source, 1)->GetIntensityMultiplier(), c.expect, 5e-7f) << c.stored;
        EXPECT_FLOAT_EQ(ReadThroughTree(source, 2)->GetIntensityMultiplier(), c.stored) << c.stored;
    }
}

TEST_F(ReflectionProbeComponentTest, DamagedBytesAreRefusedOrRepaired)
{
    ReflectionProbe& source = AddProbe("Damaged");
    BinaryWrite writer(kProbeStoredFields);
    source.VirtualTransfer(writer);
    // The undamaged bytes are kept so that each damage starts from a fresh copy and does not add
    // to the one before.
    const std::vector<uint8_t> good(writer.GetData(), writer.GetData() + writer.GetSize());
    const StoredFormDamage damages[] = {
        kStoredFormEmpty,
        kStoredFormCutInHalf,
        kStoredFormLastByteGone,
        kStoredFormAllBytesFF,
        kStoredFormAllWordsNaN,
    };
    for (const StoredFormDamage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        ReflectionProbe* read = Make<ReflectionProbe>(false);
        BinaryRead reader(bytes.data(), bytes.size(), kProbeStoredFields);
        read->VirtualTransfer(reader);
        // Reading stores what the bytes say; this step brings it into range. An int32 of four 0xFF
        // bytes is -1 and such a float is NaN, so resolution, clips and intensity all depend on
        // it.
        read->CheckConsistency();
        // Only shortened input has to raise an error. Garbage of full length still reads to the
        // end, so for it the ranges below are the whole check.
        if (bytes.size() < good.size())
        {
            EXPECT_TRUE(reader.HasError()) << damage.what;
        }
        EXPECT_GE(read->GetResolution(), 2) << damage.what;
        EXPECT_GE(read->GetNearClip(), 0.01f) << damage.what;
        // The test is strict because equal clip distances would make a projection divide by zero.
        // NaN fails these comparisons too, so they also show that none is left.
        EXPECT_GT(read->GetFarClip(), read->GetNearClip()) << damage.what;
        EXPECT_GE(read->GetIntensityMultiplier(), 0.0f) << damage.what;
        EXPECT_GE(read->GetImportance(), 0) << damage.what;
        // Whatever the mode, asking for the texture must not crash.
        (void)read->GetTextureIDOrBlack();
    }
}
} // namespace
