#pragma once
// Game.MatchResultScreen: the page that ends a match: the playing time, both sides' losses, the
// resources collected, the result's title in its colour, and either the rating change with the
// rank insignia (rated matches) or the insignia alone. Game time stops while it is open. The rank
// progress bar then runs to its new value and, when the rank changed, the insignia flips to the
// new one: these animations play one after another, on real time, in the order they were queued.
// Continue raises its event; the match rules load the menu from it.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Meshes/UiImage.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiScreen.h"
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Screens/Menus/ImageSwapAnimation.h"
#include "Game/Screens/Menus/ValueTween.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Color.h"

namespace Game
{
struct MatchResultScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr const char* kPageName = "Results";
    static constexpr const char* kDefaultGainFormat = "+{0}";

    osk::Event<MatchResultScreen*> Continue;
    osk::Ref<UiLabel> ratedTitle;
    osk::Ref<UiLabel> unratedTitle;
    osk::Ref<UiLabel> firstCount;
    osk::Ref<UiLabel> secondCount;
    osk::Ref<UiLabel> thirdCount;
    osk::Ref<UiLabel> timeLabel;
    osk::Ref<UiLabel> pointsLabel;
    osk::Ref<UiLabel> pointsCaption;
    osk::Ref<UiImage> ratedInsignia;
    osk::Ref<UiImage> unratedInsignia;
    osk::Ref<UiSwitch> layoutSwitch;
    osk::Ref<UiButton> continueButton;
    osk::Ref<ValueTween> progressTween;
    osk::Ref<ImageSwapAnimation> insigniaFlip;
    osk::Ref<osk::String> gainFormat;
    osk::Ref<osk::ListObject> queue; // List<UiAnimation>, the playing one first

    void Ctor();
    static MatchResultScreen* Find();
    // Engine message.
    void Start();
    void Setup();
    void OnContinueClicked(UiButton* button);

    void SetTimeText(osk::String* text);
    void SetFirstCount(int32_t count);
    void SetSecondCount(int32_t count);
    void SetThirdCount(int32_t count);
    void SetPoints(int32_t points);
    void ShowRatedResult(osk::String* title, int32_t points, TevraEngine::Texture* insignia, TevraEngine::Color colour);
    void ShowUnratedResult(osk::String* title, TevraEngine::Texture* insignia, TevraEngine::Color colour);
    void AnimateProgress(float from, float to);
    void AnimateRankChange(TevraEngine::Texture* texture, float from, float to);
    void Enqueue(UiAnimation* animation);
    void OnAnimationFinished(UiAnimation* animation);
    // The result page, with game time stopped.
    void Open();
    // Game time runs again.
    void Close();
    // Override: leaving the page lets game time run again.
    void OnHidden();
};
} // namespace Game
