// Composite elements and copies: widgets spreading visibility through child elements, switches
// showing only their selection, elements destroying and cloning themselves, and clone sources
// giving their copies private meshes.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Elements/CloneSource.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Interface/Elements/UiWidget.h"
#include "Game/Tests/Fixtures/InterfaceFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::UiElement;
using Game::UiSwitch;
using Game::UiWidget;

class ElementCompositionTest : public InterfaceTest
{
protected:
    // The call is virtual, so a widget or switch passed in as a plain UiElement still runs its own
    // SetVisible and reaches its children.
    static void Show(UiElement* element, bool visible) { osk::CallVirtual<&UiElement::SetVisible>(element, visible); }
};

TEST_F(ElementCompositionTest, AWidgetReachesGrandchildrenOnlyThroughChildElements)
{
    // The chain is widget, child, grandchild. Nothing shows them first: elements start out
    // visible, as the untouched one called Under confirms below.
    UiWidget* widget = MakeElement<UiWidget>("Widget", "UiWidget", nullptr, 0.0f, 0.0f, 0.0f);
    UiWidget* child = MakeElement<UiWidget>("Child", "UiWidget", TransformOf(widget), 0.0f, 0.0f, 0.0f);
    UiElement* grandchild = MakeElement<UiElement>("Grandchild", "UiElement", TransformOf(child), 0.0f, 0.0f, 0.0f);
    // A plain object under the widget: no element, so it and what hangs below it are left alone.
    ::GameObject* plain = MakeGameObject("Plain");
    te::Transform* plainTransform = te::GameObject::get_transform(Wrap<te::GameObject>(plain));
    te::Transform::SetParent(plainTransform, TransformOf(widget), false);
    UiElement* under = MakeElement<UiElement>("Under", "UiElement", plainTransform, 0.0f, 0.0f, 0.0f);
    // A single call on the top widget; the grandchild is reached because its parent is a widget
    // that passes the change on in turn.
    Show(widget, false);
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(grandchild->IsVisible());
    EXPECT_TRUE(under->IsVisible());
    // The plain object has no element to ask for its visibility, so its layer is checked instead.
    EXPECT_EQ(te::GameObject::get_layer(Wrap<te::GameObject>(plain)), 0);
    Show(widget, true);
    EXPECT_TRUE(grandchild->IsVisible());
}

TEST_F(ElementCompositionTest, ASwitchShowsOnlyItsSelectionAndKeepsItAcrossHiding)
{
    UiSwitch* choice = MakeElement<UiSwitch>("Switch", "UiSwitch", nullptr, 0.0f, 0.0f, 0.0f);
    // The test creates the children list itself, and it has to exist before the first ListAdd.
    choice->children = osk::NewList(osk::GetListClass(UiElement::GetClass()));
    std::vector<UiElement*> children;
    for (int i = 0; i < 3; ++i)
    {
        UiElement* child = MakeElement<UiElement>("Option", "UiElement", TransformOf(choice), 0.0f, 0.0f, 0.0f);
        children.push_back(child);
        osk::ListAdd(choice->children, &child);
    }
    UiElement* empty = nullptr;
    osk::ListAdd(choice->children, &empty); // an empty entry is skipped
    // The lambda reads the elements anew on each call, so one helper serves for every step.
    auto shown = [&] {
        std::vector<bool> result;
        for (UiElement* child : children)
            result.push_back(child->IsVisible());
        return result;
    };
    choice->Select(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // Index 3 is inside the list but holds the empty entry, so no option is left to show. The
    // index is stored all the same.
    choice->Select(3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(choice->selected, 3);
    Show(choice, false);
    choice->Select(2); // while hidden: all hidden, the index stored
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    // Showing the switch again applies the index 2 stored while it was hidden, not the 3 that was
    // selected before.
    Show(choice, true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(ElementCompositionTest, DestroyingTwiceAndCloningAnElement)
{
    UiElement* element = MakeElement<UiElement>("Badge", "UiElement", nullptr, 0.0f, 0.0f, 0.0f);
    // The identity rotation has w = 1; four zeros would not be a rotation.
    const te::Quaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
    UiElement* copy = element->CloneAt(te::Vector3{7.0f, 8.0f, 0.0f}, identity);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, element);
    EXPECT_FLOAT_EQ(copy->GetPosition().x, 7.0f);
    // The game object is fetched while the copy is alive, since the copy cannot be asked for it
    // after the destruction.
    te::GameObject* gameObject = te::Component::get_gameObject(copy);
    te::Object::DestroyImmediate(gameObject);
    copy->DestroySelf(); // its object is gone: nothing happens
    // Unlike the immediate destruction above, this one is given a frame to take effect before it
    // is checked.
    element->DestroySelf();
    RunFrame();
    // The pointer itself is still not null. The engine's equality operator counts a destroyed
    // object as equal to null, so it is used here in place of a plain comparison.
    EXPECT_TRUE(te::Object::op_Equality(element, nullptr));
    EXPECT_TRUE(te::Object::op_Equality(gameObject, nullptr));
}

TEST_F(ElementCompositionTest, AClonedObjectSitsBesideItsSourceWithItsOwnMeshes)
{
    // The parent stands away from the origin so that world and local positions differ and a clone
    // placed under no parent would be noticed.
    UiElement* parent = MakeElement<UiElement>("Parent", "UiElement", nullptr, 100.0f, 0.0f, 0.0f);
    ::GameObject* sourceObject = MakeGameObject("Source");
    te::Transform* sourceTransform = te::GameObject::get_transform(Wrap<te::GameObject>(sourceObject));
    te::Transform::SetParent(sourceTransform, TransformOf(parent), false);
    te::Transform::set_localPosition(sourceTransform, te::Vector3{5.0f, 6.0f, 0.0f});
    auto* filter = Wrap<te::MeshFilter>(AddComponent(*sourceObject, "MeshFilter"));
    // Allocation and construction are separate steps, and Ctor has to run before the mesh is given
    // to the filter.
    auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(mesh);
    // The mesh is assigned before Clone is called, so there is something to copy.
    te::MeshFilter::set_sharedMesh(filter, mesh);
    auto* source = AddGame<Game::CloneSource>(*sourceObject, "CloneSource");
    Game::CloneSource* copy = source->Clone();
    ASSERT_NE(copy, nullptr);
    te::Transform* copyTransform = te::Component::get_transform(copy);
    EXPECT_EQ(te::Transform::GetParent(copyTransform), TransformOf(parent));
    // World x is the parent's 100 plus the local 5. With the parent check above, this shows that
    // the clone kept its local place.
    EXPECT_FLOAT_EQ(te::Transform::get_position(copyTransform).x, 105.0f);
    EXPECT_FLOAT_EQ(te::Transform::get_localPosition(copyTransform).y, 6.0f);
    // The filter is looked up on the clone's own object, so the checks below compare two separate
    // components.
    auto* copyFilter = te::GameObject::GetComponent<te::MeshFilter>(te::Component::get_gameObject(copy));
    te::Mesh* copyMesh = te::MeshFilter::get_sharedMesh(copyFilter);
    EXPECT_NE(copyMesh, nullptr);
    EXPECT_NE(copyMesh, mesh);
    // The source must keep the very mesh it had: the new one goes to the clone.
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(filter), mesh);
    // The test never sets copyMeshes, so copying is on by default.
    EXPECT_TRUE(copy->copyMeshes);
}
} // namespace
