// The albedo renderer on the OpenGL ES device (llvmpipe): a red quad drawn by the content's
// "Standard" meta pass at its lightmap scale-offset, read back, dilated and halved, matches a
// small golden picture; through the GI runtime the same renderer gives its pending system real
// albedo (the device reads back at once: the CPU path). The GI debug view's chart overlay draws
// the same quad at its dynamic lightmap place.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "DataBuilder/Tests/Lighting/SingleRendererSystemGI.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/GI/GIDebugDrawing.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"
// The macro is set only around the next include, which must come between the define and the undef
// to see this folder.
#define TEVRA_SHADERS_FOLDER TEVRA_LIGHTING_SHADERS_FOLDER
#include "DataBuilder/Tests/OpenGLES/ContentShadersGLES.h"
#undef TEVRA_SHADERS_FOLDER

namespace
{
// Side of the result in texels. The tests render at twice this, 16 by 16, and halving brings it to
// 8 by 8.
constexpr int32_t kAlbedoQuadOutput = 8;

// A quad whose dynamic lightmap UVs (the third set) cover 0..1; the other sets are unused.
Mesh* MakeAlbedoQuadMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    mesh->SetName("Albedo Quad");
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // Listed in the same corner order as the positions, so the lower left corner (-1, -1) has UV
    // (0, 0) and the upper right (1, 1) has UV (1, 1).
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    mesh->SetVertices(positions, 4);
    for (int set = 0; set < 3; ++set)
        mesh->SetUV(set, uvs, 2, 4);
    mesh->SetSubMeshCount(1, false);
    // Two triangles sharing the diagonal from corner 0 to corner 2, both wound the same way, so
    // they face the same side.
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_TRUE(mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles, 0, 0));
    return mesh;
}

// Brings up a real device, loads the content's shaders and builds one object with a red material.
// The device comes first because shaders and textures need it, and TearDown goes the other way
// round.
class AlbedoRendererGLESTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        // Copied before the device is installed, so that TearDown can put the earlier values back
        // for tests that run later in the process.
        m_SavedCaps = GetGraphicsCaps();
        m_Device = InstallDirectGfxDeviceGLES();
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
        // A context may already exist. Only one made here is deleted in TearDown; the flag also
        // stays false if SetUp stops at the device check above.
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        std::string error;
        // The order of the names fixes the indices used later: m_Shaders[0] makes the material and
        // m_Shaders[2] is the chart overlay's shader.
        ASSERT_TRUE(LoadContentShadersGLES({"Standard.shader", "Unlit.shader", "GIDebug-UV1sAsPositions.shader"}, m_Shaders, error)) << error;

        m_Red = CreateObjectFromCode<Texture2D>(kMemTexture);
        ASSERT_TRUE(m_Red->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, -1));
        const uint8_t red[4] = {255, 0, 0, 255};
        // One RGBA32 texel is four bytes, so this fills the whole 1 by 1 texture. It has to happen
        // before UpdateImageData, which passes the pixels on.
        memcpy(m_Red->GetWritableTextureData()->GetData(), red, 4);
        m_Red->UpdateImageData();
        m_Material = Material::CreateMaterial(m_Shaders[0], 0);
        ASSERT_NE(nullptr, m_Material);
        m_Material->SetTexture(FastPropertyName::FromName("_MainTex"), m_Red);

        m_Mesh = MakeAlbedoQuadMesh();
        m_Object = CreateGameObject("Red Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        ASSERT_NE(nullptr, m_Object);
        m_Object->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();
        m_Renderer->SetMaterial(m_Material);
    }
    // Google Test calls this even when an ASSERT ended SetUp early, hence the null checks. The
    // object goes before the mesh and material it uses, and everything that may hold device
    // resources goes before the device.
    void TearDown() override
    {
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object);
        for (Object* object : std::vector<Object*>{m_Mesh, m_Material, m_Red})
            if (object != nullptr)
                DestroySingleObject(object);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        // The pool's free render textures are released while the device still exists.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        if (m_Device != nullptr)
        {
            m_Device->FinishRendering();
            DestroyGfxDevice();
        }
        GetGraphicsCaps() = m_SavedCaps;
        TemporaryFolderTest::TearDown();
    }

    // The renderer placed in the middle of the lower half of the chart space.
    AlbedoRendererRecord QuadRecord() const
    {
        AlbedoRendererRecord record;
        record.instanceID = m_Renderer->GetInstanceID();
        // The first two numbers are the scale and the last two the offset. UVs 0..1 become
        // 0.25..0.75 across and 0..0.5 up, which in the 8 by 8 result is columns 2 to 5 and rows 0
        // to 3.
        record.lightmapST = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
        return record;
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_Device = nullptr;
    bool m_OwnContext = false;
    // Kept in the order the names were given to the loader; the tests pick shaders by index.
    std::vector<Shader*> m_Shaders;
    Texture2D* m_Red = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
    GameObject* m_Object = nullptr;
    // A component of m_Object that goes away with it, so TearDown does not destroy it separately.
    MeshRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(AlbedoRendererGLESTest, ARedQuadReadsBackAsRedTexelsAtItsLightmapPlace)
{
    // Sized for the halved picture, not the rendered one. The filler is not zero, so the empty
    // texel checked below must really have been written.
    std::vector<uint8_t> texels(kAlbedoQuadOutput * kAlbedoQuadOutput * 4, 0xCD);
    ASSERT_TRUE(ExtractAlbedo(kAlbedoQuadOutput * 2, kAlbedoQuadOutput * 2, {QuadRecord()}, texels.data(), 1, 1,
                              kAlbedoRenderAlbedoInEmission, true, nullptr))
        << m_Capture.Text();
    // Inside the quad: red at the meta pass's maximum, opaque; far outside: empty.
    const uint8_t* inside = texels.data() + (1 * kAlbedoQuadOutput + 4) * 4;
    // The texel is at row 1, column 4, within the quad's columns 2 to 5 and rows 0 to 3.
    EXPECT_GE(inside[0], 240);
    EXPECT_EQ(0, inside[1]);
    EXPECT_EQ(0, inside[2]);
    EXPECT_EQ(255, inside[3]);
    // Row 7, column 0 is four rows above the quad and two columns to its left, so dilation must
    // not have reached it.
    const uint8_t* outside = texels.data() + (7 * kAlbedoQuadOutput + 0) * 4;
    EXPECT_EQ(0, outside[3]);
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_LIGHTING_GOLDEN_FOLDER) + "/AlbedoRedQuad.png", texels.data(),
                                   kAlbedoQuadOutput, kAlbedoQuadOutput, 2));
    EXPECT_FALSE(m_Capture.Contains("GI:")) << m_Capture.Text();
}

TEST_F(AlbedoRendererGLESTest, APendingSystemLeavesWithTheAlbedoOfItsRenderer)
{
    // The rest of the test relies on this: with an immediate readback, one call to
    // ProcessPendingSystems can finish the system.
    ASSERT_FALSE(GetGraphicsCaps().hasGIGPUAlbedo) << "the device reads back at once";
    GIDataSystemDescription system = MakeGIDataSystem(90);
    std::string error;
    // The files go into the folder that LoadSceneGIDataForHandle is given below.
    ASSERT_TRUE(WriteGISystemFiles(m_Root, system, error)) << error;
    GIDataAtlasDescription atlas;
    atlas.atlasHash = Hash128(0xA1BED0, 9);
    TestManagerSlot<LightmapSettings> settings{ManagerContext::kLightmapSettings};
    // A reference into the installed settings object, so the slot has to outlive every use of it.
    EnlightenSceneMapping& mapping = settings.Install().GetEnlightenSceneMapping();
    BuildGISceneMapping({system}, {atlas}, {}, mapping);
    // The system is the quad, filling its whole chart space.
    MapSingleRendererToFirstSystemGI(mapping, m_Renderer->GetInstanceID());

    EnlightenRuntimeManager manager;
    // Loading comes before the sync under the same handle. After both, the system is pending: it
    // waits for its albedo.
    manager.LoadSceneGIDataForHandle(3, m_Root.c_str(), mapping);
    manager.SyncWithSceneMappingForHandle(3, mapping);
    ASSERT_EQ(1, manager.GetPendingSystemCount());
    EXPECT_TRUE(manager.ProcessPendingSystems(1000)) << m_Capture.Text();
    EXPECT_EQ(0, manager.GetPendingSystemCount());
    // Leaving the pending list puts the system in the albedo queue, where it stays until
    // ApplyAlbedo is called for it.
    ASSERT_EQ(1u, manager.GetAlbedoQueue().size()) << m_Capture.Text();

    RadiosityData* data = manager.GetRegistry().GetRadiosityData(system.systemHash);
    ASSERT_NE(nullptr, data);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetOutputTextureSize(*data, width, height));
    // The first and last texels are opposite corners. The quad fills the system's chart space, so
    // both must be red, unlike in the test above where it covers only a part.
    for (int32_t texel : {0, width * height - 1})
    {
        const uint8_t* albedo = data->albedoTextureData + texel * 4;
        EXPECT_GE(albedo[0], 240) << texel;
        EXPECT_EQ(0, albedo[1]) << texel;
        EXPECT_EQ(255, albedo[3]) << texel;
    }
    // Real-time GI is not active here (the rendering-features query has no script to ask): no
    // emission is rendered and the emissive texels are zero.
    ASSERT_FALSE(manager.IsRealtimeGIActive());
    // Emissive texels take 8 bytes each, twice the 4 of an albedo texel.
    EXPECT_EQ(std::vector<uint8_t>(size_t(width * height) * 8, 0),
              std::vector<uint8_t>(data->emissiveTextureData, data->emissiveTextureData + size_t(width * height) * 8));
    float average[3] = {0, 0, 0};
    // Asks the kit's own buffer and not the texture bytes, so it also proves that the texels were
    // carried over into it.
    Enlighten::GetAverageAlbedo(data->albedoBuffer, average);
    EXPECT_GT(average[0], 0.9f) << "the kit's buffer holds the rendered albedo";
    EXPECT_LT(average[1], 0.01f);
    // The kit's GUID is the key here, while the registry lookup above goes by the system hash.
    EXPECT_TRUE(manager.ApplyAlbedo(system.kitGuid));
    // Syncs with an empty mapping while the manager, the settings and the device are all still
    // alive. It comes after the last read of data, which points at memory the test does not own.
    manager.SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
}

TEST_F(AlbedoRendererGLESTest, TheChartOverlayDrawsTheQuadAtItsDynamicLightmapPlace)
{
    TestManagerSlot<ScriptMapper> mapper{ManagerContext::kScriptMapper};
    // The overlay is given no shader by the test, so its shader must be in the mapper before
    // DrawUVCharts runs.
    mapper.Install().AddShader(m_Shaders[2]);
    // Scale 0.5 and offset 0.25 on both axes put the quad at 0.25..0.75, which is texels 4 to 11
    // of 16.
    m_Renderer->SetLightmapTilingOffsetDynamic(Vector4f(0.5f, 0.5f, 0.25f, 0.25f));
    constexpr int32_t kChartsSize = 16;
    RenderTexture* target =
        GetRenderBufferManagerPtr()->GetTempBuffer(kChartsSize, kChartsSize, 0, kFormatRGBA8_UNorm, 0, 1, 0);
    ASSERT_NE(nullptr, target);
    std::vector<uint8_t> pixels(kChartsSize * kChartsSize * 4, 0);
    m_Device->BeginFrame();
    RenderTexture::SetActive(target);
    const ColorRGBAf black(0, 0, 0, 1);
    m_Device->Clear(kGfxClearAll, &black, 1.0f, 0);
    Matrix4x4f ortho;
    // A 0..1 view with identity matrices makes a lightmap UV a position on the target: 0.25 lands
    // on texel 4 of 16.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    m_Device->SetProjectionMatrix(ortho);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    DrawUVCharts(kGISystemTextureInputWorkspace, m_Renderer, true);
    // Wraps the pixels vector without owning it, with 64 bytes to a row, so the readback fills the
    // vector directly. The read has to happen while the target is still active and before it is
    // released.
    ImageReference image(kChartsSize, kChartsSize, kChartsSize * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(m_Device->ReadbackImage(0, 0, kChartsSize, kChartsSize, image));
    m_Device->EndFrame();
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManagerPtr()->ReleaseTempBuffer(target);

    // The highlighted chart colour (250, 250, 0) at 95/255 over black inside; black outside.
    const uint8_t* inside = pixels.data() + (8 * kChartsSize + 8) * 4;
    // Texel (8, 8) lies within 4 to 11. Blended over black, 250 * 95 / 255 is about 93.1; the
    // tolerance of 2 covers rounding in the blend.
    EXPECT_NEAR(93, inside[0], 2);
    EXPECT_NEAR(93, inside[1], 2);
    EXPECT_EQ(0, inside[2]);
    // The red byte of texel (0, 0), which is outside the quad and must keep the clear colour.
    EXPECT_EQ(0, pixels[0]);
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_LIGHTING_GOLDEN_FOLDER) + "/GIChartsQuad.png", pixels.data(),
                                   kChartsSize, kChartsSize, 2));
}
