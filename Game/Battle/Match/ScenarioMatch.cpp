#include "Game/Battle/Match/ScenarioMatch.h"
#include <cmath>
#include <string>
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
constexpr const char* kEndMethod = "EndMatch";

template <class T>
T* Make()
{
    auto* made = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    made->Ctor();
    return made;
}
} // namespace

void ScenarioMatch::Ctor()
{
    MatchRules::Ctor();
    firstSetup = Make<SideSetup>();
    secondSetup = Make<SideSetup>();
    timeLimit = Make<TimeLimit>();
}

void ScenarioMatch::Start()
{
    PlaceCamera();
    MatchRules::Start();
}

void ScenarioMatch::PlaceCamera()
{
    ScreenLayout* view = ScreenLayout::FindTaggedComponent();
    if (view == nullptr)
        return;
    if (te::Object::op_Implicit(cameraStart.Get()))
    {
        view->SetPosition(te::Transform::get_position(cameraStart));
        return;
    }
    ControlArea* first = firstSetup != nullptr ? firstSetup->FirstArea() : nullptr;
    if (te::Object::op_Implicit(first))
        view->SetPosition(first->GetPosition());
}

void ScenarioMatch::StartMatch()
{
    if (firstSetup != nullptr)
        firstSetup->Apply();
    if (secondSetup != nullptr)
        secondSetup->Apply();
    if (timeLimit != nullptr && timeLimit->enabled)
    {
        const float seconds = timeLimit->seconds;
        if (std::isfinite(seconds) && seconds >= 0.0f)
            te::ScriptBehaviour::Invoke(this, osk::NewString(kEndMethod), seconds);
        else
            te::Debug::LogError(osk::NewString("Scenario match: a time limit of " + std::to_string(seconds) +
                                               " seconds is not a time; the match has no time limit"));
    }
    NotifyMatchStarted();
}

void ScenarioMatch::EndMatch()
{
    te::Time::set_timeScale(0.0f);
}

OSK_DEFINE_CLASS(ScenarioMatch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(cameraStart);
    OSK_FIELD(firstSetup);
    OSK_FIELD(secondSetup);
    OSK_FIELD(timeLimit);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(PlaceCamera);
    OSK_METHOD(StartMatch, osk::kVirtual);
    OSK_METHOD(EndMatch, osk::kVirtual);
}
} // namespace Game
