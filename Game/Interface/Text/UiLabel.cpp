/*
 * Passes text and colour calls on to the text mesh builder, which holds the values; the label
 * itself keeps just a reference to that component. Each call goes through GetBuilder, so no setup
 * call is needed first. Setters reach the mesh at once, because the builder rebuilds or repaints
 * within the call.
 */
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
TextMeshBuilder* UiLabel::GetBuilder()
{
    if (!TevraEngine::Object::op_Implicit(builder))
        builder = TevraEngine::Component::GetComponent<TextMeshBuilder>(this);
    // A reference the engine's test rejects is returned as nullptr, so callers can use a plain
    // pointer test.
    return TevraEngine::Object::op_Implicit(builder) ? builder.Get() : nullptr;
}

void UiLabel::SetText(osk::String* value)
{
    if (TextMeshBuilder* shown = GetBuilder())
        shown->SetText(value);
}

osk::String* UiLabel::GetText()
{
    TextMeshBuilder* shown = GetBuilder();
    return shown != nullptr ? shown->GetText() : nullptr;
}

void UiLabel::SetAlpha(float value)
{
    if (TextMeshBuilder* shown = GetBuilder())
        shown->SetAlpha(value);
}

float UiLabel::GetAlpha()
{
    TextMeshBuilder* shown = GetBuilder();
    return shown != nullptr ? shown->GetAlpha() : 0.0f;
}

void UiLabel::SetColour(float r, float g, float b, float a)
{
    // The builder skips the repaint when the colour is unchanged, so setting the same colour again
    // is cheap.
    if (TextMeshBuilder* shown = GetBuilder())
        shown->SetColour(TevraEngine::Color{r, g, b, a});
}

TevraEngine::Color UiLabel::GetColour()
{
    TextMeshBuilder* shown = GetBuilder();
    return shown != nullptr ? shown->GetColour() : TevraEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
}

OSK_DEFINE_CLASS(UiLabel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(builder, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD(GetBuilder);
    OSK_METHOD(SetText, "value");
    OSK_METHOD(GetText);
    OSK_METHOD(SetAlpha, "value");
    OSK_METHOD(GetAlpha);
    OSK_METHOD(SetColour, "r", "g", "b", "a");
    OSK_METHOD(GetColour);
}
} // namespace Game
