// A camera rendering the scene around it into a cube on the OpenGL ES device: six boxes of
// different sizes, one along each axis around the scene's centre, where the camera stands. The
// six faces read back into a readable cube map, side by side, and the blurred mip chain of a
// cube render texture (rendered the same way, then convolved with the content's blur and copy
// shaders), each level of each face read back, each against its golden picture.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/Tests/OpenGLES/ForwardLoopSceneGLES.h"
#include "DataBuilder/Tests/OpenGLES/LitQuadSceneGLES.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/DirectDeviceGLES.h"
#include "Runtime/Testing/GoldenImage.h"
#include "Runtime/Testing/LinkedPassShaderGLES.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
constexpr int kCubeFaceSizeGLES = 32;
// A power of two, so the chain halves down to one pixel: 16, 8, 4, 2, 1. These five levels stacked
// take 31 rows, 2 * 16 - 1, the height of the second test's picture.
constexpr int kCubeChainSizeGLES = 16;

// Gives the camera a fixed screen size whatever the machine's display. SetUp puts it in the global
// slot, and TearDown must put the former manager back before this fixture member is destroyed.
class CameraCubemapScreenGLES : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 48; }
};

// A built-in shader of the content as a build makes it, drawn over whatever is there, found by
// its name.
Shader* MakeCubeContentShaderGLES(const char* file, const char* pass, const char* name, uint32_t channels)
{
    std::string text;
    // Null when the content has no such pass; SetUp checks for it before it registers the shader.
    if (!FindContentPassTextGLES(file, pass, {}, text))
        return nullptr;
    LinkedPassStateGLES state;
    state.zTest = 8;
    state.zWrite = 0;
    ShaderPass* linked = MakeLinkedPassGLES(name, text, kShaderProgramTypeGLES3, channels, state);
    return MakeLinkedPassShaderGLES(name, {linked}, LinkedPassShaderFinishGLES::kBuilt);
}

// Kept apart from the OpenGL ES back end's headers: their names clash with the textures'.
class CameraCubemapGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // A full copy, since GetGraphicsCaps() returns the process-wide object itself. It is taken
        // before the device is installed and written back after the device is gone.
        m_SavedCaps = GetGraphicsCaps();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        ASSERT_TRUE(FindContentPassTextGLES("Internal-Colored.shader", "COLORED", {}, m_ColoredText));
        m_Device = InstallDirectGfxDeviceGLES();
        ASSERT_NE(nullptr, m_Device) << m_Capture.Text();
        // The pool and the pass context may already exist from elsewhere in the process. The two
        // flags record which of them were made here, so that TearDown closes those and leaves the
        // others alone.
        m_OwnPool = !IsRenderBufferPoolOpen();
        if (m_OwnPool)
        {
            ASSERT_TRUE(InitializeRenderBufferManager());
        }
        m_OwnContext = GetGlobalShaderPassContextPtr() == nullptr;
        if (m_OwnContext)
        {
            ASSERT_TRUE(CreateGlobalShaderPassContext());
        }
        // The mapper has to be in place before the shaders are added and before the first blit
        // material is asked for, as that material is made from a shader found by name.
        m_Mapper.Install();
        const uint32_t flat = (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0);
        for (Shader* shader : {MakeCubeContentShaderGLES("BlitCopy.shader", "COPY", "Hidden/BlitCopy", flat),
                               MakeCubeContentShaderGLES("CubeBlur.shader", "BLUR", "Hidden/CubeBlur", flat),
                               MakeCubeContentShaderGLES("CubeCopy.shader", "COPY", "Hidden/CubeCopy", flat)})
        {
            ASSERT_NE(shader, nullptr) << m_Capture.Text();
            m_Shaders.push_back(shader);
            m_Mapper.Get()->AddShader(shader);
        }
        // A built shader declares its texture: the copy then binds its source as it.
        Material* copy = GetBlitMaterial(0);
        ASSERT_NE(copy, nullptr);
        // A null texture is enough: the property merely has to exist on the material, as the check
        // below confirms.
        copy->SetTexture(FastPropertyName::FromName("_MainTex"), nullptr);
        ASSERT_TRUE(copy->HasProperty(FastPropertyName::FromName("_MainTex")));

        ASSERT_TRUE(m_Scene.Create(m_ColoredText));
        m_Scene.cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
        // In the order +x, -x, +y, -y, +z, -z. Sizes grow by 0.2 from 0.9 to 1.9, so that two
        // faces swapped would show in the picture.
        const Vector3f axes[6] = {{2.5f, 0, 0}, {-2.5f, 0, 0}, {0, 2.5f, 0}, {0, -2.5f, 0}, {0, 0, 2.5f}, {0, 0, -2.5f}};
        for (int i = 0; i < 6; ++i)
            m_Scene.AddBox(axes[i], 0.9f + 0.2f * float(i));
        // Has to follow the last AddBox, so that the renderer scene holds the boxes where they
        // were placed when the camera draws.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        Camera& camera = *m_Scene.camera;
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.15f, 0.3f, 1.0f));
        // HDR and multisampling are off so that neither alters the pixels compared with the golden
        // pictures.
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        camera.SetFar(20.0f);
    }
    void TearDown() override
    {
        // Runs even when an assertion stopped SetUp halfway, hence the null checks and flags
        // below. Users go before what they use: the scene, the materials, the test's textures,
        // then the shaders, all while the device still exists.
        m_Scene.Release();
        // The process-wide materials made from the test's shaders go with them.
        for (Material* material : {GetCubemapFilteringMaterial(kCubemapBlurMaterial),
                                   GetCubemapFilteringMaterial(kCubemapCopyMaterial), GetBlitMaterial(0)})
            if (material != nullptr)
                DestroySingleObject(material);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        m_Mapper.Remove();
        // The pool gives up its buffers while the device is there to release them; the pool
        // itself, if made here, is closed after the device.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        if (m_OwnContext)
            DeleteGlobalShaderPassContext();
        DestroyGfxDevice();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        SetGfxThreadingMode(0);
        SetScreenManager(m_SavedScreen);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The active target's lower left size x size pixels, top row first, into the picture at (x, y).
    void ReadActiveInto(int size, int x, int y)
    {
        // ReadPixels takes from the active render target, so the caller must have set the face and
        // level first. The pixels come back bottom row first, the order CopyInto expects.
        Texture2D* read = CreateObjectFromCode<Texture2D>(kMemTexture);
        ASSERT_TRUE(read->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 1));
        ASSERT_TRUE(read->ReadPixels(0, 0, 0, size, size, 0, 0, 0));
        std::vector<ColorRGBA32> pixels(size_t(size * size));
        ASSERT_TRUE(read->GetPixels32Rect(0, 0, size, size, 0, pixels.data(), 0));
        DestroySingleObject(read);
        CopyInto(pixels, size, x, y);
    }
    // Rows of `pixels` bottom row first.
    void CopyInto(const std::vector<ColorRGBA32>& pixels, int size, int x, int y)
    {
        // The picture must have been started large enough for the square at (x, y); nothing here
        // checks it.
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
            {
                // Turns the rows over: for size 32, picture row 0 reads from index 31 * 32 = 992,
                // the start of the topmost source row.
                const ColorRGBA32& c = pixels[size_t((size - 1 - row) * size + column)];
                // Four bytes a pixel in a picture m_PictureWidth wide. Face 1 of the six-face
                // picture has x = 32, so its first pixel starts at byte 128.
                uint8_t* out = &m_Picture[(size_t(y + row) * m_PictureWidth + size_t(x + column)) * 4];
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                out[3] = c.a;
            }
    }
    void StartPicture(int width, int height)
    {
        m_PictureWidth = width;
        m_PictureHeight = height;
        // Clears the whole picture to zero, so that places no face covers have the same bytes in
        // each run.
        m_Picture.assign(size_t(width * height * 4), 0);
    }

    // Declared first, so it is built before the other members and outlives them; its text is added
    // to failure messages.
    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    CameraCubemapScreenGLES m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    std::string m_ColoredText;
    GfxDevice* m_Device = nullptr;
    bool m_OwnPool = false;
    bool m_OwnContext = false;
    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
    std::vector<Shader*> m_Shaders;
    // Objects the tests made and TearDown destroys. The tests add them right after creation, so
    // that a later failed assertion doesn't leave them behind.
    std::vector<Object*> m_Made;
    ForwardLoopSceneGLES m_Scene;
    std::vector<uint8_t> m_Picture;
    int m_PictureWidth = 0;
    int m_PictureHeight = 0;
};

TEST_F(CameraCubemapGLESTest, SixFacesReadBackIntoACubeMapMatchTheGoldenPicture)
{
    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
    m_Made.push_back(cube);
    ASSERT_TRUE(cube->InitTexture(kCubeFaceSizeGLES, kCubeFaceSizeGLES, kFormatRGBA8_UNorm, 0, 1));
    m_Device->BeginFrame();
    // 63 sets the six lowest bits, one for each of the faces 0 to 5 read below. The cube map keeps
    // readable pixels, so the loop can fetch them after the frame has ended.
    ASSERT_TRUE(m_Scene.camera->RenderToCubemap(cube, 63)) << m_Capture.Text();
    m_Device->EndFrame();
    m_Device->FinishRendering();

    StartPicture(6 * kCubeFaceSizeGLES, kCubeFaceSizeGLES);
    std::vector<ColorRGBA32> face(size_t(kCubeFaceSizeGLES * kCubeFaceSizeGLES));
    for (int f = 0; f < 6; ++f)
    {
        ASSERT_TRUE(cube->GetPixels32Rect(0, 0, kCubeFaceSizeGLES, kCubeFaceSizeGLES, 0, face.data(), f));
        CopyInto(face, kCubeFaceSizeGLES, f * kCubeFaceSizeGLES, 0);
    }
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/CameraCubemapSixFaces.png",
                                   m_Picture.data(), uint32_t(m_PictureWidth), uint32_t(m_PictureHeight), 2));
    // A logged message that mentions GLSL fails the test even when the picture matches.
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}

TEST_F(CameraCubemapGLESTest, TheConvolvedMipChainMatchesTheGoldenPicture)
{
    RenderTexture* chains[2];
    // Taken by reference to the pointer, so that the assignment fills the array. Both cubes get
    // the same size and format, as the convolution works with the pair.
    for (RenderTexture*& chain : chains)
    {
        chain = CreateObjectFromCode<RenderTexture>();
        m_Made.push_back(chain);
        chain->SetWidth(kCubeChainSizeGLES);
        chain->SetHeight(kCubeChainSizeGLES);
        chain->SetDimension(kTexDimCube);
        chain->SetColorFormat(kFormatRGBA8_UNorm);
        chain->SetDepthFormat(kDepthFormatNone);
        chain->SetMipMap(true);
        // The levels are allocated but not generated from the level above: the convolution is to
        // write them.
        chain->SetAutoGenerateMips(false);
        ASSERT_TRUE(chain->Create());
    }
    RenderTexture* cube = chains[0];
    m_Device->BeginFrame();
    ASSERT_TRUE(m_Scene.camera->RenderToCubemap(cube, 63)) << m_Capture.Text();
    // The blurred chain has to end up in `cube`, the one read back below; chains[1] is the second
    // cube it needs on the way. A wrong result here doesn't end the test, so the picture is still
    // compared.
    EXPECT_EQ(ConvolveCubemap(cube, chains[1], 0, 63, 1, -1, true), 1) << "the whole chain in one go";

    // Each level of each face: faces side by side, levels 0 to 4 from the top.
    StartPicture(6 * kCubeChainSizeGLES, 2 * kCubeChainSizeGLES - 1);
    int y = 0;
    // Stops once the shift gives 0: 16 >> 4 = 1 is the last level. The levels start at rows 0, 16,
    // 24, 28 and 30.
    for (int mip = 0; (kCubeChainSizeGLES >> mip) >= 1; ++mip)
    {
        const int size = kCubeChainSizeGLES >> mip;
        for (int f = 0; f < 6; ++f)
        {
            // These pixels are on the device alone, so each face and level is made the active
            // target and read before the frame ends.
            RenderTexture::SetActive(cube, mip, f, 0);
            // Columns stay 16 apart at every level, so smaller faces leave cleared gaps to their
            // right.
            ReadActiveInto(size, f * kCubeChainSizeGLES, y);
        }
        y += size;
    }
    // Lets go of the cube as the active target before the frame ends and TearDown destroys it.
    RenderTexture::SetActive(nullptr);
    m_Device->EndFrame();
    m_Device->FinishRendering();
    EXPECT_TRUE(MatchesGoldenImage(std::string(TEVRA_GLES_GOLDEN_FOLDER) + "/CameraCubemapConvolvedMips.png",
                                   m_Picture.data(), uint32_t(m_PictureWidth), uint32_t(m_PictureHeight), 3));
    EXPECT_FALSE(m_Capture.Contains("GLSL")) << m_Capture.Text();
}
} // namespace
