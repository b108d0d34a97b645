#pragma once
// Game.ScreenLayout: the object at the centre of the view. It carries the built-in tag
// "GameController" (a built-in tag is defined in every project, so looking it up never fails);
// code that focuses the view moves it, and code that measures directions on screen measures
// from it.
// At start it gathers the cameras on itself and its children (the view's cameras ride on it).
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct ScreenLayout : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr const char* kTag = "GameController";

    osk::Ref<osk::Array> cameras; // Camera[], on this object and its children, inactive ones too

    void Ctor();
    // The ScreenLayout of the first game object tagged kTag; null when no object carries
    // the tag or it has no ScreenLayout (callers then leave the view as it is).
    static ScreenLayout* FindTaggedComponent();
    // Engine start: the cameras on this object and below it.
    void CollectChildren();

    // Engine message.
    void Start();
};
} // namespace Game
