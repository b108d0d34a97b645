/*
 * Turns the shell's numbered finger events into touch objects and passes them on to the touch
 * input code. A map from finger ID to touch keeps the same object from began to its end, so later
 * events update it in place.
 */
#include "PlatformDependent/iPhonePlayer/ShellTouches.h"
#include <algorithm>
#include <map>
#include <memory>
#include "Platform/UIKit/UITouch.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::map<int, std::shared_ptr<UITouch>>& LiveTouches()
{
    static std::map<int, std::shared_ptr<UITouch>> touches;
    return touches;
}

TouchSet AllLive()
{
    TouchSet all;
    for (const auto& entry : LiveTouches())
        all.push_back(entry.second);
    return all;
}

void Dispatch(const std::shared_ptr<UITouch>& touch)
{
    ProcessTouches({touch}, AllLive());
}
} // namespace

void DeliverShellTouch(int phase, int id, double x, double y, double timestamp)
{
    FAIL_IF(phase < UITouchPhaseBegan || phase > UITouchPhaseCancelled, "Unknown touch phase %d", phase);
    auto& live = LiveTouches();
    auto found = live.find(id);
    if (phase == UITouchPhaseBegan)
    {
        // Ending the old touch erases its map entry, so found must not be used after this call.
        if (found != live.end())
            DeliverShellTouch(UITouchPhaseEnded, id, x, y, timestamp);
        auto touch = std::make_shared<UITouch>();
        touch->setView(GetTouchInput().GetMainView());
        touch->setPhase(UITouchPhaseBegan);
        touch->setLocation({x, y});
        touch->setPreviousLocation({x, y});
        touch->setTimestamp(timestamp);
        touch->setTapCount(1);
        live[id] = touch;
        Dispatch(touch);
        return;
    }
    if (found == live.end())
        return;
    // This shared pointer keeps the touch alive for Dispatch after its map entry is erased.
    std::shared_ptr<UITouch> touch = found->second;
    touch->setPhase(phase);
    // Must run before setLocation, which overwrites the position read here.
    touch->setPreviousLocation(touch->locationInView(nullptr));
    touch->setLocation({x, y});
    touch->setTimestamp(timestamp);
    // Erased before dispatch: with fingers 1 and 2 down, ending 1 delivers touch 1 with a live set
    // of only touch 2.
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
        live.erase(found);
    Dispatch(touch);
}

void ResetShellTouches()
{
    LiveTouches().clear();
}
