/*
 * Builds interface elements and labels with real text meshes, and reads back what they show. The
 * readers go through the same calls the game offers, or through the mesh itself, so a test sees
 * the result and not the request that led to it.
 */
#include "Game/Tests/Fixtures/LabelWidgetFixture.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace te = TevraEngine;

::GameObject* LabelWidgetTest::Object(const char* name, te::Transform* parent)
{
    ::GameObject* gameObject = MakeGameObject(name);
    auto* script = Wrap<te::GameObject>(gameObject);
    // With false the object keeps its local placement under the new parent instead of its world
    // placement; a null parent leaves it at the root.
    te::Transform::SetParent(te::GameObject::get_transform(script), parent, false);
    te::GameObject::set_layer(script, Game::kInterfaceLayer);
    return gameObject;
}

Game::UiLabel* LabelWidgetTest::Label(const char* name, te::Transform* parent, bool withFont)
{
    ::GameObject* gameObject = Object(name, parent);
    // The mesh filter and the builder, with its font, are in place before the label is added, so
    // they are there whenever the label first looks for them.
    AddComponent(*gameObject, "MeshFilter");
    auto* builder = AddGame<Game::TextMeshBuilder>(*gameObject, "TextMeshBuilder");
    if (withFont)
    {
        // The font is made when the first label needs it and then shared by the later ones.
        if (m_Font == nullptr)
            m_Font = MakeFont();
        builder->font = m_Font;
    }
    return AddGame<Game::UiLabel>(*gameObject, "UiLabel");
}

te::Transform* LabelWidgetTest::TransformOf(te::Component* component)
{
    return te::Component::get_transform(component);
}

bool LabelWidgetTest::IsShown(Game::UiElement* element)
{
    // Dispatched through the runtime, so an override in a derived element answers and not just the
    // base method; SetVisible does the same.
    return osk::CallVirtual<&Game::UiElement::IsVisible>(element);
}

LabelWidgetTest::Shown LabelWidgetTest::ShownOf(std::initializer_list<Game::UiElement*> elements)
{
    Shown shown;
    // Results keep the order of the arguments, so they compare directly with a list such as {true,
    // false}.
    for (Game::UiElement* element : elements)
        shown.push_back(IsShown(element));
    return shown;
}

void LabelWidgetTest::SetVisible(Game::UiElement* element, bool visible)
{
    osk::CallVirtual<&Game::UiElement::SetVisible>(element, visible);
}

std::string LabelWidgetTest::TextOf(Game::UiLabel* label)
{
    osk::String* text = label->GetText();
    return text != nullptr ? osk::ToUtf8(text) : "<none>";
}

int LabelWidgetTest::QuadsOf(Game::UiLabel* label)
{
    Game::TextMeshBuilder* builder = label->GetBuilder();
    if (builder == nullptr)
        return 0;
    te::Mesh* mesh = te::MeshFilter::get_sharedMesh(builder->GetMeshFilter());
    // The vertex count is read from the engine mesh behind the script object. Each quad has four
    // vertices, so 12 vertices mean 3 glyphs.
    return mesh != nullptr ? reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetVertexCount() / 4 : 0;
}

te::Color LabelWidgetTest::ColourOf(Game::UiLabel* label)
{
    return label->GetColour();
}

int LabelWidgetTest::LayerOf(te::Component* component)
{
    return te::GameObject::get_layer(te::Component::get_gameObject(component));
}
