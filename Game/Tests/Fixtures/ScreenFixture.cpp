/*
 * Builds interface pieces on fresh scene objects for tests of the game's screens, wiring by hand
 * the references between them. SetUp adds the audio bindings and the sounds to the stored-progress
 * scene. The widget makers put their components on a new object and move it to the interface
 * layer, while the root of a screen goes to the hidden one. The navigator maker joins screens and
 * pages by index, and CurrentPage reads the navigator's history back as a page name.
 */
#include "Game/Tests/Fixtures/ScreenFixture.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Interface/Meshes/UiQuad.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace te = TevraEngine;

namespace
{
// The layer belongs to the game object, so passing one component moves its siblings on that object
// too.
void OnInterfaceLayer(te::Component* component)
{
    te::GameObject::set_layer(te::Component::get_gameObject(component), Game::kInterfaceLayer);
}
} // namespace

// The base class's list is not consulted, so the game and test images have to be named here beside
// the audio module.
std::vector<const char*> ScreenTest::ModuleAssemblies() const
{
    return {Game::kGameImageName, gametests::kImageName, te::kAudioModuleImageName};
}

void ScreenTest::SetUp()
{
    StoredProgressTest::SetUp();
    RegisterAudioBindings();
    StartSounds();
}

void ScreenTest::TearDown()
{
    StoredProgressTest::TearDown();
}

Game::UiLabel* ScreenTest::MakeLabel(const char* name)
{
    ::GameObject& object = *MakeGameObject(name);
    // The filter and the text builder are already on the object when the label joins it.
    AddComponent(object, "MeshFilter");
    AddGame<Game::TextMeshBuilder>(object, "TextMeshBuilder");
    auto* label = AddGame<Game::UiLabel>(object, "UiLabel");
    OnInterfaceLayer(label);
    return label;
}

Game::UiButton* ScreenTest::MakeButton(const char* name)
{
    auto* button = AddGame<Game::UiButton>(*MakeGameObject(name), "UiButton");
    OnInterfaceLayer(button);
    return button;
}

Game::UiTapButton* ScreenTest::MakeToggle(const char* name)
{
    auto* toggle = AddGame<Game::UiTapButton>(*MakeGameObject(name), "UiTapButton");
    OnInterfaceLayer(toggle);
    return toggle;
}

Game::UiImage* ScreenTest::MakeImage(const char* name)
{
    ::GameObject& object = *MakeGameObject(name);
    AddComponent(object, "MeshFilter");
    auto& renderer = *static_cast<::Renderer*>(AddComponent(object, "MeshRenderer"));
    AddGame<Game::UiQuad>(object, "UiQuad");
    auto* image = AddGame<Game::UiImage>(object, "UiImage");
    OnInterfaceLayer(image);
    ::Material* material = ::Material::CreateMaterial(FindShaderByName("Standard"), 0);
    // The material is an object of its own, apart from the game object, so its instance ID is
    // recorded separately, as MakeTexture does for its texture.
    m_Created.push_back(material->GetInstanceID());
    renderer.SetMaterial(material);
    return image;
}

// The children are separate objects numbered from 0: a switch "Tabs" with 2 children gets "Tabs 0"
// and "Tabs 1".
Game::UiSwitch* ScreenTest::MakeSwitch(const char* name, int children)
{
    auto* element = AddGame<Game::UiSwitch>(*MakeGameObject(name), "UiSwitch");
    OnInterfaceLayer(element);
    element->children = osk::NewList(osk::GetListClass(Game::UiElement::GetClass()));
    for (int i = 0; i < children; ++i)
    {
        auto* child = AddGame<Game::UiElement>(*MakeGameObject((std::string(name) + " " + std::to_string(i)).c_str()),
                                               "UiElement");
        OnInterfaceLayer(child);
        osk::ListAdd(element->children, &child);
    }
    // Runs after the list is filled, so index 0 names the first child.
    element->Select(0);
    return element;
}

// A screen "Shop" gets a second object "Shop Root". The two are tied through the root field, with
// no transform parent set here.
void ScreenTest::AttachRoot(Game::UiScreen* screen, const char* name)
{
    auto* root = AddGame<Game::UiElement>(*MakeGameObject((std::string(name) + " Root").c_str()), "UiElement");
    te::GameObject::set_layer(te::Component::get_gameObject(root), Game::kHiddenInterfaceLayer);
    screen->root = root;
}

// With screens {a, b} and pages {"Main", {0}} and {"Both", {0, 1}}, "Main" lists a and "Both"
// lists both. The indices follow the order of the first argument and are not checked here.
Game::ScreenNavigator* ScreenTest::MakeNavigator(
    std::initializer_list<Game::UiScreen*> screens,
    std::initializer_list<std::pair<const char*, std::vector<int32_t>>> pages)
{
    auto* navigator = AddGame<Game::ScreenNavigator>(*MakeGameObject("Screen Navigator"), "ScreenNavigator");
    for (Game::UiScreen* screen : screens)
        osk::ListAdd(navigator->screens, &screen);
    for (const auto& [pageName, listed] : pages)
    {
        auto* page = static_cast<Game::ScreenPage*>(osk::AllocateObject(Game::ScreenPage::GetClass()));
        // The constructor is called by hand after allocation; visibleScreens is appended to below
        // without being created here.
        page->Ctor();
        page->name = osk::NewString(pageName);
        for (int32_t index : listed)
            osk::ListAdd(page->visibleScreens, &index);
        osk::ListAdd(navigator->pages, &page);
    }
    // Comes last, once both lists are complete; called earlier it would meet a navigator without
    // pages.
    navigator->Reset();
    return navigator;
}

// The newest history entry is taken as the current page: with "Main" then "Shop" in it, size is 2
// and element 1 gives "Shop". A missing or empty history gives an empty string.
std::string ScreenTest::CurrentPage(Game::ScreenNavigator* navigator)
{
    osk::ListObject* history = navigator->history;
    if (history == nullptr || history->size == 0)
        return "";
    auto* page = *static_cast<Game::ScreenPage**>(osk::ListElementAddress(history, history->size - 1));
    return osk::ToUtf8(page->name);
}

std::string ScreenTest::TextOf(Game::UiLabel* label)
{
    osk::String* text = label->GetText();
    return text != nullptr ? osk::ToUtf8(text) : "<none>";
}

// Goes through virtual dispatch, so a class that overrides IsVisible gives its own answer.
bool ScreenTest::IsShown(Game::UiElement* element)
{
    return osk::CallVirtual<&Game::UiElement::IsVisible>(element);
}

te::Texture* ScreenTest::MakeTexture(const char* name)
{
    ::Texture2D* texture = CreateObjectFromCode<::Texture2D>();
    texture->SetName(name);
    m_Created.push_back(texture->GetInstanceID());
    return Wrap<te::Texture>(texture);
}
