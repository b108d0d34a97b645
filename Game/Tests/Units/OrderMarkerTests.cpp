// The order marker and its fading ping on a playing scene (0.02 s frames): drags shorter than the
// minimum show nothing, the line keeps its gaps, the ping holds, fades and hides, and showing it
// again restarts the hold.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Meshes/SegmentStrip.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Orders/FadingPing.h"
#include "Game/Units/Orders/OrderMarker.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::FadingPing;
using Game::OrderMarker;
using Game::SegmentStrip;
using te::Vector3;

// Plays the ping and the marker in a running scene and reads back what a player would see: active
// flags, positions, the material's alpha and the line's vertices. SetUp makes one material and one
// ping prefab, and MakeMarker adds a line and a marker prefab that can use that ping. The objects
// under test are copies returned by the Create functions, so they go through Keep to be destroyed
// afterwards. Ping and tests share the material, so Colour reads the alpha that the ping last
// wrote. Times are counted in frames of 0.02 s.
const te::Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

class OrderMarkerTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the objects made below need its scene.
        GameSceneTest::SetUp();
        ::Material* material = ::Material::CreateMaterial(nullptr, 0);
        // The material belongs to no game object, so its id is recorded here for it to be
        // destroyed with the rest.
        m_Created.push_back(material->GetInstanceID());
        m_Material = Wrap<te::Material>(material);
        // Alpha starts at 0.5, so a later reading of 1 can only come from Show. The other three
        // channels differ from each other, which would expose a mix-up between them.
        te::Material::SetColor(m_Material, osk::NewString("_Color"), te::Color{0.2f, 0.4f, 0.6f, 0.5f});
        m_PingPrefab = AddGame<FadingPing>(*MakeGameObject("Ping"), "FadingPing");
        // Five frames of hold and five of fade at 0.02 s a frame; the frame counts in the tests
        // follow from these two values.
        m_PingPrefab->holdTime = 0.1f;
        m_PingPrefab->fadeTime = 0.1f;
        m_PingPrefab->material = m_Material;
    }
    // A copy the scene made, destroyed after the test.
    template <class T>
    T* Keep(T* component)
    {
        // Null passes straight through: a marker made without a ping hands its null ping to this
        // method, and a failed Create reaches the test's own assertion.
        if (component != nullptr)
            m_Created.push_back(te::Object::GetInstanceID(te::Component::get_gameObject(component)));
        return component;
    }
    static bool Active(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
    te::Color Colour() const { return te::Material::GetColor(m_Material, osk::NewString("_Color")); }
    // Builds the prefab afresh on each call and returns a copy of it, not the prefab. It also
    // replaces m_Line, so after a second call the first marker's line can no longer be reached
    // through that field.
    OrderMarker* MakeMarker(bool withPing)
    {
        ::GameObject& lineObject = *MakeGameObject("Line");
        AddComponent(lineObject, "MeshFilter");
        m_Line = AddGame<SegmentStrip>(lineObject, "SegmentStrip");
        OrderMarker* prefab = AddGame<OrderMarker>(*MakeGameObject("Marker"), "OrderMarker");
        prefab->pingPrefab = withPing ? m_PingPrefab : nullptr;
        // The line is an object outside the marker prefab, so the copy still refers to this same
        // strip, and a test can read the drawn mesh through m_Line.
        prefab->line = m_Line;
        prefab->startGap = 0.5f;
        prefab->endGap = 0.25f;
        // Switched off before it is copied, because the tests expect the marker to stay inactive
        // until a long enough drag shows it.
        te::GameObject::SetActive(te::Component::get_gameObject(prefab), false);
        OrderMarker* marker = Keep(OrderMarker::Create(prefab, Vector3{}, kNoTurn));
        if (marker != nullptr)
            Keep(marker->ping.Get());
        return marker;
    }

    te::Material* m_Material = nullptr;
    FadingPing* m_PingPrefab = nullptr;
    SegmentStrip* m_Line = nullptr;
};

TEST_F(OrderMarkerTest, ThePingHoldsThenFadesKeepingItsColourAndHides)
{
    FadingPing* ping = Keep(FadingPing::Create(m_PingPrefab, Vector3{}, kNoTurn));
    ASSERT_NE(ping, nullptr);
    EXPECT_NE(ping, m_PingPrefab);
    EXPECT_FALSE(Active(ping));

    ping->Show(Vector3{3.0f, 0.0f, 1.0f});
    EXPECT_TRUE(Active(ping));
    EXPECT_FLOAT_EQ(ping->GetPosition().x, 3.0f);
    EXPECT_EQ(Colour().a, 1.0f);
    std::vector<float> alphas;
    // The bound of 20 frames ends the loop even if the ping never hides. Each pass stores one
    // alpha, the frame in which the ping hides included.
    for (int frame = 0; frame < 20 && Active(ping); ++frame)
    {
        RunFrame();
        alphas.push_back(Colour().a);
    }
    EXPECT_FALSE(Active(ping));
    // 0.1 s of hold and 0.1 s of fade in 0.02 s frames, a frame either way for where the delayed
    // call lands.
    ASSERT_GE(alphas.size(), 9u);
    ASSERT_LE(alphas.size(), 12u);
    EXPECT_EQ(alphas[0], 1.0f);
    // Four frames are 0.08 s, still inside the 0.1 s hold.
    EXPECT_EQ(alphas[3], 1.0f);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_LE(alphas[i], alphas[i - 1]) << i;
    // The value before the last has to lie strictly between 0 and 1, so a ping that jumped from
    // opaque to hidden would fail here.
    EXPECT_GT(alphas[alphas.size() - 2], 0.0f);
    EXPECT_LT(alphas[alphas.size() - 2], 1.0f);
    EXPECT_EQ(alphas.back(), 0.0f);
    const te::Color colour = Colour();
    EXPECT_FLOAT_EQ(colour.r, 0.2f);
    EXPECT_FLOAT_EQ(colour.g, 0.4f);
    EXPECT_FLOAT_EQ(colour.b, 0.6f);
}

TEST_F(OrderMarkerTest, ShowingThePingAgainRestartsItsHold)
{
    FadingPing* ping = Keep(FadingPing::Create(m_PingPrefab, Vector3{}, kNoTurn));
    ping->Show(Vector3{});
    RunFrames(4); // 0.08 s: still holding
    ping->Show(Vector3{1.0f, 0.0f, 0.0f});
    RunFrames(4); // 0.16 s after the first show, 0.08 s after the second
    EXPECT_EQ(Colour().a, 1.0f);
    EXPECT_TRUE(Active(ping));
    // Seven frames after the second show make 0.14 s, past the 0.1 s hold, so the fade has begun.
    RunFrames(3);
    EXPECT_LT(Colour().a, 1.0f);
    // Shown again while fading: full opacity, no fade until the new hold ends.
    ping->Show(Vector3{});
    EXPECT_EQ(Colour().a, 1.0f);
    RunFrames(3);
    EXPECT_EQ(Colour().a, 1.0f);
    // With the three frames above this makes 0.3 s since the last show, beyond the 0.2 s of hold
    // and fade together.
    RunFrames(12);
    EXPECT_FALSE(Active(ping));
}

TEST_F(OrderMarkerTest, APingWithoutFadeTimeHidesWhenItsHoldEnds)
{
    // Set on the prefab before Create, so that the copy takes the zero over.
    m_PingPrefab->fadeTime = 0.0f;
    FadingPing* ping = Keep(FadingPing::Create(m_PingPrefab, Vector3{}, kNoTurn));
    ping->Show(Vector3{});
    // Eight frames are 0.16 s: past the hold of 0.1 s, but short of the 0.2 s that a ping with the
    // usual fade would need.
    RunFrames(8);
    EXPECT_FALSE(Active(ping));
}

TEST_F(OrderMarkerTest, OnlyADragPastTheMinimumShowsTheMarkerAndItsLine)
{
    OrderMarker* marker = MakeMarker(true);
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(marker->ping.Get(), nullptr);
    EXPECT_FALSE(Active(marker->ping));
    te::Transform* unit = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Unit")));

    // 1.5 is too short and 2.5 further down is enough, so the minimum lies between them. The drag
    // without a unit is long enough, yet has no starting point and shows nothing.
    marker->ShowDrag(unit, Vector3{1.5f, 0.0f, 0.0f});
    EXPECT_FALSE(Active(marker));
    marker->ShowDrag(nullptr, Vector3{5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Active(marker));
    marker->ShowDrag(unit, Vector3{2.5f, 0.0f, 0.0f});
    EXPECT_TRUE(Active(marker));
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 2.5f);

    // The mesh is read after a frame has run, and after a collection that it has to survive
    // through the strip's reference.
    RunFrame();
    osk::Collect();
    ASSERT_NE(m_Line->mesh.Get(), nullptr);
    const std::vector<Vector3> vertices = Elements<Vector3>(te::Mesh::get_vertices(m_Line->mesh));
    ASSERT_EQ(vertices.size(), 4u);
    // The line starts startGap past the unit and stops endGap short of the marker.
    EXPECT_NEAR(vertices[0].x, 0.5f, 1e-5f);
    // The marker stands at 2.5, and 2.5 - 0.25 = 2.25.
    EXPECT_NEAR(vertices[2].x, 2.25f, 1e-5f);
    EXPECT_NEAR(vertices[0].z, 0.25f, 1e-5f);

    // A shorter drag afterwards leaves the marker where it was.
    marker->ShowDrag(unit, Vector3{0.5f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(marker->GetPosition().x, 2.5f);
}

TEST_F(OrderMarkerTest, HidingWithAPingLeavesThePingWhereTheMarkerWas)
{
    OrderMarker* marker = MakeMarker(true);
    te::Transform* unit = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Unit")));
    marker->ShowDrag(unit, Vector3{0.0f, 0.0f, 4.0f});
    marker->Hide(true);
    EXPECT_FALSE(Active(marker));
    EXPECT_TRUE(Active(marker->ping));
    EXPECT_FLOAT_EQ(marker->ping->GetPosition().z, 4.0f);
    marker->Hide(false);
    // 0.3 s, enough for the whole hold and fade to run out.
    RunFrames(15);
    EXPECT_FALSE(Active(marker->ping));

    // A marker made without a ping prefab simply shows none.
    OrderMarker* plain = MakeMarker(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ping.Get(), nullptr);
    plain->ShowDrag(unit, Vector3{3.0f, 0.0f, 0.0f});
    // Asking for a ping when there is none must still hide the marker.
    plain->Hide(true);
    EXPECT_FALSE(Active(plain));
}
} // namespace
