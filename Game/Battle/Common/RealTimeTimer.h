#pragma once
// Game.RealTimeTimer: a countdown in real time, untouched by the game's time scale (it runs on in
// the pause menu). It raises Expired once and stands still until restarted; time spent while the
// application was suspended is not counted. Timers made by Create share one host object.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct RealTimeTimer : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // The name of the timers' shared host object.
    static constexpr const char* kHostName = "RealTimeTimers";

    osk::Event<RealTimeTimer*> Expired;
    bool paused;
    float duration;
    float elapsed;
    float lastRealTime;

    static RealTimeTimer* Create(float seconds);
    static void Destroy(RealTimeTimer* timer);
    float GetElapsed();
    // 1 for a timer of no duration.
    float GetProgress();
    void Restart(float seconds);
    void SetPaused(bool value);

    // Engine messages.
    void Start();
    void Update();
    void OnApplicationPause(bool pausing);
};
} // namespace Game
