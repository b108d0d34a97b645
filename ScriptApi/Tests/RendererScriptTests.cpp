// Renderers and materials from script code: the renderer's own material instance, the enabled
// flag, visibility from the cameras that can see the renderer, material properties, and the
// line and trail renderers' members.
#include <gtest/gtest.h>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Checks renderers, materials, lines and trails by acting on the script side and reading the
// engine side, or the other way round. A screen of fixed size stands in for the real one, so that
// what a camera sees does not depend on the machine. Visibility is only known after a frame, so
// those tests place a camera and a cube, run RenderedFrame, and then ask the script renderer.
// Objects that belong to no game object are noted by id in m_Created, or destroyed by the test
// itself.
class SizedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

class RendererScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // The screen manager is a global pointer, and m_Screen dies with the fixture. The old
        // pointer is kept so that the tear-down can put it back before that happens.
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_SavedScreen);
        EngineObjectsTest::TearDown();
    }
    ::Material* MakeMaterial(const char* name)
    {
        ::Material* material = ::Material::CreateMaterial(nullptr, 0);
        material->SetName(name);
        // A material belongs to no game object, so destroying the scene's objects would not reach
        // it; its id is noted instead.
        m_Created.push_back(material->GetInstanceID());
        return material;
    }
    // A unit cube's renderer at the position, on the layer.
    ::MeshRenderer& CubeAt(const Vector3f& position, uint32_t layer = 0)
    {
        ::GameObject* gameObject = MakeGameObject("Cube");
        // The transform is used without a check, so MakeGameObject has to supply one.
        gameObject->QueryComponent<::Transform>()->SetPosition(position);
        gameObject->SetLayer(layer);
        auto* filter = static_cast<::MeshFilter*>(AddComponent(*gameObject, "MeshFilter"));
        ::Mesh* mesh = CreateObjectFromCode<::Mesh>(kMemMesh);
        m_Created.push_back(mesh->GetInstanceID());
        // Two opposite corners are enough to span the unit box. The mesh has no triangles, because
        // the tests need its bounds and not its picture.
        const Vector3f corners[] = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        mesh->SetVertices(corners, 2);
        // Derives the box from -0.5 to 0.5 on each axis from the two corners. Culling needs this
        // box to place the cube.
        mesh->RecalculateBounds();
        filter->SetSharedMesh(PPtr<::Mesh>(mesh));
        return *static_cast<::MeshRenderer*>(AddComponent(*gameObject, "MeshRenderer"));
    }
    // What a rendered frame leaves for the next one's scripts: the cameras' culling, then the
    // invisible notices at the frame's start.
    static void RenderedFrame()
    {
        // Both camera lists are run, the off-screen cameras and those of display 0, so a renderer
        // counts as seen whichever of them sees it.
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        NotifyRenderersInvisible();
    }
    ::Camera& CameraAt(const Vector3f& position)
    {
        ::GameObject* gameObject = MakeGameObject("Eye");
        // Only the position is set. With its rotation untouched the camera looks along +z, which
        // is why the visibility cases call z = 10 "in front" and z = -10 "behind".
        gameObject->QueryComponent<::Transform>()->SetPosition(position);
        return *static_cast<::Camera*>(AddComponent(*gameObject, "Camera"));
    }

    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};

TEST_F(RendererScriptTest, TheMaterialInstanceIsMadeOnceAndLeavesTheSharedOneAlone)
{
    ::MeshRenderer& renderer = CubeAt(Vector3f(0.0f, 0.0f, 0.0f));
    te::Renderer* script = Wrap<te::Renderer>(&renderer);
    // Without a material the renderer makes one.
    te::Material* made = te::Renderer::get_material(script);
    ASSERT_NE(made, nullptr);
    // The first call stores what it made, so asking again must give the same object and not
    // another new material.
    EXPECT_EQ(te::Renderer::get_material(script), made);

    ::Material* shared = MakeMaterial("Hull");
    shared->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    te::Renderer::set_material(script, Wrap<te::Material>(shared));
    // Setting a material puts the shared one itself into the slot. The instance is made only by
    // the get_material call that follows.
    EXPECT_EQ(renderer.GetMaterial(0), shared);
    te::Material* own = te::Renderer::get_material(script);
    // A collection between the two reads shows that the script object of the instance survives it
    // and that the renderer still answers with the same one.
    osk::Collect();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, Wrap<te::Material>(shared));
    EXPECT_EQ(te::Renderer::get_material(script), own);
    EXPECT_EQ(te::Material::get_color(own).g, 0.5f);
    // The instance takes its source's name plus a suffix, which tells the two apart when both
    // exist.
    EXPECT_EQ(osk::ToUtf8(te::Object::get_name(own)), "Hull (Instance)");

    // Changing the instance leaves the shared material as it was.
    te::Material::set_color(own, te::Color{1.0f, 0.0f, 0.0f, 1.0f});
    // The instance's red is now 1, so 0.25 here proves that the two hold separate values.
    EXPECT_EQ(shared->GetColor(FastPropertyName::FromName("_Color")).r, 0.25f);
    // The slot holds the instance by now, and MakeMaterial never saw it, so its id is noted here.
    m_Created.push_back(renderer.GetMaterial(0)->GetInstanceID());
    // The first material has left the slot, so it can only be reached through the script object
    // that was kept from the start.
    m_Created.push_back(reinterpret_cast<::Object*>(made->m_CachedPtr)->GetInstanceID());
}

TEST_F(RendererScriptTest, EnabledFlagAndADestroyedRenderer)
{
    ::MeshRenderer& renderer = CubeAt(Vector3f(0.0f, 0.0f, 0.0f));
    te::Renderer* script = Wrap<te::Renderer>(&renderer);
    EXPECT_TRUE(te::Renderer::get_enabled(script));
    te::Renderer::set_enabled(script, false);
    // Read from the engine object and then through the script getter, so a flag kept on one side
    // only would be noticed.
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_FALSE(te::Renderer::get_enabled(script));
    // Destroys the engine renderer only. The script object is still there, and using it must raise
    // an exception instead of touching freed memory.
    DestroyObjectHighLevel(&renderer);
    EXPECT_EQ(CatchScriptException([&] { te::Renderer::set_enabled(script, false); }).className,
              "System.NullReferenceException");
}

TEST_F(RendererScriptTest, VisibleWhileAnEnabledCameraThatRendersItsLayerLooksAtIt)
{
    struct Case
    {
        const char* what;
        Vector3f cube;
        uint32_t layer;
        bool cameraEnabled;
        uint32_t cullingMask;
        bool rendererEnabled;
        bool visible;
    };
    // Each refusing case breaks one condition of the first. The edge case has its cube from x =
    // 6.7 to 7.7, and whether the view reaches it depends on the 4:3 screen. The mask ~(1u << 8)
    // renders each layer except 8, the one the cube is on.
    const Case cases[] = {
        {"in front", {0.0f, 0.0f, 10.0f}, 0, true, ~0u, true, true},
        {"behind", {0.0f, 0.0f, -10.0f}, 0, true, ~0u, true, false},
        {"far to the side", {100.0f, 0.0f, 10.0f}, 0, true, ~0u, true, false},
        {"edge overlapping the view", {7.2f, 0.0f, 10.0f}, 0, true, ~0u, true, true},
        {"beyond the far plane", {0.0f, 0.0f, 1200.0f}, 0, true, ~0u, true, false},
        {"layer not rendered", {0.0f, 0.0f, 10.0f}, 8, true, ~(1u << 8), true, false},
        {"camera disabled", {0.0f, 0.0f, 10.0f}, 0, false, ~0u, true, false},
        {"renderer disabled", {0.0f, 0.0f, 10.0f}, 0, true, ~0u, false, false},
    };
    for (const Case& c : cases)
    {
        ::Camera& camera = CameraAt(Vector3f(0.0f, 0.0f, 0.0f));
        camera.SetEnabled(c.cameraEnabled);
        camera.SetCullingMask(c.cullingMask);
        ::MeshRenderer& renderer = CubeAt(c.cube, c.layer);
        renderer.SetEnabled(c.rendererEnabled);
        // Must come after the flags, mask and layer are set, since the answer below is what this
        // frame's culling leaves behind.
        RenderedFrame();
        EXPECT_EQ(te::Renderer::get_isVisible(Wrap<te::Renderer>(&renderer)), c.visible) << c.what;
        // Both objects go before the next case. A camera left over from "in front" would still see
        // the cube of "camera disabled" and turn that answer to true.
        DestroyObjectHighLevel(&camera.GetGameObject());
        DestroyObjectHighLevel(&renderer.GetGameObject());
    }
    // No camera at all.
    ::MeshRenderer& alone = CubeAt(Vector3f(0.0f, 0.0f, 10.0f));
    // The cube stands where the first case was visible, so only the missing camera can make it
    // invisible.
    RenderedFrame();
    EXPECT_FALSE(te::Renderer::get_isVisible(Wrap<te::Renderer>(&alone)));
}

TEST_F(RendererScriptTest, MaterialPropertiesByNameAndTheMainOnes)
{
    ::Material* native = MakeMaterial("Panel");
    te::Material* material = Wrap<te::Material>(native);
    // Never set: zeros, and a texture offset of (0, 0) with scale (1, 1).
    const te::Color unset = te::Material::GetColor(material, osk::NewString("_Tint"));
    EXPECT_EQ(unset.r + unset.g + unset.b + unset.a, 0.0f);
    te::Material::SetColor(material, osk::NewString("_Tint"), te::Color{0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(te::Material::GetColor(material, osk::NewString("_Tint")).b, 0.3f);
    // The script call wrote by a string name and this reads by the engine's name type, so both
    // must lead to the same property.
    EXPECT_EQ(native->GetColor(FastPropertyName::FromName("_Tint")).a, 0.4f);

    te::Material::set_mainTextureOffset(material, te::Vector2{0.25f, -0.5f});
    const te::Vector2 offset = te::Material::get_mainTextureOffset(material);
    EXPECT_EQ(offset.x, 0.25f);
    EXPECT_EQ(offset.y, -0.5f);
    const Vector4f scaleAndOffset = native->GetTextureScaleAndOffset(FastPropertyName::FromName("_MainTex"));
    // Scale sits in x and y, offset in z and w. Setting the offset alone leaves the scale at 1,
    // giving (1, 1, 0.25, -0.5).
    EXPECT_EQ(scaleAndOffset, Vector4f(1.0f, 1.0f, 0.25f, -0.5f));
    // An offset can be stored without a texture, and setting it does not make one appear.
    EXPECT_EQ(te::Material::get_mainTexture(material), nullptr);

    // Constructors: a copy keeps the saved values of its source's shader (runtime-only values of
    // names the shader does not declare stay the source's); a null shader or source is refused.
    ::Material* lit = ::Material::CreateMaterial(FindShaderByName("Standard"), 0);
    m_Created.push_back(lit->GetInstanceID());
    lit->SetColor(FastPropertyName::FromName("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    lit->SetColor(FastPropertyName::FromName("_Tint"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    te::Material* copy = static_cast<te::Material*>(osk::AllocateObject(te::Material::GetClass()));
    te::Material::CtorWithMaterial(copy, Wrap<te::Material>(lit));
    // The constructor made a new engine material that nothing else here tracks, so its id is taken
    // through the script object.
    m_Created.push_back(reinterpret_cast<::Object*>(copy->m_CachedPtr)->GetInstanceID());
    EXPECT_EQ(te::Material::GetColor(copy, osk::NewString("_Color")).g, 0.2f);
    // The source holds 0.5 for this name, but the copy answers zero, the same as for a name that
    // was never set.
    EXPECT_EQ(te::Material::GetColor(copy, osk::NewString("_Tint")).g, 0.0f);
    te::Material* refused = static_cast<te::Material*>(osk::AllocateObject(te::Material::GetClass()));
    EXPECT_EQ(CatchScriptException([&] { te::Material::CtorWithShader(refused, nullptr); }).className,
              "System.ArgumentNullException");
    EXPECT_EQ(CatchScriptException([&] { te::Material::CtorWithMaterial(refused, nullptr); }).className,
              "System.ArgumentNullException");
}

TEST_F(RendererScriptTest, LinePointsAreCheckedAndTrailsKeepTheirTime)
{
    ::GameObject* gameObject = MakeGameObject("Beam");
    auto* line = static_cast<::LineRenderer*>(AddComponent(*gameObject, "LineRenderer"));
    ASSERT_NE(line, nullptr);
    te::LineRenderer* script = Wrap<te::LineRenderer>(line);
    // A new line has two points, so 0 and 1 are valid, 2 is the first index past the end and -1
    // lies before the start.
    const std::pair<int32_t, bool> indices[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto& [index, accepted] : indices)
    {
        // A new capture for each index, so that a message from an earlier refusal is not counted
        // for a later one.
        LogCapture capture;
        // The index is also the z value, so a point written to the wrong place would be noticed
        // when it is read back.
        te::LineRenderer::SetPosition(script, index, te::Vector3{3.0f, 4.0f, static_cast<float>(index)});
        EXPECT_EQ(capture.Contains("LineRenderer.SetPosition index out of bounds!"), !accepted) << index;
        // A refused index has no point to read back, so only the log is checked for it.
        if (accepted)
        {
            EXPECT_EQ(line->GetPosition(index), Vector3f(3.0f, 4.0f, static_cast<float>(index)));
        }
    }
    // Writing at index 2 was refused and did not lengthen the line.
    EXPECT_EQ(line->GetPositionCount(), 2);

    ::GameObject* tracer = MakeGameObject("Tracer");
    auto* trail = static_cast<::TrailRenderer*>(AddComponent(*tracer, "TrailRenderer"));
    ASSERT_NE(trail, nullptr);
    // Read before anything sets it, so 5 is the time a new trail starts with.
    EXPECT_EQ(te::TrailRenderer::get_time(Wrap<te::TrailRenderer>(trail)), 5.0f);
    trail->SetTime(0.75f);
    EXPECT_EQ(te::TrailRenderer::get_time(Wrap<te::TrailRenderer>(trail)), 0.75f);
}

TEST_F(RendererScriptTest, StoredFieldsRoundTrip)
{
    ::MeshRenderer& renderer = CubeAt(Vector3f(0.0f, 0.0f, 0.0f));
    ::Material* first = MakeMaterial("A");
    ::Material* second = MakeMaterial("B");
    // Put straight into the list, which starts empty on a new renderer; the count of 2 after
    // reading depends on that.
    renderer.m_Materials.push_back(PPtr<::Material>(first));
    renderer.m_Materials.push_back(PPtr<::Material>(second));
    // A new renderer is enabled, so false can only come back if the flag was really written and
    // read.
    renderer.SetEnabled(false);
    BinaryWrite writer;
    // The same transfer function writes and reads, depending on the object passed in, so the field
    // order agrees on both sides.
    renderer.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    ::MeshRenderer* read = CreateObjectFromCode<::MeshRenderer>(kMemRenderer);
    // The reader works on the writer's data, so the writer has to stay alive until reading is
    // done.
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    // This renderer was never added to a game object, so any link it took from the data is cleared
    // before it is used or destroyed.
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    // Reading must use up exactly the bytes written. A field handled on one side only would leave
    // some over or run short.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(read->GetEnabled());
    ASSERT_EQ(read->GetMaterialCount(), 2);
    // The stored references lead back to the same live materials, not to copies of them.
    EXPECT_EQ(read->GetMaterial(0), first);
    EXPECT_EQ(read->GetMaterial(1), second);
    // Neither the cube nor m_Created knows this renderer, so the test has to destroy it itself.
    DestroySingleObject(read);
}
} // namespace
