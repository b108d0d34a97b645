/*
 * Keeps touches in 128 slots and turns UIKit's stream of events into one settled list per frame.
 * ProcessTouches finds or claims a slot for a changed touch and folds the event into its record.
 * FinishTouchFrame then settles slots that got no event, copies the records to the published list,
 * advances the frame counter and frees finished slots. A slot's stamp is the frame it was last
 * written in; comparing it with the counter tells whether an event is the touch's first in that
 * frame. The free functions drive one shared TouchInput and connect it to the simulated mouse and
 * the new input backend.
 */
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include <algorithm>
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/AccelerationEvents.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/TouchMouseSimulation.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The default screen size query. Without a screen manager the size is zero, which puts every
// converted position at the origin.
Vector2f ScreenManagerSize()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!screen)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
}

void (*g_FrameEndHook)() = nullptr;

TouchMouseSimulation& Mouse()
{
    static TouchMouseSimulation mouse;
    return mouse;
}
} // namespace

TouchInput::TouchInput() : m_ScreenSize(&ScreenManagerSize)
{
    Clear();
}

TouchInput::~TouchInput() = default;

// The finger IDs are written here and nowhere else, so the constructor has to run this before a
// slot is used. Resetting the pointers also gives up this object's share in the UITouch objects.
void TouchInput::Clear()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        slot.touch = Touch();
        slot.touch.fingerId = i;
        slot.touch.phase = kTouchCancelled;
        slot.uiTouch.reset();
        slot.stamp = 0;
        slot.lastTimestamp = 0.0;
        slot.pendingEnd = 0;
        m_PublishedTouches[i].reset();
    }
    m_UsedSlotBound = 0;
    m_PublishedCount = 0;
}

// The counter restarts at 1 while cleared stamps are 0, so the first event in a slot counts as
// new. A stamp left over from a higher counter would look like the current frame, so the slots
// must be cleared together with it.
void TouchInput::Reset()
{
    Clear();
    m_FrameCounter = 1;
}

bool TouchInput::Contains(const std::vector<UIView*>& views, const UIView* view)
{
    return view && std::find(views.begin(), views.end(), view) != views.end();
}

Vector2f TouchInput::GetScreenSize() const
{
    return m_ScreenSize ? m_ScreenSize() : Vector2f(0.0f, 0.0f);
}

Vector2f TouchInput::ViewPointToScreen(double x, double y, const UIView* view) const
{
    const Vector2f screen = GetScreenSize();
    if (!view)
        return Vector2f(0.0f, 0.0f);
    // Scales by the share of the view and flips y. In a 375 by 667 view on a 750 by 1334 screen,
    // (100, 100) gives x = 100 / 375 * 750 = 200 and y = (1 - 100 / 667) * 1334 = 1134.
    const CGRect bounds = view->bounds();
    // A view without area has no scale: its touches land at the origin instead of at infinity.
    if (!(bounds.width > 0.0) || !(bounds.height > 0.0))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(static_cast<float>(x / bounds.width * screen.x),
                    static_cast<float>((1.0 - y / bounds.height) * screen.y));
}

// Returns the slot already following the touch, or claims the lowest free one, so low finger IDs
// are reused first. A slot whose end is waiting, or which ended in this frame, does not match: if
// the same UITouch object starts again, it gets a second slot and the unpublished end survives.
// Null means that all 128 slots are taken.
TouchInput::Slot* TouchInput::FindSlot(const std::shared_ptr<UITouch>& touch)
{
    const uint32_t frame = m_FrameCounter;
    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.uiTouch != touch || slot.pendingEnd != 0)
            continue;
        if (slot.stamp >= frame && IsOver(slot.touch.phase))
            continue;
        return &slot;
    }
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.uiTouch)
            continue;
        slot.uiTouch = touch;
        m_UsedSlotBound = std::max(m_UsedSlotBound, i + 1);
        return &slot;
    }
    return nullptr;
}

void TouchInput::ProcessTouches(const TouchSet& touches, const TouchSet& allTouches)
{
    if (!m_LegacyTracking)
        return;

    const uint32_t frame = m_FrameCounter;
    for (const std::shared_ptr<UITouch>& touch : touches)
    {
        // Ignored views are filtered before FindSlot, so their touches take up no slot.
        if (!touch || Contains(m_IgnoredViews, touch->view()))
            continue;
        Slot* slot = FindSlot(touch);
        if (!slot)
        {
            TEVRA_LOG_ERROR("Out of free touches!");
            continue;
        }
        Touch& record = slot->touch;
        // UIKit's phase number is stored unchanged, so TouchPhase has to keep the same numbering.
        const int phase = touch->phase();
        bool startFrame = false;
        if (phase == kTouchBegan)
        {
            // Starting the clock at the touch's own timestamp makes the first deltaTime zero;
            // otherwise it would count from whatever the slot held before.
            slot->lastTimestamp = touch->timestamp();
            startFrame = true;
        }
        else if (slot->stamp < frame)
            startFrame = true;
        else if (IsOver(phase))
        {
            // A touch that began in this frame stays published as began, so the press is not lost,
            // and its end waits in pendingEnd for the next frame. Zero can mean that nothing is
            // waiting because only ended (3) and cancelled (4) are stored there.
            if (record.phase == kTouchBegan)
                slot->pendingEnd = phase;
            else
                record.phase = phase;
        }
        else if (phase == kTouchMoved && record.phase == kTouchStationary)
            record.phase = kTouchMoved;

        if (startFrame)
        {
            // Deltas are sums over one frame, so only the frame's first event clears them. Two
            // events of 5 and 7 pixels in the same frame are published as 12.
            record.deltaTime = 0.0f;
            record.tapCount = 0;
            record.deltaPosition = Vector2f(0.0f, 0.0f);
            record.phase = phase;
            slot->pendingEnd = 0;
            record.pressure = 1.0f;
            record.maximumPossiblePressure = 1.0f;
            record.altitudeAngle = 0.0f;
            record.azimuthAngle = 0.0f;
        }
        UpdateSlot(*slot, *touch);
        slot->stamp = frame;
    }

    // A touch the system no longer lists without having ended it is cancelled.
    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        Slot& slot = m_Slots[i];
        // A touch with a waiting end is passed over: it may rightly be gone from the system's
        // list, and cancelling it now would hide its began phase.
        if (!slot.uiTouch || IsOver(slot.touch.phase) || slot.pendingEnd != 0)
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), slot.uiTouch) == allTouches.end())
            slot.touch.phase = kTouchCancelled;
    }
}

// Folds one event into the slot's record. It adds to the deltas and overwrites the rest, so
// ProcessTouches must have cleared the deltas first if this is the touch's first event of the
// frame.
void TouchInput::UpdateSlot(Slot& slot, const UITouch& touch)
{
    Touch& record = slot.touch;
    // The same view is used for measuring and for scaling below, so the point and the bounds it is
    // divided by belong together.
    const UIView* view = Contains(m_MainViewMeasured, touch.view()) ? m_MainView : touch.view();
    record.type = touch.type();

    CGPoint location;
    CGPoint previous;
    if (m_PreciseStylus && touch.type() == UITouchTypeStylus && IsStylusSupported())
    {
        location = touch.preciseLocationInView(view);
        previous = touch.precisePreviousLocationInView(view);
        record.azimuthAngle = static_cast<float>(touch.azimuthAngleInView(view));
        record.altitudeAngle = static_cast<float>(touch.altitudeAngle());
    }
    else
    {
        location = touch.locationInView(view);
        previous = touch.previousLocationInView(view);
    }

    record.position = ViewPointToScreen(location.x, location.y, view);
    record.rawPosition = Vector2f(static_cast<float>(location.x), static_cast<float>(location.y));
    const Vector2f before = ViewPointToScreen(previous.x, previous.y, view);
    // Both points are converted before subtracting, so the delta is in screen pixels and a finger
    // moving up gives a positive y.
    record.deltaPosition.x += record.position.x - before.x;
    record.deltaPosition.y += record.position.y - before.y;

    record.radius = static_cast<float>(touch.majorRadius());
    record.radiusVariance = static_cast<float>(touch.majorRadiusTolerance());
    record.tapCount = touch.tapCount();

    // A timestamp earlier than the last one counts as no time passed, so deltaTime cannot shrink
    // within a frame.
    const double elapsed = std::max(0.0, touch.timestamp() - slot.lastTimestamp);
    record.deltaTime = static_cast<float>(record.deltaTime + elapsed);
    slot.lastTimestamp = touch.timestamp();

    // Without a force reading, the pressure and its maximum keep the 1.0 set at the touch's first
    // event of the frame.
    if (touch.type() == UITouchTypeStylus || IsForceTouchCapable())
    {
        record.pressure = static_cast<float>(touch.force());
        record.maximumPossiblePressure = static_cast<float>(touch.maximumPossibleForce());
    }
    if (record.deltaTime < 0.0f)
        record.deltaTime = 0.0f;
    if (slot.lastTimestamp < 0.0)
        slot.lastTimestamp = 0.0;
}

void TouchInput::FinishTouchFrame()
{
    if (!m_LegacyTracking)
        return;
    const uint32_t frame = m_FrameCounter;

    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        Slot& slot = m_Slots[i];
        // Picks up ends put off in an earlier frame. A touch that begins and ends in frame 5 has
        // stamp 5, so it is skipped there and published as began; in frame 6 the stamp is older
        // and the touch becomes ended.
        if (!slot.uiTouch || slot.stamp >= frame || IsOver(slot.touch.phase) || slot.pendingEnd == 0)
            continue;
        slot.touch.phase = slot.pendingEnd;
        slot.pendingEnd = 0;
        slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.stamp = frame;
    }
    // What is still unstamped got no event in this frame, so the finger rests. This has to follow
    // the loop above, which would otherwise find its slots already stamped and leave their ends
    // waiting.
    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        Slot& slot = m_Slots[i];
        if (!slot.uiTouch || slot.stamp >= frame || IsOver(slot.touch.phase))
            continue;
        slot.touch.phase = kTouchStationary;
        slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.stamp = frame;
    }

    // The published list has no gaps, so an index is not a finger ID: with slots 0 and 2 in use,
    // index 1 holds finger 2.
    int count = 0;
    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        if (!m_Slots[i].uiTouch)
            continue;
        m_Published[count] = m_Slots[i].touch;
        m_PublishedTouches[count] = m_Slots[i].uiTouch;
        ++count;
    }
    // Entries beyond the new count would otherwise keep finished UITouch objects alive.
    for (int i = count; i < m_PublishedCount; ++i)
        m_PublishedTouches[i].reset();
    m_PublishedCount = count;

    // Advanced before the slots are freed, because the test below compares stamps with the new
    // counter and must also accept slots written in the frame just published.
    m_FrameCounter = frame + 1;

    for (int i = 0; i < m_UsedSlotBound; ++i)
    {
        // Finished slots are freed only after the copy above, so an ended touch is published once
        // before its finger ID becomes available again.
        Slot& slot = m_Slots[i];
        if (slot.stamp < m_FrameCounter && (!slot.uiTouch || IsOver(slot.touch.phase)))
            slot.uiTouch.reset();
    }
    // The bound shrinks from the top only. A free slot below a used one stays inside it, so the
    // loops still have to test uiTouch.
    while (m_UsedSlotBound > 0 && !m_Slots[m_UsedSlotBound - 1].uiTouch)
        --m_UsedSlotBound;
}

bool TouchInput::GetTouch(int index, Touch& out) const
{
    // Negative indices are refused as well as those past the count.
    if (index < 0 || index >= m_PublishedCount)
        return false;
    out = m_Published[index];
    return true;
}

// Counts fingers and styluses still down. A touch that ended in this frame is still in the
// published list but not in this count, which lets the simulated mouse release its button at the
// place where the finger lifted.
int TouchInput::GetActiveTouchCount() const
{
    int active = 0;
    for (int i = 0; i < m_PublishedCount; ++i)
    {
        const Touch& t = m_Published[i];
        if (!IsOver(t.phase) && t.type != UITouchTypeIndirect)
            ++active;
    }
    return active;
}

void TouchInput::SetTouchViewMode(UIView* view, int mode)
{
    // Removing the view from both lists first keeps it in at most one of them, without duplicates.
    // A mode other than 0 or 1 therefore returns the view to normal handling. The lists hold bare
    // pointers and do not keep a view alive.
    m_IgnoredViews.erase(std::remove(m_IgnoredViews.begin(), m_IgnoredViews.end(), view), m_IgnoredViews.end());
    m_MainViewMeasured.erase(std::remove(m_MainViewMeasured.begin(), m_MainViewMeasured.end(), view),
                             m_MainViewMeasured.end());
    if (!view)
        return;
    if (mode == 0)
        m_IgnoredViews.push_back(view);
    else if (mode == 1)
        m_MainViewMeasured.push_back(view);
}

// The screen is asked on the first call and the answer is kept, including the "no" given when
// there is no main screen.
bool TouchInput::IsForceTouchCapable()
{
    if (m_ForceTouchCapable < 0)
    {
        const UIScreen* screen = UIScreen::mainScreen();
        m_ForceTouchCapable = screen && screen->forceTouchCapability() == 2 ? 1 : 0;
    }
    return m_ForceTouchCapable == 1;
}

bool TouchInput::IsStylusSupported()
{
    if (m_StylusSupported < 0)
        m_StylusSupported = QuerySupportsStylus() ? 1 : 0;
    return m_StylusSupported == 1;
}

TouchInput& GetTouchInput()
{
    static TouchInput input;
    return input;
}

// The backend gets the changed touches whether or not legacy tracking is on. After that, exactly
// one path feeds the GUI: direct events here, or the slots and the simulated mouse at the end of
// the frame.
void ProcessTouches(const TouchSet& touches, const TouchSet& allTouches)
{
    if (NewInputBackend* backend = GetNewInputBackend())
        backend->ProcessTouches(touches);
    TouchInput& input = GetTouchInput();
    if (!input.IsLegacyTrackingEnabled())
    {
        TouchMouseSimulation::SendGUIEventsFromTouches(input, touches, GetGUIEventManager());
        return;
    }
    GetTouchInput().ProcessTouches(touches, allTouches);
}

void FinishTouchFrame()
{
    TouchInput& input = GetTouchInput();
    // Without legacy tracking only the touches and the simulated mouse rest; the new input
    // system's devices are still read every frame.
    if (input.IsLegacyTrackingEnabled())
    {
        // The mouse reads the list published by this call, so it must be updated second.
        input.FinishTouchFrame();
        Mouse().Update(input, GetInputManagerPtr(), GetGUIEventManager());
    }
    if (NewInputBackend* backend = GetNewInputBackend())
        backend->PollDevices();
    if (g_FrameEndHook)
        g_FrameEndHook();
}

void ResetTouchInput()
{
    GetTouchInput().Reset();
    ClearAccelerationEvents();
}

void InitializePlatformInput(bool enableNewInputBackend, bool disableOldInputManagerSupport)
{
    // A backend that cannot be created is only logged; start-up goes on with the legacy setting
    // that was asked for.
    if (enableNewInputBackend && !CreateNewInputBackend())
        ConsolePrintf("Could not initialize new input system\n");
    TouchInput& input = GetTouchInput();
    input.SetLegacyTrackingEnabled(!disableOldInputManagerSupport);
    if (!disableOldInputManagerSupport)
    {
        input.Reset();
        ClearAccelerationEvents();
    }
}

void ShutdownPlatformInput()
{
    DestroyNewInputBackend();
    TouchInput& input = GetTouchInput();
    if (input.IsLegacyTrackingEnabled())
        input.Reset();
    ClearAccelerationEvents();
    // The joystick names that devices (XR controllers among them) registered are held in the
    // engine's memory: they go now, while it is there, not with the process's statics after it.
    JoystickNames::Clear();
}

int GetTouchCount()
{
    return GetTouchInput().GetTouchCount();
}

bool GetTouch(int index, Touch& out)
{
    return GetTouchInput().GetTouch(index, out);
}

int GetActiveTouchCount()
{
    return GetTouchInput().GetActiveTouchCount();
}

uint32_t GetTouchFrameCounter()
{
    return GetTouchInput().GetFrameCounter();
}

void SetTouchViewMode(UIView* view, int mode)
{
    GetTouchInput().SetTouchViewMode(view, mode);
}

void SetPreciseStylusLocations(bool enabled)
{
    GetTouchInput().SetPreciseStylusLocations(enabled);
}

void SetTouchMainView(UIView* view)
{
    GetTouchInput().SetMainView(view);
}

bool IsForceTouchCapable()
{
    return GetTouchInput().IsForceTouchCapable();
}

bool IsStylusSupported()
{
    return GetTouchInput().IsStylusSupported();
}

bool IsTouchPressureSupported()
{
    return GetTouchInput().IsTouchPressureSupported();
}

// One hook is held at a time: a new one replaces the old, and null turns it off.
void SetTouchFrameEndHook(void (*hook)())
{
    g_FrameEndHook = hook;
}

bool IsMultiTouchEnabled()
{
    if (!Thread::IsMainThread())
        return false;
    const UIView* view = GetTouchInput().GetMainView();
    return view && view->isMultipleTouchEnabled();
}
