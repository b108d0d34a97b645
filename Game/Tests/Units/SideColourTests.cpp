// A unit or structure shows its side by the colour of its renderer's own material: the side's
// colour once it carries the side's tag, the other side's after it changes sides (a pooled body
// serves both), and its own colour while it carries no side's tag.
#include <gtest/gtest.h>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Common/SideColour.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace
{
namespace te = TevraEngine;

class SideColourTest : public GameSceneTest
{
protected:
    // A renderer showing a shared material of the colour own.
    ::Renderer* RendererOf(::GameObject& object, te::Color own)
    {
        auto* renderer = static_cast<::Renderer*>(AddComponent(object, "MeshRenderer"));
        ::Material* material = ::Material::CreateMaterial(nullptr, 0);
        m_Created.push_back(material->GetInstanceID());
        te::Material::SetColor(Wrap<te::Material>(material), osk::NewString("_Color"), own);
        renderer->SetMaterial(material);
        m_Shared = material;
        return renderer;
    }
    // The colour of the material the renderer shows.
    static te::Color Shown(::Renderer* renderer)
    {
        return te::Material::GetColor(Wrap<te::Material>(renderer->GetMaterial(0)), osk::NewString("_Color"));
    }
    ::Material* m_Shared = nullptr;
};

TEST_F(SideColourTest, TheBodyTakesItsSidesColourFollowsAChangeOfSideAndKeepsItsOwnWithoutOne)
{
    const te::Color blue{0.2f, 0.45f, 1.0f, 1.0f};
    const te::Color red{1.0f, 0.25f, 0.2f, 1.0f};
    const te::Color own{0.8f, 0.8f, 0.8f, 1.0f};
    ::GameObject& blueSide = *MakeGameObject("Blue");
    SetTag(blueSide, "Player");
    AddGame<Game::TeamInfo>(blueSide, "TeamInfo")->colour = blue;
    ::GameObject& redSide = *MakeGameObject("Red");
    SetTag(redSide, "Respawn");
    AddGame<Game::TeamInfo>(redSide, "TeamInfo")->colour = red;

    // Untagged at first: the material keeps its colour and stays the shared one.
    ::GameObject& body = *MakeGameObject("Body");
    ::Renderer* renderer = RendererOf(body, own);
    AddGame<Game::SideColour>(body, "SideColour");
    RunFrame();
    EXPECT_TRUE(te::Color::op_Equality(Shown(renderer), own));
    EXPECT_EQ(renderer->GetMaterial(0), m_Shared);

    SetTag(body, "Player");
    RunFrame();
    EXPECT_TRUE(te::Color::op_Equality(Shown(renderer), blue));
    // Tinted on a copy of its own: another body on the shared material is not coloured.
    EXPECT_NE(renderer->GetMaterial(0), m_Shared);
    EXPECT_TRUE(te::Color::op_Equality(
        te::Material::GetColor(Wrap<te::Material>(m_Shared), osk::NewString("_Color")), own));

    SetTag(body, "Respawn");
    RunFrame();
    EXPECT_TRUE(te::Color::op_Equality(Shown(renderer), red));
}

// Without a renderer on its object, or with no side of its tag, it tints nothing.
TEST_F(SideColourTest, WithoutARendererOrASideItChangesNothing)
{
    ::GameObject& bare = *MakeGameObject("Bare");
    SetTag(bare, "Player");
    auto* colour = AddGame<Game::SideColour>(bare, "SideColour");
    RunFrames(2);
    EXPECT_FALSE(te::Object::op_Implicit(colour->targetRenderer.Get()));

    ::GameObject& lone = *MakeGameObject("Lone");
    SetTag(lone, "Player");
    ::Renderer* renderer = RendererOf(lone, te::Color{0.5f, 0.5f, 0.5f, 1.0f});
    AddGame<Game::SideColour>(lone, "SideColour");
    RunFrames(2);
    EXPECT_TRUE(te::Color::op_Equality(Shown(renderer), te::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(renderer->GetMaterial(0), m_Shared);
}
} // namespace
