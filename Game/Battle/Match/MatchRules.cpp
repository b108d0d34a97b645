#include "Game/Battle/Match/MatchRules.h"
#include <algorithm>
#include "Game/Screens/Match/BriefingScreen.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* ListenerListClass()
{
    return osk::GetListClass(IMatchListener::GetClass());
}

// The listeners as they are when the call begins: one that joins or leaves meanwhile changes the
// next notification. The copy is a script array, where the collector sees the listeners.
template <void (IMatchListener::*Notify)(MatchRules*)>
void TellListeners(MatchRules* rules)
{
    osk::ListObject* list = rules->listeners;
    const int32_t count = list != nullptr ? list->size : 0;
    osk::Array* snapshot = osk::NewArray(IMatchListener::GetClass(), count);
    IMatchListener** copies = osk::ArrayElements<IMatchListener*>(snapshot);
    for (int32_t i = 0; i < count; ++i)
        osk::StoreReference(&copies[i], *static_cast<IMatchListener**>(osk::ListElementAddress(list, i)));
    for (int32_t i = 0; i < count; ++i)
        osk::CallVirtual<Notify>(copies[i], rules);
}
} // namespace

void MatchRules::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    running = false;
    listeners = osk::NewList(ListenerListClass());
    startedAt = 0.0f;
    playedSeconds = 0.0f;
}

void MatchRules::Start()
{
    osk::Array* found = TevraEngine::Component::GetComponentsInChildren<IMatchListener>(this);
    for (uint64_t i = 0; found != nullptr && i < found->length; ++i)
    {
        IMatchListener* listener = osk::ArrayElements<IMatchListener*>(found)[i];
        osk::ListAdd(listeners, &listener);
    }
    BriefingScreen* screen = BriefingScreen::Find();
    if (screen == nullptr)
    {
        // The menu's briefing stops game time while this scene loads; without a briefing of its
        // own to start it again, the battle runs at normal speed from the start.
        GameFlow::SetPaused(false);
        osk::CallVirtual<&MatchRules::StartMatch>(this);
    }
    else
        screen->Started.Subscribe<&MatchRules::OnStartRequested>(this);
}

MatchRules* MatchRules::FindAny()
{
    return TevraEngine::Object::FindObjectOfType<MatchRules>();
}

bool MatchRules::IsRunning()
{
    return running;
}

void MatchRules::SetRunning(bool value)
{
    running = value;
}

void MatchRules::Surrender() {}

void MatchRules::NotifyMatchStarted()
{
    startedAt = TevraEngine::Time::get_time();
    playedSeconds = 0.0f;
    TellListeners<&IMatchListener::OnMatchStarted>(this);
    running = true;
}

void MatchRules::NotifyMatchEnded()
{
    playedSeconds = GetPlayedSeconds();
    TellListeners<&IMatchListener::OnMatchEnded>(this);
    running = false;
}

float MatchRules::GetPlayedSeconds()
{
    if (!running)
        return playedSeconds;
    return std::max(TevraEngine::Time::get_time() - startedAt, 0.0f);
}

void MatchRules::OnStartRequested(BriefingScreen*)
{
    // The briefing's start button can be tapped again while its page is leaving: one start.
    if (running)
        return;
    osk::CallVirtual<&MatchRules::StartMatch>(this);
    if (InMatchScreen* screen = InMatchScreen::Find())
        screen->Open();
}

OSK_DEFINE_CLASS(MatchRules, kGameImageName, kGameNamespace)
{
    d.Abstract();
    OSK_FIELD(running, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(listeners, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ListenerListClass));
    OSK_FIELD(startedAt, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(playedSeconds, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_ABSTRACT(StartMatch);
    OSK_ABSTRACT(EndMatch);
    OSK_METHOD(Surrender, osk::kVirtual);
    OSK_METHOD(FindAny);
    OSK_METHOD(IsRunning);
    OSK_METHOD(SetRunning, "value");
    OSK_METHOD(NotifyMatchStarted);
    OSK_METHOD(NotifyMatchEnded);
    OSK_METHOD(GetPlayedSeconds);
    OSK_METHOD(OnStartRequested, "screen");
}
} // namespace Game
