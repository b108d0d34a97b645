#pragma once
// The hub of XR frame events: ten callback lists that the player loop runs at fixed points.
//
//   list 0, then 1   "Initialization/XREarlyUpdate"
//   list 2           "EarlyUpdate/XRUpdate"
//   list 3           "FixedUpdate/XRFixedUpdate"
//   list 9, then 4   the frame-started hook (list 9 only when it has entries, after a GPU wait)
//   list 5           the frame-complete hook
//   list 6           the post-present hook
//   list 7           a pause change (true when the player pauses)
//   list 8           never run
//
//   XRFrameEvents::Get().GetList(XRFrameEvents::kUpdate).Register(&UpdateInput);
//
// Created before every other XR static (order -100), or on first use when asked earlier. Main
// thread only.
#include "Runtime/Utilities/CallbackArray.h"

class XRFrameEvents
{
public:
    enum List
    {
        kEarlyUpdate = 0,
        kEarlyUpdateLate = 1,
        kUpdate = 2,
        kFixedUpdate = 3,
        kBeforeRender = 4,
        kFrameComplete = 5,
        kPostPresent = 6,
        kPauseChanged = 7,
        kUnused = 8,
        kBeforeRenderGPUWait = 9,
        kListCount = 10,
    };

    XRFrameEvents();
    ~XRFrameEvents();
    XRFrameEvents(const XRFrameEvents&) = delete;
    XRFrameEvents& operator=(const XRFrameEvents&) = delete;

    static XRFrameEvents& Get();
    static XRFrameEvents* GetIfCreated();

    CallbackArray& GetList(List list) { return m_Lists[list]; }
    CallbackArray1<bool>& GetPauseList() { return m_PauseList; }

    // Puts the hub's functions into the player loop's three phases and three frame hooks, and on
    // the player's pause-change list. Done at construction; again after a test cleared the loop.
    static void InstallPlayerLoopHooks();

    // What the player loop runs (public for the tests that drive a frame's points one by one).
    static void RunEarlyUpdate();
    static void RunUpdate();
    static void RunFixedUpdate();
    static void RunFrameStarted();
    static void RunFrameComplete();
    static void RunPostPresent();
    static void RunPauseChanged(bool paused);

private:
    CallbackArray m_Lists[kListCount];
    CallbackArray1<bool> m_PauseList; // list 7: takes the pause flag
};
