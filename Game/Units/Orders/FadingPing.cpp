/*
 * Shows a mark at a point, holds it opaque, then fades its material's alpha and switches its game
 * object off. Show starts the hold and books StartFade by name, StartFade loads fadeLeft, and
 * Update counts it down and ends with Hide. While fadeLeft is zero or below, Update does nothing,
 * which is what keeps the mark opaque during the hold.
 */
#include "Game/Units/Orders/FadingPing.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
// The faded colour property of the ping's material, and the method the hold ends with.
constexpr const char* kColourProperty = "_Color";
// Must match the name StartFade is registered under, because the delayed call finds the method by
// this string.
constexpr const char* kStartFadeMethod = "StartFade";
} // namespace

void FadingPing::Ctor()
{
    BehaviourBase::Ctor();
}

FadingPing* FadingPing::Create(FadingPing* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    if (!TevraEngine::Object::op_Implicit(prefab))
        return nullptr;
    FadingPing* ping = TevraEngine::Object::Instantiate(prefab, position, rotation);
    if (TevraEngine::Object::op_Implicit(ping))
        TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(ping), false);
    return ping;
}

void FadingPing::Show(TevraEngine::Vector3 point)
{
    SetPosition(point);
    // Ends a fade left from an earlier Show; Update would otherwise go on lowering the alpha set
    // next.
    fadeLeft = 0.0f;
    SetAlpha(1.0f);
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), true);
    if (TevraEngine::Object::op_Implicit(animation))
        TevraEngine::Animation::PlayDefault(animation);
    osk::String* method = osk::NewString(kStartFadeMethod);
    // Drops a hold still pending. With a holdTime of 3 and a second Show after 2 seconds, the old
    // call would start the fade 1 second into the new hold.
    TevraEngine::ScriptBehaviour::CancelInvoke(this, method);
    TevraEngine::ScriptBehaviour::Invoke(this, method, holdTime);
}

void FadingPing::StartFade()
{
    fadeLeft = fadeTime;
    // Update passes over a fadeLeft of zero, so a ping without a fade has to be hidden here.
    if (fadeLeft <= 0.0f)
        Hide();
}

void FadingPing::SetAlpha(float alpha)
{
    if (!TevraEngine::Object::op_Implicit(material))
        return;
    osk::String* property = osk::NewString(kColourProperty);
    TevraEngine::Color colour = TevraEngine::Material::GetColor(material, property);
    colour.a = alpha;
    TevraEngine::Material::SetColor(material, property, colour);
}

void FadingPing::Hide()
{
    TevraEngine::GameObject::SetActive(TevraEngine::Component::get_gameObject(this), false);
}

void FadingPing::Update()
{
    if (fadeLeft <= 0.0f)
        return;
    fadeLeft -= TevraEngine::Time::get_deltaTime();
    const float fraction = fadeTime > 0.0f ? 1.0f - fadeLeft / fadeTime : 1.0f;
    // With a fadeTime of 2 and 0.5 left, the fraction is 0.75 and the alpha 0.25. The last step
    // can push the fraction above 1; the clamp then holds the alpha at 0.
    SetAlpha(NavUtility::LerpClamped(1.0f, 0.0f, fraction));
    if (fadeLeft <= 0.0f)
        Hide();
}

OSK_DEFINE_CLASS(FadingPing, kGameImageName, kGameNamespace)
{
    OSK_FIELD(holdTime);
    OSK_FIELD(fadeTime);
    OSK_FIELD(material);
    OSK_FIELD(animation);
    OSK_FIELD(fadeLeft, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Create, "prefab", "position", "rotation");
    OSK_METHOD(Show, "point");
    OSK_METHOD(StartFade);
    OSK_METHOD(SetAlpha, "alpha");
    OSK_METHOD(Hide);
    OSK_MESSAGE(Update);
}
} // namespace Game
