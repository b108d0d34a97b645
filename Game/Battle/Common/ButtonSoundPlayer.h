#pragma once
// Game.ButtonSoundPlayer: plays a configured clip whenever one of a set of interface buttons is
// pressed or tap buttons tapped. Each button belongs to one set; the clips are looked up by
// button from tables filled at start.
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Widgets/UiTapButton.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
// Game.ButtonSoundSet: buttons sharing one clip.
struct ButtonSoundSet : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::Array> buttons; // UiButton[]
    osk::Ref<TevraEngine::AudioClip> clip;
};

// Game.TapSoundSet: tap buttons sharing one clip.
struct TapSoundSet : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<osk::Array> buttons; // UiTapButton[]
    osk::Ref<TevraEngine::AudioClip> clip;
};

struct ButtonSoundPlayer : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TevraEngine::AudioSource> audioSource;
    osk::Ref<osk::ListObject> buttonSounds; // List<ButtonSoundSet>
    osk::Ref<osk::ListObject> tapSounds;    // List<TapSoundSet>
    osk::Ref<osk::DictionaryObject> buttonClips; // UiButton -> AudioClip
    osk::Ref<osk::DictionaryObject> tapClips;    // UiTapButton -> AudioClip

    void Ctor();
    void Start();
    void OnButtonPressed(UiButton* button);
    void OnTapButtonTapped(UiTapButton* button);
};
} // namespace Game
