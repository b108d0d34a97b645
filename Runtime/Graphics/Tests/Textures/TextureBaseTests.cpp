// The texture base: device IDs and the registry, names reaching the device, the sampler record
// each texture's settings turn into on the device, the global anisotropy and mip-limit state and
// the quality level that sets them, reloads, reference counts and the stored part.
#include <gtest/gtest.h>
#include <set>
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/LogCapture.h"

// The test class stores just what its base stores, so nothing a test sets on a member of its own
// becomes part of the serialized form.
template <class TransferFunction>
void SizedTestTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(SizedTestTexture, 960920, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SizedTestTexture)

namespace
{
// Anisotropic mode and master limit are static state shared by all textures. Each test may count
// on mode 1 and limit 0 at its start because the teardown puts them back, whatever the test before
// it set.
class TextureBase : public TextureDeviceTest
{
protected:
    void TearDown() override
    {
        TextureDeviceTest::TearDown();
        // The second argument makes the mode apply even if it is 1 already. For the master limit
        // below, false means that no reload is asked for.
        Texture::SetAnisotropicMode(1, true);
        Texture::SetMasterTextureLimit(0, false);
    }

    // The sampler record the device received last for the texture.
    GfxTextureSamplerSettings LastSampler(const Texture& texture)
    {
        // The device appends a record on each apply, so the search runs from the end and the
        // newest match wins. The test comes before the decrement: with three records the body sees
        // 2, 1, 0, and with none it is skipped without the unsigned index wrapping round.
        for (size_t i = Device().samplers.size(); i-- > 0;)
            if (Device().samplers[i].id == texture.GetTextureID())
                return Device().samplers[i].settings;
        // This failure doesn't stop the test. The caller goes on with a default record, so further
        // mismatches after this message are only its consequence.
        ADD_FAILURE() << "no sampler record for texture " << texture.GetTextureID();
        return GfxTextureSamplerSettings();
    }
};
} // namespace

TEST_F(TextureBase, EachTextureTakesItsOwnIdAndAClearedIdNoLongerResolves)
{
    SizedTestTexture* first = MakeTexture();
    SizedTestTexture* second = MakeTexture();
    const TextureID id = first->GetTextureID();
    EXPECT_GE(id, 11u);
    EXPECT_NE(id, second->GetTextureID());
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id)) << "entered only once its data reached the device";
    // Both textures are registered by hand, since creating them doesn't do it. With the lookup
    // proven to work here, the null result further down can only come from the destruction.
    first->RegisterTextureID();
    second->RegisterTextureID();
    EXPECT_EQ(first, Texture::FindTextureByID(id));

    // A context may exist already and be shared with other code, so the flag makes sure that the
    // test deletes it only if it created it.
    bool madeContext = false;
    if (GetGlobalShaderPassContextPtr() == nullptr)
        madeContext = CreateGlobalShaderPassContext();
    ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    const int32_t name = FastPropertyName::FromName("_TextureBaseTestsTex").index;
    const int32_t other = FastPropertyName::FromName("_TextureBaseTestsOther").index;
    // The sheet holds plain IDs, not pointers. Two properties are set so that the checks can tell
    // clearing the destroyed texture's ID from clearing everything.
    globals.SetTextureByID(name, id, 2, 0);
    globals.SetTextureByID(other, second->GetTextureID(), 2, 0);

    // Destruction has to take the ID out of two places: the registry and the global property
    // sheet. The property itself stays findable and its ID becomes 0, while the second texture
    // keeps its entries in both.
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Texture::FindTextureByID(id));
    EXPECT_EQ(second, Texture::FindTextureByID(second->GetTextureID()));
    EXPECT_EQ(0u, globals.GetTextureAt(globals.FindPropertyIndex(name, kShaderPropTexture))->textureID);
    EXPECT_EQ(second->GetTextureID(),
              globals.GetTextureAt(globals.FindPropertyIndex(other, kShaderPropTexture))->textureID);
    // The checks above are EXPECTs, which don't return early, so a failed one still leads here.
    // The globals reference is not to be used after this.
    if (madeContext)
        DeleteGlobalShaderPassContext();
}

TEST_F(TextureBase, OnlyAChangedNameReachesTheDevice)
{
    SizedTestTexture* texture = MakeTexture();
    texture->SetName("Grass");
    // A count of exactly 1 also shows that creating the texture sent no name. The repeated "Grass"
    // leaves it at 1, and "Rock" raises it to 2.
    EXPECT_EQ(1u, Device().CountCalls("SetTextureName"));
    texture->SetName("Grass");
    EXPECT_EQ(1u, Device().CountCalls("SetTextureName"));
    EXPECT_STREQ("Grass", texture->GetName());
    texture->SetName("Rock");
    EXPECT_EQ(2u, Device().CountCalls("SetTextureName"));
    EXPECT_STREQ("Rock", texture->GetName());
}

TEST_F(TextureBase, SettingsReachTheDeviceAsTheDeviceCanSampleThem)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The rows fill this struct by position, so a field added or moved here means changing every
    // row. Wrap values are 0 repeat, 1 clamp, 2 mirror and 3 mirror once.
    struct Case
    {
        const char* what;
        int width, height, dimension, mips;
        int npotSupport;
        bool mirrorOnce;
        int filter, aniso, anisoMode, wrapU, wrapV, wrapW;
        // What the device receives.
        int expectedFilter, expectedAniso, expectedU, expectedV, expectedW;
        // At most one warning is expected per apply, even if several axes fall back.
        bool warns;
    };
    // Most rows differ from a neighbour in one input, which pins down the condition. With
    // restricted support, 100x64 in 2D turns wraps 0, 2, 3 into 1, 1, 1, but the same size with
    // dimension 3 or a 128x64 texture keeps its wraps. Without mirror once, U and W go from 3 to 2
    // while V stays 1.
    const Case cases[] = {
        {"trilinear without mips", 64, 64, 2, 1, 2, true, 2, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, false},
        {"trilinear with mips", 64, 64, 2, 7, 2, true, 2, 1, 1, 0, 0, 0, 2, 1, 0, 0, 0, false},
        {"anisotropy off in mode 0", 64, 64, 2, 7, 2, true, 1, 16, 0, 0, 0, 0, 1, 1, 0, 0, 0, false},
        {"anisotropy forced to 9 in mode 2", 64, 64, 2, 7, 2, true, 1, 4, 2, 0, 0, 0, 1, 9, 0, 0, 0, false},
        {"anisotropy as asked in mode 1", 64, 64, 2, 7, 2, true, 1, 4, 1, 0, 0, 0, 1, 4, 0, 0, 0, false},
        {"anisotropy 0 means none", 64, 64, 2, 7, 2, true, 1, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0, false},
        {"point filtering has none", 64, 64, 2, 7, 2, true, 0, 8, 1, 0, 0, 0, 0, 1, 0, 0, 0, false},
        {"mirror once kept where supported", 64, 64, 2, 1, 2, true, 1, 1, 1, 3, 0, 3, 1, 1, 3, 0, 3, false},
        {"mirror once as mirror elsewhere", 64, 64, 2, 1, 2, false, 1, 1, 1, 3, 1, 3, 1, 1, 2, 1, 2, true},
        {"wraps out of range clamped", 64, 64, 2, 1, 2, true, 1, 1, 1, 7, -2, 0, 1, 1, 3, 0, 0, false},
        {"restricted device clamps NPOT 2D", 100, 64, 2, 1, 1, true, 1, 1, 1, 0, 2, 3, 1, 1, 1, 1, 1, false},
        {"restricted device leaves NPOT 3D", 100, 64, 3, 1, 1, true, 1, 1, 1, 0, 2, 0, 1, 1, 0, 2, 0, false},
        {"restricted device leaves POT 2D", 128, 64, 2, 1, 1, true, 1, 1, 1, 0, 2, 0, 1, 1, 0, 2, 0, false},
        {"full support leaves NPOT 2D", 100, 64, 2, 1, 2, true, 1, 1, 1, 0, 2, 0, 1, 1, 0, 2, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        caps.npotSupport = c.npotSupport;
        caps.hasMirrorOnceWrap = c.mirrorOnce;
        {
            // The earlier cases' textures apply again, with their own warnings.
            LogCapture earlier;
            // With false, textures are applied again only if this case's mode differs from the one
            // before. The mode is set before the new texture exists, so that texture gets it
            // through its own apply below.
            Texture::SetAnisotropicMode(c.anisoMode, false);
        }
        SizedTestTexture* texture = MakeTexture(c.width, c.height, c.mips);
        texture->dimension = c.dimension;
        // Writing the settings directly skips the setters and sends nothing to the device. That is
        // how values such as 7 or -2 get as far as ApplySettings.
        TextureSettings& settings = texture->GetSettingsForWrite();
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        settings.m_WrapU = c.wrapU;
        settings.m_WrapV = c.wrapV;
        settings.m_WrapW = c.wrapW;
        settings.m_MipBias = -0.25f;
        // Capturing starts only now, so the text holds what this one apply logs.
        LogCapture capture;
        texture->ApplySettings();
        const GfxTextureSamplerSettings sampler = LastSampler(*texture);
        EXPECT_EQ(c.expectedFilter, sampler.filterMode);
        EXPECT_EQ(c.expectedAniso, sampler.anisoLevel);
        EXPECT_EQ(c.expectedU, sampler.wrapU);
        EXPECT_EQ(c.expectedV, sampler.wrapV);
        EXPECT_EQ(c.expectedW, sampler.wrapW);
        EXPECT_EQ(c.dimension, sampler.dimension);
        EXPECT_EQ(c.mips > 1 ? 1 : 0, sampler.hasMips);
        // Exact comparison works because -0.25 has an exact float representation and is passed on
        // unchanged.
        EXPECT_EQ(-0.25f, sampler.mipBias);
        EXPECT_EQ(2, sampler.shadowSamplingMode);
        const std::string text = capture.Text();
        size_t warnings = 0;
        // Occurrences are counted, not just looked for, because the mirror once row falls back on
        // both U and W and must still warn once. Searching on from one past the last hit finds
        // each occurrence once.
        for (size_t at = text.find("Using mirror once texture wrap mode"); at != std::string::npos;
             at = text.find("Using mirror once texture wrap mode", at + 1))
            ++warnings;
        EXPECT_EQ(c.warns ? 1u : 0u, warnings) << text;
        // The stored settings stay as they were asked for.
        EXPECT_EQ(c.filter, texture->GetSettings().m_FilterMode);
        // The device values are worked out without touching the stored ones: a stored 7 stays 7
        // although the device got 3. Bringing stored values into range is left to
        // CheckConsistency.
        EXPECT_EQ(c.wrapU, texture->GetSettings().m_WrapU);
    }
}

TEST_F(TextureBase, SettersApplyOnlyWhatChanges)
{
    SizedTestTexture* texture = MakeTexture(64, 64, 7);
    // The count is taken after creation, so records sent while the texture was made don't matter.
    const size_t before = Device().samplers.size();
    texture->SetFilterMode(kTexFilterBilinear); // the default
    texture->SetAnisoLevel(1);
    texture->SetWrapMode(kTexWrapRepeat);
    EXPECT_EQ(before, Device().samplers.size());
    texture->SetWrapMode(kTexWrapClamp);
    // One call changes all three axes but sends a single record. This is an ASSERT because the
    // checks below would otherwise read an older record.
    ASSERT_EQ(before + 1, Device().samplers.size());
    EXPECT_EQ(1, LastSampler(*texture).wrapU);
    EXPECT_EQ(1, LastSampler(*texture).wrapV);
    EXPECT_EQ(1, LastSampler(*texture).wrapW);
    texture->SetWrapModeV(kTexWrapMirror);
    EXPECT_EQ(2, LastSampler(*texture).wrapV);
    texture->SetFilterMode(kTexFilterTrilinear);
    EXPECT_EQ(2, LastSampler(*texture).filterMode);
    texture->SetLightmapFormat(2);
    EXPECT_EQ(2, texture->GetLightmapFormat());
    // The four records are the clamp on all axes, the mirror on V, the trilinear filter and the
    // lightmap format, which also applies the settings when it changes.
    EXPECT_EQ(before + 4, Device().samplers.size());
}

TEST_F(TextureBase, AnisotropyLimitsOutOfRangeAreReported)
{
    // The limits are global, so they are saved here and put back at the end for the tests that
    // follow.
    const AnisoLimits saved = GetAnisoLimits();
    {
        // Each half has its own capture, so that a message from one can't satisfy or spoil the
        // checks of the other. The values 0 and 17 lie just outside the range, with 1 and 16 as
        // the limits still accepted.
        LogCapture capture;
        SetAnisoLimits(0, 16);
        EXPECT_TRUE(capture.Contains("gUserMinAniso < 1"));
        EXPECT_FALSE(capture.Contains("gUserMaxAniso"));
    }
    {
        LogCapture capture;
        SetAnisoLimits(1, 17);
        EXPECT_TRUE(capture.Contains("gUserMaxAniso > 16"));
        EXPECT_FALSE(capture.Contains("gUserMinAniso"));
    }
    SetAnisoLimits(saved.minimum, saved.maximum);
}

TEST_F(TextureBase, AChangedAnisotropicModeAppliesEveryTexture)
{
    SizedTestTexture* first = MakeTexture(64, 64, 7);
    SizedTestTexture* second = MakeTexture(32, 32, 6);
    first->GetSettingsForWrite().m_Aniso = 16;
    second->GetSettingsForWrite().m_Aniso = 2;
    // The levels were written directly and the mode may be 1 already, so only the forcing argument
    // gets them to the device.
    Texture::SetAnisotropicMode(1, true);
    EXPECT_EQ(16, LastSampler(*first).anisoLevel);
    EXPECT_EQ(2, LastSampler(*second).anisoLevel);
    // Mode 2 raises low levels and leaves higher ones alone: 2 becomes 9, but 16 stays 16. Mode 0
    // further down brings even 16 to 1.
    Texture::SetAnisotropicMode(2, false);
    EXPECT_EQ(16, LastSampler(*first).anisoLevel);
    EXPECT_EQ(9, LastSampler(*second).anisoLevel);
    const size_t applied = Device().samplers.size();
    Texture::SetAnisotropicMode(2, false);
    EXPECT_EQ(applied, Device().samplers.size()) << "the same mode again applies nothing";
    Texture::SetAnisotropicMode(0, false);
    EXPECT_EQ(1, LastSampler(*first).anisoLevel);
}

TEST_F(TextureBase, TheMasterLimitReloadsTexturesWithMipsThatFollowIt)
{
    // The other three textures each differ from this one in a single respect: no mip chain,
    // ignoring the limit, or not being reloadable. Each of these alone must be enough to prevent
    // the reload.
    SizedTestTexture* mipped = MakeTexture(64, 64, 7);
    SizedTestTexture* single = MakeTexture(64, 64, 1);
    SizedTestTexture* ignoring = MakeTexture(64, 64, 7);
    ignoring->ignoreLimit = true;
    SizedTestTexture* fixed = MakeTexture(64, 64, 7);
    fixed->reloadable = false;

    Texture::SetMasterTextureLimit(1, false);
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    EXPECT_TRUE(mipped->steps.empty()) << "no reload asked";
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(2, Texture::GetMasterTextureLimit());
    // The order matters: the old data is unloaded before the upload under the new limit.
    EXPECT_EQ((std::vector<std::string>{"unload", "upload"}), mipped->steps);
    EXPECT_TRUE(single->steps.empty());
    EXPECT_TRUE(ignoring->steps.empty());
    EXPECT_TRUE(fixed->steps.empty());
    // Unlike the flag of SetAnisotropicMode, true here only allows a reload and doesn't force one.
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(2u, mipped->steps.size()) << "an unchanged limit reloads nothing";
}

TEST_F(TextureBase, TheQualityLevelSetsAnisotropyAndTheMasterLimit)
{
    // The level comes from the test alone, not from a preference an earlier test stored.
    const StoredQualityLevelQuery savedQuery = GetStoredQualityLevelQuery();
    // The query is taken away just while the object is created and put back straight after, so
    // that other code finds it unchanged.
    SetStoredQualityLevelQuery(nullptr);
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    SetStoredQualityLevelQuery(savedQuery);
    // The object isn't made through MakeTexture, so its ID is added to the fixture's list by hand.
    m_Made.push_back(quality->GetInstanceID());
    std::vector<QualitySettings::QualitySetting> levels(2);
    levels[0].anisotropicTextures = 0;
    levels[0].textureQuality = 1;
    levels[1].anisotropicTextures = 2;
    levels[1].textureQuality = 0;
    SizedTestTexture* texture = MakeTexture(64, 64, 7);
    texture->GetSettingsForWrite().m_Aniso = 4;

    // With no level given, level 0 takes effect. Its limit of 1 differs from the starting 0, which
    // causes the unload and upload, and its mode 0 turns the asked level of 4 into 1.
    quality->SetQualityLevels(levels);
    EXPECT_EQ(0, Texture::GetAnisotropicMode());
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    EXPECT_EQ(1, LastSampler(*texture).anisoLevel);
    EXPECT_EQ((std::vector<std::string>{"unload", "upload"}), texture->steps);
    // Level 1 switches to mode 2, which raises the same stored 4 to 9.
    quality->SetQualityLevels(levels, 1);
    EXPECT_EQ(2, Texture::GetAnisotropicMode());
    EXPECT_EQ(0, Texture::GetMasterTextureLimit());
    EXPECT_EQ(9, LastSampler(*texture).anisoLevel);
}

TEST_F(TextureBase, ReloadingAllTexturesDoesWhatIsAsked)
{
    SizedTestTexture* first = MakeTexture();
    SizedTestTexture* second = MakeTexture();
    // The arguments ask for an unload, for forcing it, and for an upload, in that order. The steps
    // add up over both calls, so the second texture's list shows both.
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_EQ((std::vector<std::string>{"unload forced"}), first->steps);
    Texture::ReloadAllTextures(false, false, true);
    EXPECT_EQ((std::vector<std::string>{"unload forced", "upload"}), second->steps);
}

TEST_F(TextureBase, OnlyTexturesWithoutPixelsThatCameFromAFileReloadFromDisk)
{
    SizedTestTexture* texture = MakeTexture();
    EXPECT_FALSE(Texture::ReloadFromDisk(*texture)) << "readable";
    // Taking away the first reason for refusal leaves the second: the texture has no file behind
    // it.
    texture->readable = false;
    EXPECT_FALSE(Texture::ReloadFromDisk(*texture)) << "made from code";
    EXPECT_FALSE(Texture::IsPersistentAndLoadable(*texture));
}

TEST_F(TextureBase, StreamedPixelsWithoutAnUploadAreReported)
{
    SizedTestTexture* texture = MakeTexture();
    {
        LogCapture capture;
        EXPECT_FALSE(texture->FinishAsyncUpload());
        EXPECT_EQ("", capture.Text()) << "pixels inside the object: nothing to finish";
    }
    EXPECT_FALSE(Texture::BeginAsyncUpload(*texture, 0, false));
    // A size and path now claim streamed pixels, but the test provides no such archive, so no
    // upload begins. This is the state in which finishing has to report an error instead of
    // quietly returning false.
    texture->GetStreamDataForWrite().size = 4096;
    texture->GetStreamDataForWrite().path = "archive:/texture.resS";
    EXPECT_FALSE(Texture::BeginAsyncUpload(*texture, 0, false));
    LogCapture capture;
    EXPECT_FALSE(texture->FinishAsyncUpload());
    EXPECT_TRUE(
        capture.Contains("No texture data available. Please mark the texture readable or don't instantiate it."));
    // The texture was never registered by hand, so the failed finish itself entered it. Its ID
    // resolves even without pixel data.
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
}

TEST_F(TextureBase, TheLastReleasedReferenceDestroysTheTexture)
{
    SizedTestTexture* texture = MakeTexture();
    // The ID is kept because the pointer is invalid once the texture is destroyed. Looking it up
    // is the only way to ask afterwards.
    const int32_t instanceID = texture->GetInstanceID();
    Texture::RetainTextureRef(*texture);
    Texture::RetainTextureRef(*texture);
    // Creation takes no reference itself, so two retains give 2. The first release leaves 1 and
    // the texture alive, and the second destroys it.
    EXPECT_EQ(2, texture->GetTextureRefCount());
    Texture::ReleaseTextureRef(*texture);
    EXPECT_EQ(texture, Object::IDToPointer(instanceID));
    Texture::ReleaseTextureRef(*texture);
    EXPECT_EQ(nullptr, Object::IDToPointer(instanceID));

    SizedTestTexture* unheld = MakeTexture();
    LogCapture capture;
    // Releasing at a count of zero is reported and must not destroy the texture, as no holder ever
    // gave it up.
    Texture::ReleaseTextureRef(*unheld);
    EXPECT_TRUE(capture.Contains("released more often than retained"));
    EXPECT_NE(nullptr, Object::IDToPointer(unheld->GetInstanceID()));
}

TEST_F(TextureBase, ConsistencyAndResetBringValuesBack)
{
    // Device support is switched on so that wrap mode 3 is a valid value here.
    GetGraphicsCaps().hasMirrorOnceWrap = true;
    SizedTestTexture* texture = MakeTexture();
    TextureSettings& settings = texture->GetSettingsForWrite();
    settings.m_FilterMode = 9;
    settings.m_WrapU = -1;
    settings.m_WrapV = 4;
    settings.m_WrapW = 3;
    // Values are clamped in place to the nearest end of their range: filter 9 becomes 2, wrap -1
    // becomes 0 and wrap 4 becomes 3, while 3 stays. The reference taken above sees the result
    // directly.
    texture->CheckConsistency();
    EXPECT_EQ(2, settings.m_FilterMode);
    EXPECT_EQ(0, settings.m_WrapU);
    EXPECT_EQ(3, settings.m_WrapV);
    EXPECT_EQ(3, settings.m_WrapW);
    texture->SetLightmapFormat(4);
    texture->SetStoredColorSpace(1);
    texture->Reset();
    EXPECT_EQ(0, texture->GetLightmapFormat());
    EXPECT_EQ(0, texture->GetStoredColorSpace());
}

TEST_F(TextureBase, TheSetPixels32RefusalNamesTheFormat)
{
    SizedTestTexture* texture = MakeTexture();
    LogCapture capture;
    // The format in the message comes from the argument, not from the texture. It appears both as
    // a readable name and as its number, 101.
    ReportSetPixels32FormatError(kFormatRGBA_DXT5_UNorm, *texture);
    EXPECT_TRUE(capture.Contains("SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on "
                                 "GraphicsFormat RGBA Compressed DXT5 UNorm (101)"));
}
