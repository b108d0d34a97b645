// The minimap places and turns icons at its scale, merges the icons of static objects into one
// mesh, turns touches on itself into press, drag and release in its own space, and keeps the
// icons of moving objects where they are; map bounds clamp points and size the minimap.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Game/Units/Battlefield/MapBounds.h"
#include "Game/Units/Battlefield/MinimapMarker.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Game/Units/Battlefield/StaticMinimapMarker.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace gametests
{
// GameTests.MinimapWatcher: logs "pressed (x, y)", "dragged (sx, sy) by (dx, dy)" and "released (x, y)".
struct MinimapWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // Formats x and y with one decimal and drops z, so the log compares only positions in the
    // minimap plane. A point of (10, 20, z) becomes "(10.0, 20.0)", and the rounding keeps small
    // float errors out of the exact string comparison.
    static std::string Text(TevraEngine::Vector3 v)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "(%.1f, %.1f)", v.x, v.y);
        return text;
    }
    void OnPressed(Game::MinimapWidget*, TevraEngine::Vector3 p) { Log().push_back("pressed " + Text(p)); }
    void OnDragged(Game::MinimapWidget*, TevraEngine::Vector3 start, TevraEngine::Vector3 delta)
    {
        Log().push_back("dragged " + Text(start) + " by " + Text(delta));
    }
    void OnReleased(Game::MinimapWidget*, TevraEngine::Vector3 p) { Log().push_back("released " + Text(p)); }
};

// Registers the three handlers with their parameter names. The names follow the order of each
// signature, so a changed handler needs its line here changed too.
OSK_DEFINE_CLASS(MinimapWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnPressed, "minimap", "point");
    OSK_METHOD(OnDragged, "minimap", "start", "delta");
    OSK_METHOD(OnReleased, "minimap", "point");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::MinimapIcon;
using Game::MinimapWidget;
typedef std::vector<std::string> Lines;

// Compares component by component within 0.001. The checks are EXPECTs rather than ASSERTs, so one
// call reports every component that is off, each with the caller's label.
void ExpectNear(te::Vector3 actual, te::Vector3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class MinimapTest : public InterfaceTest
{
protected:
    // Builds the minimap with its centre at (300, 100) in interface space and runs no frame. Each
    // test can therefore still add bounds, markers and field values before the first RunFrame
    // starts the scripts.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        m_Minimap = MakeElement<MinimapWidget>("Minimap", "MinimapWidget", nullptr, 300.0f, 100.0f, 0.0f);
        // The holder is a child of the minimap at local (0, 0, 0), so vertices written into its
        // mesh filter read directly as minimap coordinates.
        auto* holder = MakeElement<Game::UiElement>("Combined", "UiElement", TransformOf(m_Minimap), 0.0f, 0.0f, 0.0f);
        m_Minimap->combinedFilter = te::GameObject::AddComponent<te::MeshFilter>(te::Component::get_gameObject(holder));
    }
    // An icon prefab: a unit square of four white vertices lying flat in its local x and z, as a
    // mark on the ground would, two triangles, at depth layer 2.
    MinimapIcon* MakeIconPrefab()
    {
        MinimapIcon* prefab = MakeElement<MinimapIcon>("Icon", "MinimapIcon", nullptr, 0.0f, 0.0f, 0.0f);
        // Layer 2 is what the placement tests later see as a local z of 0.2.
        prefab->layerIndex = 2;
        // Red tint over white vertices: multiplying white by (1, 0, 0) leaves green at 0, which is
        // how the merge test tells a tinted vertex from an untouched one.
        prefab->colour = te::Color{1.0f, 0.0f, 0.0f, 1.0f};
        auto* filter = te::GameObject::AddComponent<te::MeshFilter>(te::Component::get_gameObject(prefab));
        auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
        te::Mesh::Ctor(mesh);
        osk::Array* vertices = osk::NewArray(te::Vector3::GetClass(), 4);
        osk::Array* colours = osk::NewArray(te::Color::GetClass(), 4);
        osk::Array* triangles = osk::NewArray(osk::Corlib().int32, 6);
        // The corners are centred on the origin, so their offsets cancel when summed. The merge
        // test relies on this to find each icon's centre from vertex sums alone.
        const te::Vector3 corners[4] = {
            {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}};
        const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 4; ++i)
        {
            osk::ArrayElements<te::Vector3>(vertices)[i] = corners[i];
            osk::ArrayElements<te::Color>(colours)[i] = te::Color{1.0f, 1.0f, 1.0f, 1.0f};
        }
        for (int i = 0; i < 6; ++i)
            osk::ArrayElements<int32_t>(triangles)[i] = indices[i];
        te::Mesh::set_vertices(mesh, vertices);
        te::Mesh::set_colors(mesh, colours);
        // Triangles go in after the vertices because the indices 0 to 3 refer to them.
        te::Mesh::set_triangles(mesh, triangles);
        te::MeshFilter::set_sharedMesh(filter, mesh);
        return prefab;
    }
    // Hands a touch straight to the widget without running a frame. It expects HandleTouch to
    // return true in every case, even for touches that raise no event.
    void Send(int32_t phase, float x, float y) { EXPECT_TRUE(m_Minimap->HandleTouch(Record(0, phase, x, y))); }

    MinimapWidget* m_Minimap = nullptr;
};

TEST_F(MinimapTest, MapBoundsSizeTheMinimapAndIconsArePlacedAndTurnedAtItsScale)
{
    // The bounds exist before the first frame, and after that frame the minimap has taken its
    // world size of 480 from them. Tests without bounds work at scale 0.5 instead.
    AddGame<Game::MapBounds>(*MakeGameObject("Bounds"), "MapBounds");
    MinimapIcon* icon = MakeIconPrefab();
    RunFrame();
    EXPECT_FLOAT_EQ(m_Minimap->worldSize, 480.0f);
    // The minimap is 200 wide, so the scale is 200 / 480, about 0.417 minimap units for each world
    // unit.
    EXPECT_FLOAT_EQ(m_Minimap->GetScale(), 200.0f / 480.0f);
    // World x and z become minimap x and y: 240 * 200 / 480 = 100 and -240 gives -100. The height
    // of 7 is dropped, and z comes from the icon's layer instead. The prefab itself serves as the
    // icon here, so it is the object that gets reparented.
    m_Minimap->AddIcon(icon, te::Vector3{240.0f, 7.0f, -240.0f}, te::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(te::Transform::get_parent(icon->GetTransform()), m_Minimap->GetTransform());
    ExpectNear(icon->GetLocalPosition(), te::Vector3{100.0f, -100.0f, 0.2f}, "placed");
    ExpectNear(icon->GetLocalScale(), te::Vector3{200.0f / 480.0f, 200.0f / 480.0f, 200.0f / 480.0f}, "scaled");
    // Setting the scale again never compounds.
    icon->SetScale(0.5f);
    ExpectNear(icon->GetLocalScale(), te::Vector3{0.5f, 0.5f, 0.5f}, "rescaled");
    // A turn about the world's vertical shows as a turn in the minimap plane: a unit facing world
    // +x points right on the minimap, one facing world +z points up.
    const te::Vector3 forward{0.0f, 0.0f, 1.0f};
    te::Quaternion turned = te::Transform::get_localRotation(icon->GetTransform());
    ExpectNear(te::Quaternion::op_MultiplyPoint(turned, forward), te::Vector3{1.0f, 0.0f, 0.0f}, "facing +x");
    // RotateIcon sets the rotation outright. Were it added to the earlier quarter turn, the icon
    // would still point right instead of up.
    MinimapWidget::RotateIcon(icon, te::Quaternion::Euler(0.0f, 0.0f, 0.0f));
    turned = te::Transform::get_localRotation(icon->GetTransform());
    ExpectNear(te::Quaternion::op_MultiplyPoint(turned, forward), te::Vector3{0.0f, 1.0f, 0.0f}, "facing +z");

    // Changing worldSize takes effect at once, with no frame between: the scale is now 200 / 400 =
    // 0.5, so (100, 50) on the map is 200 along world x and 100 along world z, at height 0.
    m_Minimap->worldSize = 400.0f;
    ExpectNear(m_Minimap->MapToWorld(100.0f, 50.0f), te::Vector3{200.0f, 0.0f, 100.0f}, "map to world");
    // A world size that is not above 0 would place everything at infinity: refused.
    m_Minimap->worldSize = 0.0f;
    // The capture has to exist before the call that logs. A refused conversion returns the zero
    // vector, so callers get a finite point as well as the message.
    LogCapture capture;
    ExpectNear(m_Minimap->MapToWorld(100.0f, 50.0f), te::Vector3{0.0f, 0.0f, 0.0f}, "no scale");
    EXPECT_TRUE(capture.Contains("MinimapWidget: the world size must be above 0")) << capture.Text();
}

TEST_F(MinimapTest, TouchesBecomePressDragsFromTheStartAndRelease)
{
    auto* watcher = static_cast<gametests::MinimapWatcher*>(osk::AllocateObject(gametests::MinimapWatcher::GetClass()));
    m_Minimap->Pressed.Subscribe<&gametests::MinimapWatcher::OnPressed>(watcher);
    m_Minimap->Dragged.Subscribe<&gametests::MinimapWatcher::OnDragged>(watcher);
    m_Minimap->Released.Subscribe<&gametests::MinimapWatcher::OnReleased>(watcher);
    // The left edge, 100 from the centre, counts as inside and the right edge at the same distance
    // does not, so the hit area is half-open across its width of 200.
    EXPECT_TRUE(m_Minimap->HitTest(Record(0, Game::kTouchBegan, 300.0f - 100.0f, 100.0f).ray));
    EXPECT_FALSE(m_Minimap->HitTest(Record(0, Game::kTouchBegan, 300.0f + 100.0f, 100.0f).ray));
    // Positions are reported relative to the minimap's centre: (310, 120) less (300, 100) is (10,
    // 20). This point is also the start that each later drag is measured from.
    Send(Game::kTouchBegan, 310.0f, 120.0f);
    Send(Game::kTouchMoved, 330.0f, 90.0f);
    Send(Game::kTouchStationary, 330.0f, 90.0f);
    // Back at the starting point the drag still fires, with (0, 0). A delta taken from the
    // previous position would give (-20, 30) here, so this step tells the two apart.
    Send(Game::kTouchMoved, 310.0f, 120.0f);
    Send(Game::kTouchEnded, 300.0f, 100.0f);
    // A touch that did not begin on the minimap raises nothing.
    Send(Game::kTouchMoved, 330.0f, 90.0f);
    Send(Game::kTouchEnded, 330.0f, 90.0f);
    Send(Game::kTouchCancelled, 330.0f, 90.0f);
    // One comparison of the whole log checks order and count as well as text, so it also proves
    // that the stationary touch and the three touches after the release added nothing. The list is
    // in parentheses because the macro would otherwise split it at its commas.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"pressed (10.0, 20.0)", "dragged (10.0, 20.0) by (20.0, -30.0)",
                                           "dragged (10.0, 20.0) by (0.0, 0.0)", "released (0.0, 0.0)"}));
}

TEST_F(MinimapTest, StaticIconsAreMergedIntoOneTintedMeshAndTheirObjectsHidden)
{
    MinimapIcon* prefab = MakeIconPrefab();
    auto* first = AddGame<Game::StaticMinimapMarker>(*MakeGameObject("Depot"), "StaticMinimapMarker");
    auto* second = AddGame<Game::StaticMinimapMarker>(*MakeGameObject("Tower"), "StaticMinimapMarker");
    // At scale 0.5 the world position (40, 0, 0) maps to (20, 0) and (0, 0, -80) to (0, -40). The
    // two centres lie on different axes, so swapped or mixed axes would show in the sums.
    te::Transform::set_position(first->GetTransform(), te::Vector3{40.0f, 0.0f, 0.0f});
    te::Transform::set_position(second->GetTransform(), te::Vector3{0.0f, 0.0f, -80.0f});
    first->iconPrefab = prefab;
    second->iconPrefab = prefab;
    // The prefab is both hidden and inactive before the merge, and both squares must still appear
    // in the merged mesh: the state of the prefab must not keep its icons out.
    osk::CallVirtual<&Game::UiElement::SetVisible>(static_cast<Game::UiElement*>(prefab), false);
    te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
    RunFrame();
    ASSERT_EQ(m_Minimap->staticIcons->size, 2);
    te::Mesh* merged = te::MeshFilter::get_sharedMesh(m_Minimap->combinedFilter);
    ASSERT_NE(merged, nullptr);
    osk::Array* vertices = te::Mesh::get_vertices(merged);
    // Two icons of four vertices each. This is an ASSERT because the loops below read eight
    // elements without checking the length again.
    ASSERT_EQ(vertices->length, 8u);
    // Scale 0.5: the first icon's square centred at (20, 0), the second's at (0, -40), flat on
    // the minimap at layer 2's depth.
    float sumX = 0.0f, sumY = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        const te::Vector3 v = osk::ArrayElements<te::Vector3>(vertices)[i];
        sumX += v.x;
        sumY += v.y;
        EXPECT_NEAR(v.z, 0.2f, 1e-3f);
    }
    // The corner offsets cancel, leaving four times each centre: 4 * 20 + 4 * 0 = 80 for x and 4 *
    // 0 + 4 * -40 = -160 for y. The sums do not depend on which icon was merged first. The
    // tolerance is wider because eight float errors add up.
    EXPECT_NEAR(sumX, 4.0f * 20.0f, 1e-2f);
    EXPECT_NEAR(sumY, 4.0f * -40.0f, 1e-2f);
    osk::Array* colours = te::Mesh::get_colors(merged);
    ASSERT_EQ(colours->length, 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(osk::ArrayElements<te::Color>(colours)[i].g, 0.0f) << i;
    // The icons stay in the list after the merge, but their objects are inactive, so that they are
    // not drawn a second time on top of the merged mesh.
    for (int i = 0; i < 2; ++i)
    {
        MinimapIcon* icon = *static_cast<MinimapIcon**>(osk::ListElementAddress(m_Minimap->staticIcons, i));
        EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(icon))) << i;
    }
}

TEST_F(MinimapTest, AMarkerMovesItsIconOnlyWhenItsObjectMovedAndDetachesWhenItsUnitLeaves)
{
    MinimapIcon* prefab = MakeIconPrefab();
    te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
    ::GameObject* walker = MakeGameObject("Walker");
    auto* unit = AddGame<Game::CombatUnit>(*walker, "CombatUnit");
    auto* marker = AddGame<Game::MinimapMarker>(*walker, "MinimapMarker");
    // The marker's fields are filled in before the first frame, because that frame makes the icon
    // from the prefab and places it at (20, 10) * 0.5 = (10, 5).
    marker->iconPrefab = prefab;
    marker->unit = unit;
    marker->trackPosition = true;
    te::Transform::set_position(marker->GetTransform(), te::Vector3{20.0f, 0.0f, 10.0f});
    RunFrame();
    MinimapIcon* icon = marker->icon;
    ASSERT_NE(icon, nullptr);
    ExpectNear(icon->GetLocalPosition(), te::Vector3{10.0f, 5.0f, 0.2f}, "placed at start");
    // The object stays: the icon is not placed again, whatever moved it meanwhile.
    icon->SetLocalPosition(te::Vector3{1.0f, 1.0f, 0.0f});
    // Twenty frames span two of the marker's ten-frame intervals. A marker that placed its icon
    // without checking for movement would have put it back at (10, 5, 0.2).
    RunFrames(20);
    ExpectNear(icon->GetLocalPosition(), te::Vector3{1.0f, 1.0f, 0.0f}, "not placed again");
    // The object moves: the icon follows on the tenth frame.
    te::Transform::set_position(marker->GetTransform(), te::Vector3{-20.0f, 0.0f, 10.0f});
    RunFrames(10);
    ExpectNear(icon->GetLocalPosition(), te::Vector3{-10.0f, 5.0f, 0.2f}, "followed");
    // Raising the event by hand stands for the unit leaving the battlefield. The icon is taken off
    // the minimap and hidden but still exists, which is why it can be examined afterwards.
    unit->Removed.Raise(unit);
    EXPECT_EQ(te::Transform::get_parent(icon->GetTransform()), nullptr);
    EXPECT_FALSE(icon->IsVisible());
}

// A unit's icon shows its side's colour, in its mesh too, and changes with the unit's side (a pooled
// body serves both sides); an icon without a unit keeps the prefab's colour.
TEST_F(MinimapTest, AUnitsIconTakesItsSidesColourAndFollowsAChangeOfSide)
{
    MinimapIcon* prefab = MakeIconPrefab();
    te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
    const te::Color blueColour{0.2f, 0.45f, 1.0f, 1.0f};
    const te::Color redColour{1.0f, 0.25f, 0.2f, 1.0f};
    ::GameObject& blueObject = *MakeGameObject("Blue");
    // The tag links a unit to its side: a unit tagged "Player" takes the colour of this object's
    // TeamInfo, and one tagged "Respawn" takes that of the red object.
    SetTag(blueObject, "Player");
    AddGame<Game::TeamInfo>(blueObject, "TeamInfo")->colour = blueColour;
    ::GameObject& redObject = *MakeGameObject("Red");
    SetTag(redObject, "Respawn");
    AddGame<Game::TeamInfo>(redObject, "TeamInfo")->colour = redColour;

    ::GameObject& walker = *MakeGameObject("Walker");
    SetTag(walker, "Player");
    auto* unit = AddGame<Game::CombatUnit>(walker, "CombatUnit");
    auto* marker = AddGame<Game::MinimapMarker>(walker, "MinimapMarker");
    marker->iconPrefab = prefab;
    marker->unit = unit;
    marker->trackPosition = true;
    ::GameObject& post = *MakeGameObject("Post");
    // The post carries the same tag as the walker but its marker has no unit. Its icon staying red
    // shows that the tag alone does not change the colour.
    SetTag(post, "Player");
    auto* plain = AddGame<Game::MinimapMarker>(post, "MinimapMarker");
    plain->iconPrefab = prefab;
    plain->trackPosition = true;
    RunFrame();
    ASSERT_NE(marker->icon, nullptr);
    ASSERT_NE(plain->icon, nullptr);
    // Reads the first vertex's colour. A mesh without colours yields a default Color, so the
    // comparison fails instead of reading past an empty array. With white prefab vertices the
    // tinted colour equals the side's colour itself.
    const auto meshColour = [](MinimapIcon* icon) {
        osk::Array* colours = te::Mesh::get_colors(icon->GetMesh());
        return colours != nullptr && colours->length > 0 ? osk::ArrayElements<te::Color>(colours)[0] : te::Color{};
    };
    EXPECT_TRUE(te::Color::op_Equality(marker->icon->colour, blueColour));
    EXPECT_TRUE(te::Color::op_Equality(meshColour(marker->icon), blueColour));
    EXPECT_TRUE(te::Color::op_Equality(plain->icon->colour, te::Color{1.0f, 0.0f, 0.0f, 1.0f}));

    // Only the tag changes and the walker stays where it is, so the new colour must not depend on
    // the object having moved. Ten frames cover one update interval.
    SetTag(walker, "Respawn");
    RunFrames(10);
    EXPECT_TRUE(te::Color::op_Equality(marker->icon->colour, redColour));
    EXPECT_TRUE(te::Color::op_Equality(meshColour(marker->icon), redColour));
}

TEST_F(MinimapTest, MarkersWithNothingToUpdateOrNoMinimapDisableThemselves)
{
    MinimapIcon* prefab = MakeIconPrefab();
    struct Case
    {
        bool minimap;
        bool track;
        bool everyFrame;
        // Expected result: the marker stays enabled only with a minimap and with at least one of
        // track or everyFrame set.
        bool enabled;
    } cases[] = {
        {true, true, false, true},   {true, false, false, false}, {true, false, true, true},
        {false, true, false, false}, {false, false, true, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // The minimap is switched on or off before the marker is made, so the marker's first frame
        // already sees the state the case asks for.
        te::GameObject::SetActive(te::Component::get_gameObject(m_Minimap), c.minimap);
        ::ScriptBehaviour& native = AddScript(*MakeGameObject(("M" + std::to_string(n++)).c_str()),
                                              Game::kGameNamespace, "MinimapMarker", Game::kGameImageName);
        auto* marker = static_cast<Game::MinimapMarker*>(Script(native));
        marker->iconPrefab = prefab;
        marker->trackPosition = c.track;
        marker->everyFrame = c.everyFrame;
        RunFrame();
        EXPECT_EQ(native.GetEnabled(), c.enabled) << n;
        // The icon depends on the minimap alone: in the second case the marker disables itself,
        // yet its icon has been made and stays. The counter was already raised for the object's
        // name, so a failure for "M0" is reported as 1.
        EXPECT_EQ(te::Object::op_Implicit(marker->icon), c.minimap) << n;
    }
}

TEST_F(MinimapTest, MapBoundsClampPointsIntoTheSquareInTheirOwnSpace)
{
    auto* bounds = AddGame<Game::MapBounds>(*MakeGameObject("Bounds"), "MapBounds");
    // The size is the full side of the square, so 20 around (10, 0, 0) covers x from 0 to 20 and z
    // from -10 to 10. No frame runs, so Clamp has to use the current size and transform.
    bounds->size = 20.0f;
    te::Transform::set_position(bounds->GetTransform(), te::Vector3{10.0f, 0.0f, 0.0f});
    struct Case
    {
        // Height is never clamped: (30, 5, -30) becomes (20, 5, -10) with its y kept, and a point
        // already inside comes back unchanged.
        te::Vector3 point, clamped;
    } cases[] = {
        {{30.0f, 5.0f, -30.0f}, {20.0f, 5.0f, -10.0f}},
        {{12.0f, -3.0f, 4.0f}, {12.0f, -3.0f, 4.0f}},
        {{-50.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 10.0f}},
    };
    for (const Case& c : cases)
        ExpectNear(bounds->Clamp(c.point), c.clamped, "clamp");
    // Turned a quarter about the vertical, the square stays a square around its centre.
    te::Transform::Rotate(bounds->GetTransform(), te::Vector3{0.0f, 90.0f, 0.0f});
    // The offset from the centre is (20, -30). In the turned space the two axes trade places, each
    // is limited to 10 either way, and turning back gives (10, -10), the same corner as before.
    ExpectNear(bounds->Clamp(te::Vector3{30.0f, 0.0f, -30.0f}), te::Vector3{20.0f, 0.0f, -10.0f}, "turned");
}
} // namespace
