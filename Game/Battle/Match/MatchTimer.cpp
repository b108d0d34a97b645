#include "Game/Battle/Match/MatchTimer.h"
#include <string>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace
{
osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

void PrintTimeMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString("Print Time"));
}

std::string TwoDigits(int32_t value)
{
    return (value <= 9 ? "0" : "") + std::to_string(value);
}
} // namespace

void MatchTimer::Ctor()
{
    BehaviourBase::Ctor();
    paused = true;
    time = 0.0f;
}

void MatchTimer::Update()
{
    if (!paused)
        time += TevraEngine::Time::get_deltaTime();
}

float MatchTimer::GetTime()
{
    return time;
}

void MatchTimer::SetTime(float value)
{
    time = value;
}

MatchTimer* MatchTimer::FindAny()
{
    return TevraEngine::Object::FindObjectOfType<MatchTimer>();
}

void MatchTimer::OnMatchStarted(MatchRules*)
{
    paused = false;
}

void MatchTimer::OnMatchEnded(MatchRules*)
{
    paused = true;
}

osk::String* MatchTimer::ToString()
{
    return FormatTime(time);
}

osk::String* MatchTimer::FormatTime(float time)
{
    const int32_t minutes = TruncateToInt(time / 60.0f);
    const int32_t seconds = TruncateToInt(time - 60.0f * static_cast<float>(minutes));
    return osk::NewString((TwoDigits(minutes) + ":" + TwoDigits(seconds)).c_str());
}

void MatchTimer::PrintTime()
{
    TevraEngine::Debug::Log(osk::NewString(("Match time: " + std::to_string(time)).c_str()));
}

OSK_DEFINE_CLASS(MatchTimer, kGameImageName, kGameNamespace)
{
    d.Implements<IMatchListener>();
    OSK_FIELD(paused);
    OSK_FIELD(time);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
    OSK_METHOD(GetTime);
    OSK_METHOD(SetTime, "value");
    OSK_METHOD(FindAny);
    OSK_METHOD(OnMatchStarted, "rules", osk::kVirtual);
    OSK_METHOD(OnMatchEnded, "rules", osk::kVirtual);
    OSK_METHOD(ToString, osk::kVirtual);
    OSK_METHOD(FormatTime, "seconds");
    OSK_METHOD(PrintTime, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintTimeMenu));
}
} // namespace Game
