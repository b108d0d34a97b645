// Mesh-made pictures of the interface: the quad mesh, quads and fill bars shaped by their uv
// rectangle, size, alpha and fill, the value and image faces screens use, and the perspective
// size match.
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include "Game/Interface/Elements/PerspectiveSizeMatch.h"
#include "Game/Interface/Widgets/UiFillBar.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Meshes/UiMeshFactory.h"
#include "Game/Interface/Widgets/UiProgress.h"
#include "Game/Interface/Meshes/UiQuad.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::UiFillBar;
using Game::UiMeshElement;
using Game::UiQuad;

// Edges of an upright rectangle, filled by position as left, bottom, right, top. The same type
// describes vertex positions and texture coordinates, so the expected values of both read alike.
struct Box
{
    float left;
    float bottom;
    float right;
    float top;
};

// Elements are made on fresh game objects, given their settings, and built either by RunFrame,
// which runs their start, or by a call that needs the mesh. The checks then read the engine mesh
// back instead of trusting the element's fields, since a field can hold a value that the mesh has
// not taken over yet. Setters are often called through the base class with CallVirtual, so that
// the override of the concrete element runs.
class MeshElementTest : public GameSceneTest
{
protected:
    // The class name also names the game object, which is why the expected messages read UiQuad on
    // "UiQuad". Passing false leaves out the filter, to test the refused build.
    template <class T>
    T* Make(const char* className, bool withFilter = true)
    {
        ::GameObject& object = *MakeGameObject(className);
        if (withFilter)
            AddComponent(object, "MeshFilter");
        return AddGame<T>(object, className);
    }
    // Looks at the filter without building anything, unlike GetMesh on the element, so a null
    // result can prove that no build has happened yet.
    static te::Mesh* SharedMesh(UiMeshElement* element)
    {
        te::MeshFilter* filter = element->GetMeshFilter();
        return filter != nullptr ? te::MeshFilter::get_sharedMesh(filter) : nullptr;
    }
    static std::vector<te::Vector3> Vertices(te::Mesh* mesh)
    {
        return Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
    }
    static std::vector<te::Vector2> Uvs(te::Mesh* mesh) { return Elements<te::Vector2>(te::Mesh::get_uv(mesh)); }
    static std::vector<float> Alphas(te::Mesh* mesh)
    {
        std::vector<float> alphas;
        for (const te::Color& colour : Elements<te::Color>(te::Mesh::get_colors(mesh)))
            alphas.push_back(colour.a);
        return alphas;
    }
    static std::vector<uint32_t> Triangles(te::Mesh* mesh)
    {
        // The indices of submesh 0 are read from the native mesh into temporary memory, then
        // copied into a vector that can outlive this call.
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetIndices(indices, 0, true);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }
    // The four points (vertices or uvs), corners bottom-left, top-left, top-right, bottom-right,
    // form the box in x and y.
    template <class Point>
    static void ExpectQuad(const std::vector<Point>& points, Box box, float tolerance)
    {
        // Guards the indexing below. A failed ASSERT leaves this helper only, and the calling test
        // goes on.
        ASSERT_EQ(points.size(), 4u);
        // Read together, the two arrays give the corners in mesh order: the box {-2, -1, 2, 1}
        // becomes (-2, -1), (-2, 1), (2, 1), (2, -1).
        const float x[4] = {box.left, box.left, box.right, box.right};
        const float y[4] = {box.bottom, box.top, box.top, box.bottom};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(points[i].x, x[i], tolerance) << "corner " << i;
            EXPECT_NEAR(points[i].y, y[i], tolerance) << "corner " << i;
        }
    }
    // Positions get a wider tolerance than texture coordinates because they reach 200, where
    // neighbouring floats are already about 0.000015 apart.
    static void ExpectQuadPositions(te::Mesh* mesh, Box box) { ExpectQuad(Vertices(mesh), box, 1e-4f); }
    // Box left and right are u, bottom and top v.
    static void ExpectQuadUvs(te::Mesh* mesh, Box box) { ExpectQuad(Uvs(mesh), box, 1e-6f); }
    UiFillBar* MakeBar(float width, float height, int32_t mode)
    {
        UiFillBar* bar = Make<UiFillBar>("UiFillBar");
        // Size and mode must be stored before the frame runs, because the build at start reads
        // them.
        bar->size = te::Vector2{width, height};
        bar->fillMode = mode;
        RunFrame(); // start: the build
        return bar;
    }
};

TEST_F(MeshElementTest, TheQuadMeshIsWhiteCornersRoundItsOriginCoveredByTwoTriangles)
{
    te::Mesh* mesh = Game::UiMeshFactory::CreateQuad(4.0f, 2.0f, 0.1f, 0.2f, 0.3f, 0.4f);
    // Collects while just a local pointer refers to the new mesh; the checks below then need it to
    // be intact.
    osk::Collect();
    // The quad is centred, so a width of 4 and a height of 2 reach 2 and 1 to each side.
    ExpectQuadPositions(mesh, {-2.0f, -1.0f, 2.0f, 1.0f});
    ExpectQuadUvs(mesh, {0.1f, 0.2f, 0.3f, 0.4f});
    for (const te::Color& colour : Elements<te::Color>(te::Mesh::get_colors(mesh)))
        EXPECT_TRUE(colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f && colour.a == 1.0f);
    // Clockwise as seen from the interface camera, which looks along +z.
    EXPECT_EQ(Triangles(mesh), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // The bounds must be set along with the vertices. Their extent is half the size, so a width of
    // 4 gives 2.
    const AABB bounds = reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 2.0f);
    ExpectQuadPositions(Game::UiMeshFactory::CreateUnitQuad(), {-0.5f, -0.5f, 0.5f, 0.5f});
}

TEST_F(MeshElementTest, AQuadBuildsAtStartWithItsRectangleSizeAndAlphaAndFollowsLaterChanges)
{
    UiQuad* quad = Make<UiQuad>("UiQuad");
    // The rectangle counts y from the top of the texture, while v counts from the bottom. With y 0
    // and height 0.5, the lower edge is 1 - 0 - 0.5 = 0.5 and the upper edge 1 - 0 = 1.
    quad->uvRect = te::Rect{0.25f, 0.0f, 0.5f, 0.5f};
    osk::CallVirtual<&UiMeshElement::SetAlpha>(static_cast<UiMeshElement*>(quad), 0.5f);
    EXPECT_EQ(SharedMesh(quad), nullptr); // the alpha alone builds nothing
    RunFrame();
    te::Mesh* mesh = SharedMesh(quad);
    ASSERT_NE(mesh, nullptr);
    ExpectQuadUvs(mesh, {0.25f, 0.5f, 0.75f, 1.0f});
    // No size was given, so this is the default of 64 by 64 around the centre.
    ExpectQuadPositions(mesh, {-32.0f, -32.0f, 32.0f, 32.0f});
    EXPECT_EQ(Alphas(mesh), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(quad), te::Vector2{100.0f, 40.0f});
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(quad), te::Rect{0.0f, 0.5f, 1.0f, 0.25f});
    // Later changes edit the built mesh in place; the filter keeps the same object.
    EXPECT_EQ(SharedMesh(quad), mesh);
    ExpectQuadPositions(mesh, {-50.0f, -20.0f, 50.0f, 20.0f});
    // The y of 0.5 and height of 0.25 give v from 1 - 0.5 - 0.25 = 0.25 up to 1 - 0.5 = 0.5.
    ExpectQuadUvs(mesh, {0.0f, 0.25f, 1.0f, 0.5f});
    const AABB bounds = reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 50.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 20.0f);
}

TEST_F(MeshElementTest, SettingTheCurrentAlphaLeavesTheMeshAloneAndANewOneFadesEveryVertex)
{
    UiQuad* quad = Make<UiQuad>("UiQuad");
    te::Mesh* mesh = quad->GetMesh(); // built on demand
    ASSERT_NE(mesh, nullptr);
    // Someone else faded the colours: the element's own alpha is still 1.
    osk::Array* colours = te::Mesh::get_colors(mesh);
    for (uintptr_t i = 0; i < colours->length; ++i)
        osk::ArrayElements<te::Color>(colours)[i].a = 0.25f;
    // From here the mesh holds 0.25 while the element still remembers 1, so the next two calls
    // show which of the two SetAlpha compares with.
    te::Mesh::set_colors(mesh, colours);
    auto* base = static_cast<UiMeshElement*>(quad);
    osk::CallVirtual<&UiMeshElement::SetAlpha>(base, 1.0f);
    // The new value equals the remembered one, so the call returns without touching the colours.
    EXPECT_EQ(Alphas(mesh), (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
    osk::CallVirtual<&UiMeshElement::SetAlpha>(base, 0.75f);
    // The alpha replaces what each vertex had and is not multiplied into it, which would have
    // given 0.25 * 0.75 = 0.1875.
    EXPECT_EQ(Alphas(mesh), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(osk::CallVirtual<&UiMeshElement::GetAlpha>(base), 0.75f);
}

TEST_F(MeshElementTest, AFillShowsTheLeftShareOfTheBarWithTheMatchingShareOfTheTexture)
{
    // Both modes shorten the bar towards its left end and differ in the part of the texture shown.
    // Mode 0 starts at the left edge of the texture, mode 1 ends at its right edge. A fill of 0.25
    // on a width of 200 ends at x 50 in both, with u from 0 to 0.25 in mode 0 and from 0.75 to 1
    // in mode 1.
    struct Case
    {
        float fill;
        int32_t mode;
        float right; // vertex x of the right end; the left end stays at the pivot
        float leftU;
        float rightU;
    } cases[] = {
        {0.25f, 0, 50.0f, 0.0f, 0.25f},
        {0.25f, 1, 50.0f, 0.75f, 1.0f},
        {1.0f, 0, 200.0f, 0.0f, 1.0f},
        {1.0f, 1, 200.0f, 0.0f, 1.0f},
        {0.0f, 0, 0.0f, 0.0f, 0.0f},
        {0.0f, 1, 0.0f, 1.0f, 1.0f},
        // Past either end the bar stays within itself and its rectangle.
        {1.5f, 0, 200.0f, 0.0f, 1.0f},
        {-1.0f, 0, 0.0f, 0.0f, 0.0f},
        {-1.0f, 1, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << " mode " << c.mode);
        // A fresh bar for each case, so no fill carries over into the next one.
        UiFillBar* bar = MakeBar(200.0f, 20.0f, c.mode);
        bar->SetFill(c.fill);
        te::Mesh* mesh = SharedMesh(bar);
        ASSERT_NE(mesh, nullptr);
        // The pivot is at the middle of the left end: x starts at 0, and the height of 20 reaches
        // 10 up and down.
        ExpectQuadPositions(mesh, {0.0f, -10.0f, c.right, 10.0f});
        ExpectQuadUvs(mesh, {c.leftU, 0.0f, c.rightU, 1.0f});
        // The stored rectangle and size stay the full ones.
        EXPECT_EQ(bar->size.x, 200.0f);
        // If a fill shrank the stored values, the next fill would take its share of an already
        // shortened bar.
        EXPECT_EQ(bar->uvRect.width, 1.0f);
    }
}

TEST_F(MeshElementTest, AFillBarIsBuiltFullFromItsPivotAndKeepsAnAlphaGivenBeforeTheBuild)
{
    UiFillBar* bar = Make<UiFillBar>("UiFillBar");
    bar->size = te::Vector2{120.0f, 30.0f};
    bar->uvRect = te::Rect{0.5f, 0.25f, 0.5f, 0.5f};
    osk::CallVirtual<&UiMeshElement::SetAlpha>(static_cast<UiMeshElement*>(bar), 0.5f);
    RunFrame();
    te::Mesh* mesh = SharedMesh(bar);
    ASSERT_NE(mesh, nullptr);
    ExpectQuadPositions(mesh, {0.0f, -15.0f, 120.0f, 15.0f});
    ExpectQuadUvs(mesh, {0.5f, 0.25f, 1.0f, 0.75f});
    EXPECT_EQ(Alphas(mesh), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    // The bounds follow the bar, not the unit quad it was made from.
    const AABB bounds = reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetBounds();
    // A bar 120 wide that starts at its pivot has its centre at 60; bounds kept from the centred
    // unit quad would say 0.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 60.0f);

    // A fill given before the build survives it: the fill builds the mesh first.
    UiFillBar* early = Make<UiFillBar>("UiFillBar");
    early->size = te::Vector2{100.0f, 10.0f};
    // Half of 100 is 50. The build at start must find this mesh and leave it alone, or the bar
    // would be full again.
    early->SetFill(0.5f);
    RunFrame();
    ExpectQuadPositions(SharedMesh(early), {0.0f, -5.0f, 50.0f, 5.0f});
}

TEST_F(MeshElementTest, NonFiniteSettingsAreRefusedWithAnErrorAndChangeNothing)
{
    UiFillBar* bar = MakeBar(200.0f, 20.0f, 0);
    bar->SetFill(0.5f);
    UiQuad* quad = Make<UiQuad>("UiQuad");
    RunFrame();
    // Opened after the frame, so messages from the start are not captured.
    LogCapture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Clamping to the range 0 to 1 can't be relied on to catch NaN, since every ordered comparison
    // with it is false; it needs a check of its own.
    bar->SetFill(nan);
    // One bad component is enough to refuse the size, although the height of 1 is a valid number.
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(bar), te::Vector2{nan, 1.0f});
    osk::CallVirtual<&UiMeshElement::SetUvRect>(static_cast<UiMeshElement*>(quad),
                                                te::Rect{0.0f, std::numeric_limits<float>::infinity(), 1.0f, 1.0f});
    EXPECT_TRUE(capture.Contains("UiFillBar on \"UiFillBar\" refused a fill that is not a finite number"))
        << capture.Text();
    EXPECT_TRUE(capture.Contains("refused a size")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiQuad on \"UiQuad\" refused a uv rectangle")) << capture.Text();
    EXPECT_EQ(bar->fill, 0.5f);
    EXPECT_EQ(bar->size.x, 200.0f);
    // The mesh still shows the half fill set before: 0.5 * 200 = 100.
    ExpectQuadPositions(SharedMesh(bar), {0.0f, -10.0f, 100.0f, 10.0f});
    ExpectQuadUvs(SharedMesh(quad), {0.0f, 0.0f, 1.0f, 1.0f});
}

TEST_F(MeshElementTest, WithoutAMeshFilterTheBuildIsRefusedWithAnErrorAndSettingsAreStillStored)
{
    UiQuad* quad = Make<UiQuad>("UiQuad", false);
    // Opened before the frame here, because the error comes from the build at start.
    LogCapture capture;
    RunFrame();
    EXPECT_TRUE(capture.Contains("UiQuad on \"UiQuad\" has no mesh filter")) << capture.Text();
    EXPECT_EQ(quad->GetMesh(), nullptr);
    // Without a mesh the setters still have to keep their values.
    osk::CallVirtual<&UiMeshElement::SetSize>(static_cast<UiMeshElement*>(quad), te::Vector2{10.0f, 20.0f});
    osk::CallVirtual<&UiMeshElement::SetAlpha>(static_cast<UiMeshElement*>(quad), 0.5f);
    EXPECT_EQ(quad->size.y, 20.0f);
    EXPECT_EQ(quad->alpha, 0.5f);
}

TEST_F(MeshElementTest, RebuildDiscardsTheMeshAndMakesANewOneFromTheStoredSettings)
{
    UiQuad* quad = Make<UiQuad>("UiQuad");
    RunFrame();
    te::Mesh* first = SharedMesh(quad);
    // Writing the field bypasses SetSize, the call that would have updated the mesh.
    quad->size = te::Vector2{8.0f, 6.0f}; // stored only: the built mesh does not know it yet
    ExpectQuadPositions(first, {-32.0f, -32.0f, 32.0f, 32.0f});
    quad->Rebuild();
    te::Mesh* second = SharedMesh(quad);
    ASSERT_NE(second, nullptr);
    // Rebuild works at once, without waiting for a frame, and does not reuse the old mesh. A
    // pointer to the mesh kept from before must not be used afterwards.
    EXPECT_NE(second, first);
    ExpectQuadPositions(second, {-4.0f, -3.0f, 4.0f, 3.0f});
}

TEST_F(MeshElementTest, AddToStoresTheRectangleAndSizeWithoutBuilding)
{
    ::GameObject& object = *MakeGameObject("Icon");
    // AddTo is given an object that already has its filter, which the build through GetMesh below
    // needs.
    AddComponent(object, "MeshFilter");
    UiQuad* quad =
        UiQuad::AddTo(Wrap<te::GameObject>(&object), te::Rect{0.5f, 0.5f, 0.25f, 0.25f}, te::Vector2{16.0f, 8.0f});
    ASSERT_NE(quad, nullptr);
    // Nothing is built yet, so a caller can still change the fields before the first build.
    EXPECT_EQ(SharedMesh(quad), nullptr);
    EXPECT_EQ(quad->uvRect.x, 0.5f);
    te::Mesh* mesh = quad->GetMesh();
    ExpectQuadPositions(mesh, {-8.0f, -4.0f, 8.0f, 4.0f});
    // The y of 0.5 counts from the top, so v runs from 1 - 0.5 - 0.25 = 0.25 to 0.5.
    ExpectQuadUvs(mesh, {0.5f, 0.25f, 0.75f, 0.5f});
    // A null object gives a null quad instead of a failure, so callers have to check the result.
    EXPECT_EQ(UiQuad::AddTo(nullptr, te::Rect{}, te::Vector2{}), nullptr);
}

TEST_F(MeshElementTest, AProgressKeepsItsValueAndShowsItClampedOnItsBar)
{
    ::GameObject& object = *MakeGameObject("Progress");
    AddComponent(object, "MeshFilter");
    // The bar is never assigned to the progress; being on the same game object is enough for the
    // progress to find it.
    UiFillBar* bar = AddGame<UiFillBar>(object, "UiFillBar");
    bar->size = te::Vector2{100.0f, 10.0f};
    auto* progress = AddGame<Game::UiProgress>(object, "UiProgress");
    // A progress starts out full, even before its first frame.
    EXPECT_EQ(progress->GetValue(), 1.0f);
    RunFrame();
    // The progress returns the value exactly as given, and the limit applies to the drawn bar
    // alone: 1.5 reads back as 1.5 but draws the full 100, -1 draws nothing, and 0.3 draws 30.
    struct Case
    {
        float value;
        float right;
    } cases[] = {{1.5f, 100.0f}, {-1.0f, 0.0f}, {0.3f, 30.0f}};
    for (const Case& c : cases)
    {
        osk::CallVirtual<&Game::UiValue::SetValue>(static_cast<Game::UiValue*>(progress), c.value);
        EXPECT_EQ(osk::CallVirtual<&Game::UiValue::GetValue>(static_cast<Game::UiValue*>(progress)), c.value);
        ExpectQuadPositions(SharedMesh(bar), {0.0f, -5.0f, c.right, 5.0f});
    }
    progress->SetAlpha(0.4f);
    // The progress hands its alpha to the bar, which stores it and fades the vertices.
    EXPECT_EQ(bar->alpha, 0.4f);
    EXPECT_EQ(progress->GetAlpha(), 0.4f);
    EXPECT_EQ(Alphas(SharedMesh(bar)), (std::vector<float>{0.4f, 0.4f, 0.4f, 0.4f}));
}

TEST_F(MeshElementTest, AProgressWithoutABarAndAnImageWithoutAPictureReportTheirObject)
{
    auto* progress = AddGame<Game::UiProgress>(*MakeGameObject("Lonely"), "UiProgress");
    auto* image = AddGame<Game::UiImage>(*MakeGameObject("Blank"), "UiImage");
    LogCapture capture;
    osk::CallVirtual<&Game::UiValue::SetValue>(static_cast<Game::UiValue*>(progress), 0.5f);
    image->SetAlpha(0.5f);
    // The value is kept by the progress itself, so it survives without a bar. The image reads its
    // alpha from the picture, so without one the answer is 0 and the 0.5 is lost.
    EXPECT_EQ(progress->GetValue(), 0.5f);
    EXPECT_EQ(image->GetAlpha(), 0.0f);
    EXPECT_TRUE(capture.Contains("UiProgress on \"Lonely\" has no fill bar")) << capture.Text();
    EXPECT_TRUE(capture.Contains("UiImage on \"Blank\" has no mesh element")) << capture.Text();
}

TEST_F(MeshElementTest, AnImageFadesItsPictureAndSwapsTheTextureOfItsOwnMaterial)
{
    ::GameObject& object = *MakeGameObject("Image");
    AddComponent(object, "MeshFilter");
    auto& renderer = *static_cast<::Renderer*>(AddComponent(object, "MeshRenderer"));
    UiQuad* quad = AddGame<UiQuad>(object, "UiQuad");
    auto* image = AddGame<Game::UiImage>(object, "UiImage");
    RunFrame();
    image->SetAlpha(0.5f);
    EXPECT_EQ(Alphas(SharedMesh(quad)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(image->GetAlpha(), 0.5f);

    // No material yet: nothing to read or set. Then a material of the project's "Standard", which
    // declares the main texture.
    EXPECT_EQ(image->GetTexture(), nullptr);
    ::Material* material = ::Material::CreateMaterial(FindShaderByName("Standard"), 0);
    m_Created.push_back(material->GetInstanceID());
    // The image reaches its texture through the renderer's material, so it can be read and set
    // from here on.
    renderer.SetMaterial(material);
    ::Texture2D* texture = CreateObjectFromCode<::Texture2D>();
    m_Created.push_back(texture->GetInstanceID());
    auto* scriptTexture = Wrap<te::Texture>(texture);
    image->SetTexture(scriptTexture);
    EXPECT_EQ(image->GetTexture(), scriptTexture);

    auto* bare = AddGame<Game::UiImage>(*MakeGameObject("Bare"), "UiImage");
    // This object has no renderer, so there is nowhere to put the texture and it reads back as
    // null.
    bare->SetTexture(scriptTexture);
    EXPECT_EQ(bare->GetTexture(), nullptr);
}

TEST_F(MeshElementTest, APerspectiveMatchCoversTheInterfaceRectanglesShareOfTheScreen)
{
    ::GameObject& eyeObject = *MakeGameObject("Eye");
    auto& eye = *static_cast<::Camera*>(AddComponent(eyeObject, "Camera"));
    eye.SetFov(60.0f);
    eye.SetAspect(1.5f);
    ::GameObject& interfaceObject = *MakeGameObject("Interface");
    auto& interfaceCamera = *static_cast<::Camera*>(AddComponent(interfaceObject, "Camera"));
    interfaceCamera.SetOrthographic(true);
    // The orthographic size is half the visible height: 320 shows 640 units in height and, with
    // the aspect of 1.5, 960 in width.
    interfaceCamera.SetOrthographicSize(320.0f);
    interfaceCamera.SetAspect(1.5f);

    UiQuad* quad = Make<UiQuad>("UiQuad");
    ::GameObject& matchObject = *MakeGameObject("Match");
    auto* match = AddGame<Game::PerspectiveSizeMatch>(matchObject, "PerspectiveSizeMatch");
    // The distance of 10 along the view axis decides the fitted size, as a perspective camera sees
    // more the farther it looks.
    match->SetLocalPosition(te::Vector3{0.0f, 0.0f, 10.0f});
    match->perspectiveCamera = Wrap<te::Camera>(&eye);
    match->interfaceCamera = Wrap<te::Camera>(&interfaceCamera);
    match->target = quad;
    // 480 of 960 and 320 of 640 are both one half. At distance 10 the eye sees a height of 2 * 10
    // * tan(30°) = 11.547 and a width of 17.321, so the quad must become 8.660 by 5.774.
    match->width = 480.0f;
    match->height = 320.0f;
    RunFrame(); // start: the fit
    // Half the interface's width and height; 11.547 visible at distance 10 under 60 degrees.
    EXPECT_NEAR(quad->size.x, 8.660f, 1e-3f);
    EXPECT_NEAR(quad->size.y, 5.774f, 1e-3f);

    LogCapture capture;
    // A size of 0 leaves no area to take a share of, and the division would have no finite result,
    // so Fit has to refuse.
    interfaceCamera.SetOrthographicSize(0.0f);
    match->Fit();
    match->target = nullptr;
    match->Fit();
    EXPECT_TRUE(capture.Contains("cannot fit: the interface camera shows no area")) << capture.Text();
    EXPECT_TRUE(capture.Contains("cannot fit: it has no target")) << capture.Text();
    // Neither refused fit may alter the size from the first one.
    EXPECT_NEAR(quad->size.x, 8.660f, 1e-3f);
}

TEST_F(MeshElementTest, GetMeshBuildsOnlyOnce)
{
    UiFillBar* bar = Make<UiFillBar>("UiFillBar");
    te::Mesh* mesh = bar->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // A second mesh made here would leave the pointer taken above out of step with the filter.
    RunFrame(); // the start's build finds the mesh there
    EXPECT_EQ(SharedMesh(bar), mesh);
    EXPECT_EQ(bar->GetMesh(), mesh);
}
} // namespace
