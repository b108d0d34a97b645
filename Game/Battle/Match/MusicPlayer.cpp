#include "Game/Battle/Match/MusicPlayer.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ClipArrayClass()
{
    return osk::GetArrayClass(te::AudioClip::GetClass(), 1);
}
} // namespace

void MusicPlayer::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    playOnStart = true;
    gap = 5.0f;
}

MusicPlayer* MusicPlayer::FindAny()
{
    return te::Object::FindObjectOfType<MusicPlayer>();
}

void MusicPlayer::PlayNextIfPresent()
{
    MusicPlayer* player = FindAny();
    if (te::Object::op_Inequality(player, nullptr))
        player->PlayNext();
}

void MusicPlayer::PlayNext()
{
    silence = 0.0f;
    if (tracks == nullptr || tracks->length == 0)
        return;
    const int32_t count = static_cast<int32_t>(tracks->length);
    const int32_t index = ((playCount % count) + count) % count;
    // The count wraps instead of overflowing on a very long run.
    playCount = static_cast<int32_t>(static_cast<uint32_t>(playCount) + 1u);
    te::AudioSource::set_clip(audioSource, osk::ArrayElements<te::AudioClip*>(tracks)[index]);
    te::AudioSource::Play(audioSource);
    playing = true;
}

void MusicPlayer::Stop()
{
    te::AudioSource::Stop(audioSource);
    playing = false;
}

void MusicPlayer::Awake()
{
    // One music player plays for the whole run: a scene loaded later that brings its own (the menu
    // again, or a battle map that also plays on its own) keeps the one already playing and removes
    // its own, which neither starts nor sounds.
    osk::Array* players = te::Object::FindObjectsOfType(te::TypeObjectFromHandle(MusicPlayer::GetClass()));
    for (uintptr_t i = 0; players != nullptr && i < players->length; ++i)
    {
        MusicPlayer* other = osk::ArrayElements<MusicPlayer*>(players)[i];
        // A player that removed itself is disabled: of two that wake together, one stays.
        if (other != this && te::Object::op_Implicit(other) && te::Behaviour::get_enabled(other))
        {
            te::Behaviour::set_enabled(this, false);
            te::Object::Destroy(te::Component::get_gameObject(this));
            return;
        }
    }
    te::Object::DontDestroyOnLoad(te::Component::get_gameObject(this));
}

void MusicPlayer::Start()
{
    lastRealTime = te::Time::get_realtimeSinceStartup();
    if (playOnStart)
        PlayNext();
    else
        Stop();
}

void MusicPlayer::Update()
{
    const float now = te::Time::get_realtimeSinceStartup();
    if (playing && !te::AudioSource::get_isPlaying(audioSource))
    {
        silence += now - lastRealTime;
        if (silence > gap)
            PlayNext();
    }
    lastRealTime = now;
}

void MusicPlayer::OnApplicationFocus(bool focused)
{
    if (!focused)
        lastRealTime = te::Time::get_realtimeSinceStartup();
}

OSK_DEFINE_CLASS(MusicPlayer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(tracks, osk::TypeIs(&ClipArrayClass));
    OSK_FIELD(audioSource);
    OSK_FIELD(playOnStart);
    OSK_FIELD(gap);
    OSK_FIELD(playCount, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastRealTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(silence, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(playing, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindAny);
    OSK_METHOD(PlayNextIfPresent);
    OSK_METHOD(PlayNext);
    OSK_METHOD(Stop);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnApplicationFocus);
}
} // namespace Game
