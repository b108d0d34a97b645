// Screen-edge anchoring: items placing one coordinate from the view edges, the safe edges or a
// reference object, in units or as a share of the edges; screens of the fit's sizes; safe-area
// changes re-placing only the items that follow them, with one subscription however often the
// anchor is applied and none left behind by a destroyed anchor.
#include <gtest/gtest.h>
#include <cmath>
#include "Game/Interface/Elements/ScreenAnchor.h"
#include "Game/Tests/Fixtures/InterfaceCameraFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::AnchorItem;
using Game::ScreenAnchor;
using Game::UiCamera;
using Game::ViewEdges;

struct ItemSpec
{
    int32_t side;
    float offset;
    int32_t mode = 0;
    bool safe = false;
    te::Transform* reference = nullptr;
};

class ScreenAnchorTest : public InterfaceCameraTest
{
protected:
    // An anchored object at position with the items; its start (Apply) runs on the next frame.
    ScreenAnchor* MakeAnchor(te::Vector3 position, std::initializer_list<ItemSpec> specs)
    {
        ::GameObject* gameObject = MakeGameObject("Anchored");
        te::Transform::set_position(te::GameObject::get_transform(Wrap<te::GameObject>(gameObject)), position);
        auto* anchor = AddGame<ScreenAnchor>(*gameObject, "ScreenAnchor");
        for (const ItemSpec& spec : specs)
            anchor->AddItem(Item(spec));
        return anchor;
    }
    static AnchorItem* Item(const ItemSpec& spec)
    {
        auto* item = static_cast<AnchorItem*>(osk::AllocateObject(AnchorItem::GetClass()));
        item->Ctor();
        item->side = spec.side;
        item->offset = spec.offset;
        item->offsetMode = spec.mode;
        item->useSafeArea = spec.safe;
        item->reference = spec.reference;
        return item;
    }
    te::Transform* MakeReference(te::Vector3 position)
    {
        te::Transform* transform = te::GameObject::get_transform(Wrap<te::GameObject>(MakeGameObject("Reference")));
        te::Transform::set_position(transform, position);
        return transform;
    }
    static te::Vector3 PositionOf(ScreenAnchor* anchor) { return te::Transform::get_position(anchor->GetTransform()); }
    // A camera at the origin whose view edges are set as given (no fit).
    UiCamera* CameraWithEdges(ViewEdges edges)
    {
        UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
        RunFrame();
        ui->SetViewEdges(edges);
        return ui;
    }
};

TEST_F(ScreenAnchorTest, EachItemSetsOneCoordinateFromItsEdgeOrReference)
{
    CameraWithEdges(ViewEdges{-568.0f, 568.0f, 426.0f, -426.0f});
    te::Transform* reference = MakeReference(te::Vector3{30.0f, 100.0f, 7.0f});
    struct Case
    {
        ItemSpec item;
        float x;
        float y;
    } cases[] = {
        {{Game::kAnchorLeft, 20.0f}, -548.0f, 5.0f},
        {{Game::kAnchorRight, 0.1f, Game::kAnchorOffsetShare}, 454.4f, 5.0f},
        {{Game::kAnchorTop, 10.0f, 0, false, reference}, 5.0f, 90.0f},
        {{Game::kAnchorLeft, 10.0f, 0, false, reference}, 40.0f, 5.0f},
        {{Game::kAnchorTop, 0.25f, Game::kAnchorOffsetShare}, 5.0f, 426.0f - 213.0f},
        {{Game::kAnchorBottom, 6.0f}, 5.0f, -420.0f},
        // Any other side acts as the bottom; any other mode is units.
        {{7, 6.0f, 4}, 5.0f, -420.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "side " << c.item.side << " offset " << c.item.offset);
        ScreenAnchor* anchor = MakeAnchor(te::Vector3{5.0f, 5.0f, 3.0f}, {c.item});
        anchor->Apply();
        const te::Vector3 p = PositionOf(anchor);
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.y, c.y, 1e-3f);
        EXPECT_EQ(p.z, 3.0f);
    }
}

TEST_F(ScreenAnchorTest, ACornerAnchorMovesBothCoordinatesAtStartAndTheLaterItemOnACoordinateWins)
{
    CameraWithEdges(ViewEdges{-568.0f, 568.0f, 426.0f, -426.0f});
    ScreenAnchor* corner =
        MakeAnchor(te::Vector3{0.0f, 0.0f, 2.0f}, {{Game::kAnchorLeft, 20.0f}, {Game::kAnchorTop, 20.0f}});
    ScreenAnchor* twice =
        MakeAnchor(te::Vector3{0.0f, 0.0f, 2.0f}, {{Game::kAnchorLeft, 20.0f}, {Game::kAnchorRight, 20.0f}});
    RunFrame(); // their start
    EXPECT_NEAR(PositionOf(corner).x, -548.0f, 1e-3f);
    EXPECT_NEAR(PositionOf(corner).y, 406.0f, 1e-3f);
    EXPECT_EQ(PositionOf(corner).z, 2.0f);
    EXPECT_NEAR(PositionOf(twice).x, 548.0f, 1e-3f);
}

TEST_F(ScreenAnchorTest, OnEveryScreenOfTheFitTheAnchorsHugTheVisibleEdges)
{
    struct Case
    {
        int width;
        int height;
    } cases[] = {{1136, 640}, {2048, 1536}, {960, 640}, {2436, 1125}, {640, 1136}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        m_Screen.m_Width = c.width;
        m_Screen.m_Height = c.height;
        // A camera away from the origin: the view edges are offsets from it.
        UiCamera* ui = MakeInterfaceCamera(te::Vector3{100.0f, -50.0f, -10.0f});
        RunFrame();
        const float size = Game::FitOrthographicSize(c.width, c.height, 1136.0f, 640.0f);
        const float halfWidth = size * static_cast<float>(c.width) / static_cast<float>(c.height);
        ScreenAnchor* topLeft =
            MakeAnchor(te::Vector3{0.0f, 0.0f, 1.0f}, {{Game::kAnchorLeft, 10.0f}, {Game::kAnchorTop, 10.0f}});
        ScreenAnchor* bottomRight =
            MakeAnchor(te::Vector3{0.0f, 0.0f, 1.0f},
                       {{Game::kAnchorRight, 0.5f, Game::kAnchorOffsetShare}, {Game::kAnchorBottom, 0.0f}});
        RunFrame();
        EXPECT_NEAR(PositionOf(topLeft).x, 100.0f - halfWidth + 10.0f, 0.05f);
        EXPECT_NEAR(PositionOf(topLeft).y, -50.0f + size - 10.0f, 0.05f);
        // Half the width in from the right edge is the camera's centre line.
        EXPECT_NEAR(PositionOf(bottomRight).x, 100.0f, 0.05f);
        EXPECT_NEAR(PositionOf(bottomRight).y, -50.0f - size, 0.05f);
        // The reference area is always inside the view.
        EXPECT_GE(halfWidth, 567.5f);
        EXPECT_GE(size, 320.0f);
        te::Object::DestroyImmediate(te::Component::get_gameObject(ui));
    }
}

TEST_F(ScreenAnchorTest, ASafeAreaChangeReplacesOnlyTheItemsThatFollowIt)
{
    // A landscape phone with a notch on the left: 44 pixels are outside the safe area.
    m_Screen.m_Safe = Rectf(44.0f, 0.0f, 1092.0f, 640.0f);
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    ScreenAnchor* safe =
        MakeAnchor(te::Vector3{0.0f, 0.0f, 0.0f}, {{Game::kAnchorLeft, 10.0f, 0, true}, {Game::kAnchorTop, 10.0f}});
    ScreenAnchor* plain = MakeAnchor(te::Vector3{0.0f, 0.0f, 0.0f}, {{Game::kAnchorLeft, 10.0f}});
    RunFrame();
    EXPECT_NEAR(PositionOf(safe).x, -568.0f + 44.0f + 10.0f, 0.05f);
    EXPECT_NEAR(PositionOf(safe).y, 310.0f, 0.05f);
    EXPECT_NEAR(PositionOf(plain).x, -558.0f, 0.05f);

    // Turned the other way, the notch is on the right and the left edge is the screen's again.
    te::Transform::set_position(safe->GetTransform(), te::Vector3{0.0f, 0.0f, 0.0f});
    te::Transform::set_position(plain->GetTransform(), te::Vector3{0.0f, 0.0f, 0.0f});
    ui->ApplySafeArea(te::Rect{0.0f, 0.0f, 1092.0f, 640.0f});
    EXPECT_NEAR(PositionOf(safe).x, -558.0f, 0.05f);
    EXPECT_EQ(PositionOf(safe).y, 0.0f); // the top item does not follow the safe area
    EXPECT_EQ(PositionOf(plain).x, 0.0f);
    EXPECT_NEAR(ui->GetSafeEdges().right, 568.0f - 44.0f, 0.05f);
}

TEST_F(ScreenAnchorTest, ApplyingAgainKeepsOneSubscriptionAndADestroyedAnchorLeavesNone)
{
    UiCamera* ui = MakeInterfaceCamera(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    ScreenAnchor* anchor = MakeAnchor(te::Vector3{0.0f, 0.0f, 0.0f}, {{Game::kAnchorLeft, 10.0f, 0, true}});
    RunFrame();
    anchor->Apply();
    anchor->Apply();
    ASSERT_TRUE(ui->SafeAreaChanged.HasHandlers());
    // One subscription: a single removal leaves none.
    ui->SafeAreaChanged.Unsubscribe<&ScreenAnchor::OnSafeAreaChanged>(anchor);
    EXPECT_FALSE(ui->SafeAreaChanged.HasHandlers());

    ScreenAnchor* doomed = MakeAnchor(te::Vector3{0.0f, 0.0f, 0.0f}, {{Game::kAnchorLeft, 10.0f, 0, true}});
    RunFrame();
    doomed->Apply();
    te::Object::DestroyImmediate(te::Component::get_gameObject(doomed));
    EXPECT_FALSE(ui->SafeAreaChanged.HasHandlers());
    LogCapture capture;
    ui->ApplySafeArea(te::Rect{10.0f, 0.0f, 1000.0f, 640.0f});
    EXPECT_FALSE(capture.Contains("ScreenAnchor")) << capture.Text();
}

TEST_F(ScreenAnchorTest, WithoutAnInterfaceCameraNothingMovesAndTheRefusalIsLogged)
{
    ScreenAnchor* anchor = MakeAnchor(te::Vector3{1.0f, 2.0f, 3.0f}, {{Game::kAnchorLeft, 10.0f}});
    LogCapture capture;
    RunFrame();
    EXPECT_TRUE(capture.Contains("ScreenAnchor on \"Anchored\" found no interface camera")) << capture.Text();
    EXPECT_EQ(PositionOf(anchor).x, 1.0f);
}

TEST_F(ScreenAnchorTest, ADestroyedReferenceCountsAsUnsetAndItemsCanBeRemoved)
{
    CameraWithEdges(ViewEdges{-568.0f, 568.0f, 426.0f, -426.0f});
    te::Transform* reference = MakeReference(te::Vector3{0.0f, 100.0f, 0.0f});
    ScreenAnchor* anchor = MakeAnchor(te::Vector3{0.0f, 0.0f, 0.0f}, {{Game::kAnchorTop, 10.0f, 0, false, reference}});
    te::Object::DestroyImmediate(te::Component::get_gameObject(reference));
    anchor->Apply();
    EXPECT_NEAR(PositionOf(anchor).y, 416.0f, 1e-3f);

    AnchorItem* left = Item({Game::kAnchorLeft, 0.0f});
    AnchorItem* right = Item({Game::kAnchorRight, 0.0f});
    anchor->AddItem(left);
    anchor->AddItem(right);
    EXPECT_TRUE(anchor->RemoveItem(right));
    EXPECT_FALSE(anchor->RemoveItem(right));
    anchor->Apply();
    EXPECT_NEAR(PositionOf(anchor).x, -568.0f, 1e-3f);
    anchor->RemoveLastItem(); // left
    anchor->RemoveLastItem(); // the top item
    anchor->RemoveLastItem(); // nothing left: nothing happens
    EXPECT_EQ(anchor->items->size, 0);
}
} // namespace
