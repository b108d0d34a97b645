#pragma once
// Game.ITouchContainer: an object that routes touch records to the handlers registered with it.
#include "Game/Interface/Touch/ITouchHandler.h"

namespace Game
{
struct ITouchContainer : osk::Object
{
    OSK_CLASS(osk::Object);

    // Nothing when already there; otherwise appended and the list sorted by touch depth.
    void AddHandler(ITouchHandler* handler);
    // Removes the first occurrence; true when one was removed.
    bool RemoveHandler(ITouchHandler* handler);
};
} // namespace Game
