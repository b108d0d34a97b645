/*
 * Fills two tables from button to clip and plays the matching clip when a button reports a press
 * or a tap. Start walks the configured sets through one shared template, enters each button in the
 * table of its kind and subscribes this player to the button's event. The handlers then only look
 * up the sender and play its clip through audioSource, which both kinds share. The constructor has
 * to make the tables before Start fills them.
 */
#include "Game/Battle/Common/ButtonSoundPlayer.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The fields are declared with untyped array, list and dictionary types; these functions supply
// the exact element types when the fields are registered and the tables are made.
osk::Class* ButtonArrayClass()
{
    return osk::GetArrayClass(UiButton::GetClass(), 1);
}

osk::Class* TapArrayClass()
{
    return osk::GetArrayClass(UiTapButton::GetClass(), 1);
}

osk::Class* ButtonSetListClass()
{
    return osk::GetListClass(ButtonSoundSet::GetClass());
}

osk::Class* TapSetListClass()
{
    return osk::GetListClass(TapSoundSet::GetClass());
}

osk::Class* ButtonClipsClass()
{
    return osk::GetDictionaryClass(UiButton::GetClass(), te::AudioClip::GetClass());
}

osk::Class* TapClipsClass()
{
    return osk::GetDictionaryClass(UiTapButton::GetClass(), te::AudioClip::GetClass());
}

// Calls add(button, clip) for every button that is there of every set of the list.
template <class Set, class Button, class Add>
void ForEachListed(osk::ListObject* sets, Add add)
{
    // A null list ends the loop at once, and a set without a button array is skipped. add runs
    // once per listing, so a button listed twice would be subscribed twice.
    for (int32_t i = 0; sets != nullptr && i < sets->size; ++i)
    {
        Set* set = *static_cast<Set**>(osk::ListElementAddress(sets, i));
        if (set == nullptr || set->buttons == nullptr)
            continue;
        for (int64_t k = 0; k < static_cast<int64_t>(set->buttons->length); ++k)
        {
            Button* button = osk::ArrayElements<Button*>(set->buttons)[k];
            if (te::Object::op_Inequality(button, nullptr))
                add(button, static_cast<te::AudioClip*>(set->clip));
        }
    }
}

void PlayClip(te::AudioSource* source, osk::DictionaryObject* clips, osk::Object* button)
{
    // The lookup returns the address of the stored value, so null means the button has no entry.
    // An entry whose clip is null still passes this test.
    void* found = osk::DictionaryFind(clips, &button);
    if (found == nullptr)
        return;
    te::AudioSource::set_clip(source, *static_cast<te::AudioClip**>(found));
    te::AudioSource::Play(source);
}
} // namespace

void ButtonSoundPlayer::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    buttonClips = osk::NewDictionary(ButtonClipsClass());
    tapClips = osk::NewDictionary(TapClipsClass());
}

void ButtonSoundPlayer::Start()
{
    ForEachListed<ButtonSoundSet, UiButton>(buttonSounds, [this](UiButton* button, te::AudioClip* clip) {
        osk::DictionarySet(buttonClips, &button, &clip, false);
        button->Pressed.Subscribe<&ButtonSoundPlayer::OnButtonPressed>(this);
    });
    ForEachListed<TapSoundSet, UiTapButton>(tapSounds, [this](UiTapButton* button, te::AudioClip* clip) {
        osk::DictionarySet(tapClips, &button, &clip, false);
        button->Tapped.Subscribe<&ButtonSoundPlayer::OnTapButtonTapped>(this);
    });
}

void ButtonSoundPlayer::OnButtonPressed(UiButton* button)
{
    PlayClip(audioSource, buttonClips, button);
}

void ButtonSoundPlayer::OnTapButtonTapped(UiTapButton* button)
{
    PlayClip(audioSource, tapClips, button);
}

OSK_DEFINE_CLASS(ButtonSoundSet, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(buttons, osk::TypeIs(&ButtonArrayClass));
    OSK_FIELD(clip);
}

OSK_DEFINE_CLASS(TapSoundSet, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(buttons, osk::TypeIs(&TapArrayClass));
    OSK_FIELD(clip);
}

OSK_DEFINE_CLASS(ButtonSoundPlayer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(audioSource);
    OSK_FIELD(buttonSounds, osk::TypeIs(&ButtonSetListClass));
    OSK_FIELD(tapSounds, osk::TypeIs(&TapSetListClass));
    // The tables are not stored with the component, because Start rebuilds them from the two
    // lists.
    OSK_FIELD(buttonClips, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ButtonClipsClass));
    OSK_FIELD(tapClips, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&TapClipsClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnButtonPressed, "button");
    OSK_METHOD(OnTapButtonTapped, "button");
}
} // namespace Game
