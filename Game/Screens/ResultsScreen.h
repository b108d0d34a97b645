#pragma once
// Game.ResultsScreen: the screen of a match's results. Here only what the match rules hand it:
// the loss counts, the counter figure, the time text, a plain or rated result with its title,
// icon and colour, the rating progress and a new rank's icon, kept until the interface toolkit
// draws them; Show pauses game time, and Closed is raised when the player leaves.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct ResultsScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<> Closed;
    int32_t playerLosses;
    int32_t enemyLosses;
    int32_t counterFigure;
    osk::Ref<osk::String> timeText;
    osk::Ref<osk::String> title;
    int32_t ratingChange;
    bool rated;
    osk::Ref<TevraEngine::Object> icon;
    TevraEngine::Color colour;
    float progressFrom;
    float progressTo;
    osk::Ref<TevraEngine::Object> rankIcon;
    int32_t rankIconFlag;
    float rankProgress;
    int32_t shown;

    void Ctor();
    static ResultsScreen* Find();
    void SetPlayerLosses(int32_t count);
    void SetEnemyLosses(int32_t count);
    void SetCounterFigure(int32_t figure);
    void SetTimeText(osk::String* text);
    void ShowPlainResult(osk::String* titleText, TevraEngine::Object* iconTexture, TevraEngine::Color titleColour);
    void ShowRatedResult(osk::String* titleText, int32_t change, TevraEngine::Object* iconTexture,
                         TevraEngine::Color titleColour);
    void ShowProgress(float from, float to);
    void ShowRankIcon(TevraEngine::Object* iconTexture, int32_t flag, float progress);
    // Shows the results and stops game time.
    void Show();
    // The player leaves the results.
    void Close();
};
} // namespace Game
