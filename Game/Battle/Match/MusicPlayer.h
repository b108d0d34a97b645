#pragma once
// Game.MusicPlayer: plays its tracks in turn, starting again after the last, with a pause of gap
// seconds of real time after each track ends, so the music goes on while the game is paused. It
// lives across scene loads, and a music player that a later scene brings while one is kept removes
// itself; each match start moves it to the next track. Time spent with the
// application out of focus does not count towards the pause.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct MusicPlayer : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> tracks; // AudioClip[]
    osk::Ref<TevraEngine::AudioSource> audioSource;
    bool playOnStart;
    float gap;
    int32_t playCount;
    float lastRealTime;
    float silence;
    bool playing;

    void Ctor();
    // The first music player loaded, or null.
    static MusicPlayer* FindAny();
    static void PlayNextIfPresent();
    // The next track in order; with no tracks nothing plays.
    void PlayNext();
    void Stop();
    void Awake();
    void Start();
    void Update();
    void OnApplicationFocus(bool focused);
};
} // namespace Game
