/*
 * Plays one clip: an unwrapped time in double precision and the wrapped clip time advance
 * together, clip events that are crossed fire, and then the fade weight is stepped.
 * UpdateAnimationState drives this through FireEvents and UpdateFading, and returns true when a
 * finished fade has stopped the state. An event callback can change the time or speed of the state
 * that is updating; the setters mark this in the event cursor, which FireEvents checks after each
 * callback. The state is also linked into a list on its clip, through which OnClipChanged
 * refreshes or detaches it.
 */
#include "Modules/Animation/AnimationState.h"
#include <cmath>
#include <limits>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kUnboundedStop = std::numeric_limits<float>::infinity();

// Folds c, the time since start, into a triangle wave; len must be above zero. With len 2, c = 3
// gives u = 1 and so start + 1 on the way back, while c = 4 gives u = -2 and so start.
float PingPong(float start, float len, float c)
{
    const float u = c - 2.0f * len * std::floor(c / (2.0f * len)) - len;
    return start + (len - std::fabs(u));
}

int SpeedSign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}
} // namespace

// Maps t into the clip range. The range is half open: t equal to stop already counts as past, so a
// loop gives start there, while the clamping modes return stop.
float WrapTime(float start, float stop, int32_t mode, float t)
{
    if (t >= start && t < stop)
        return t;
    const float len = stop - start;
    const bool past = t >= stop;
    switch (mode)
    {
        case kWrapOnce:
        case kWrapClampForever:
            return past ? stop : start;
        case kWrapLoop:
        case kWrapPingPong:
        {
            // A clip without length has nowhere to wrap to: it stays at its start.
            if (!(len > 0.0f))
                return start;
            // Floor rather than truncation keeps negative times in range. With start 1, stop 3 and
            // t = 6, c is 5 and the loop gives 1 + 5 - 2 * 2 = 2; t = 0 also gives 2.
            const float c = t - start;
            if (mode == kWrapLoop)
                return start + c - len * std::floor(c / len);
            return PingPong(start, len, c);
        }
        default:
            return t;
    }
}

AnimationState::AnimationState() : m_Name(kMemAnimation), m_ParentName(kMemAnimation), m_MixingTransforms(kMemAnimation)
{
    m_ClipLink.state = this;
}

AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    FreeCurves();
    // The clip's list refers to this state by plain pointer, so a node left linked would let
    // OnClipChanged write into a destroyed state.
    if (m_ClipLink.IsLinked())
        m_ClipLink.Unlink();
    // The wrapper outlives the state when scripts hold it: it must not point here any more.
    if (ScriptingObjectPtr wrapper = m_ScriptingHandle.Resolve())
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    m_ScriptingHandle.ReleaseAndClear();
}

// Resets playback to a disabled state of zero weight. Without a clip, the name and range keep the
// values they had.
void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone,
                          double currentTime)
{
    m_Clip = clip;
    Set(kClone, isClone);
    Set(kHasEvents, false);
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_ClipStart = range.first;
        m_ClipStop = range.second;
        m_ClipLink.InsertBefore(clip->GetClipStateList());
        m_Name = name;
        Set(kHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = kBlend;
    m_FadeOutLength = 0.0f;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_Time = 0.0;
    m_EventIndex = -1;
    m_LastGlobalTime = currentTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    m_Flags &= ~(kFading | kEnabled | kStopWhenFaded | kAutoDestroy | kAutoFadeOutStarted | kRemovePending);
    SetCursor(kCursorReseek);
    // Needs the range and m_Speed set above, because the stop time is derived from them; SetTime
    // then wraps with the new mode.
    SetWrapMode(wrapMode);
    SetTime(0.0);
    m_DirtyMask = kDirtyRebind | kDirtyResort;
}

// Uses the unwrapped time, so looping clips go past 1: time 3 with length 2 gives 1.5.
float AnimationState::GetNormalizedTime() const
{
    const float length = GetLength();
    return length > 0.0f ? static_cast<float>(m_Time / length) : 0.0f;
}

void AnimationState::SetTime(double t)
{
    m_Time = t;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, static_cast<float>(t));
    // The stored event index belongs to the old time; a reseek makes the next FireEvents search
    // again from the new one. It also tells a running FireEvents that its callback touched the
    // state.
    SetCursor(kCursorReseek);
}

// Derives the end that playback runs towards, which depends on the direction, so it must be
// refreshed after each change of speed or mode. Modes above kWrapOnce have no end and get an
// infinity that is never reached.
void AnimationState::UpdateStopTime()
{
    if (m_WrapMode > kWrapOnce)
        m_StopTime = m_Speed >= 0.0f ? kUnboundedStop : -kUnboundedStop;
    else
        m_StopTime = m_Speed >= 0.0f ? m_ClipStop : m_ClipStart;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, mode, static_cast<float>(m_Time));
    UpdateStopTime();
}

// Counts the lengths travelled since the clip start; an odd pass runs through the clip backwards.
// Floor matters before the start: with start 0 and length 2, time 5 is pass 2 and time -0.5 is
// pass -1, which is odd, where truncation would give 0.
int32_t AnimationState::PingPongPass(double time) const
{
    const double len = static_cast<double>(m_ClipStop) - m_ClipStart;
    if (!(len > 0.0))
        return 0;
    return static_cast<int32_t>(std::floor((time - m_ClipStart) / len));
}

void AnimationState::SetSpeed(float speed)
{
    // Paused means that an event callback set the speed to zero, and m_EventIndex still names that
    // event. Resuming steps past it in the direction the clip will run, so that it does not fire
    // twice; on an odd ping-pong pass that direction is opposite to the speed.
    if (GetCursor() == kCursorPaused)
    {
        if (speed != 0.0f)
        {
            int direction = speed > 0.0f ? 1 : -1;
            if (m_WrapMode == kWrapPingPong && (PingPongPass(m_Time) & 1) != 0)
                direction = -direction;
            SetCursor(kCursorNone);
            m_EventIndex += direction > 0 ? 1 : -1;
        }
    }
    else if (SpeedSign(speed) != SpeedSign(m_Speed))
    {
        // The next event lies on the other side of the current time once the direction changes.
        SetCursor(kCursorReseek);
    }
    m_Speed = speed;
    m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool on)
{
    if (on && !IsEnabled())
    {
        // Time spent disabled must not count: without this the first update would jump ahead by
        // the whole gap. Enabling an enabled state leaves the clock alone.
        if (const TimeManager* time = GetTimeManagerPtr())
            m_LastGlobalTime = time->GetCurTime();
    }
    Set(kEnabled, on);
}

void AnimationState::Stop()
{
    // Must be tested before kEnabled is cleared; a state that was already disabled is not marked
    // for removal.
    if (IsEnabled() && IsAutoDestroy())
        Set(kRemovePending, true);
    Set(kEnabled, false);
    m_Time = 0.0;
    m_WrappedTime = WrapTime(m_ClipStart, m_ClipStop, m_WrapMode, 0.0f);
    m_Flags &= ~(kFading | kStopWhenFaded);
    SetCursor(kCursorReseek);
}

// Starts a linear fade from the current weight, with the speed in weight per second: from 0.25 to
// 1 in 0.5 seconds is 1.5. Lengths up to 0.001 use a huge speed instead of dividing by almost
// zero.
void AnimationState::SetupFade(float target, float length, bool stopWhenFaded)
{
    float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A repeated request for the same target keeps the faster speed, so calling this every frame
    // cannot stretch a fade out endlessly.
    if (IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f)
    {
        if (std::fabs(m_FadeSpeed) > std::fabs(speed))
            speed = m_FadeSpeed;
    }
    // A weight already at its target would give speed 0, and StepFade would never see it pass the
    // target. The large positive speed ends the fade at the next step that has a positive dt.
    if (std::fabs(speed) <= 0.0001f)
        speed = 100000.0f;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    Set(kFading, true);
    Set(kStopWhenFaded, stopWhenFaded);
    Set(kAutoFadeOutStarted, false);
}

void AnimationState::ClearFade()
{
    m_Weight = 1.0f;
    m_Flags &= ~(kFading | kStopWhenFaded | kAutoFadeOutStarted);
}

// Moves the weight and ends the fade once it passes the target, or at once with force. Returns
// true only if the end of the fade also stopped the state.
bool AnimationState::StepFade(bool force, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    const bool ended =
        force || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!ended)
        return false;
    m_Weight = m_FadeTarget;
    const bool stop = Has(kStopWhenFaded);
    m_Flags &= ~(kFading | kAutoFadeOutStarted);
    if (!stop)
        return false;
    // Saved first, because Stop resets the wrapped time.
    m_StopWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

// Starts the automatic fade-out for the modes that end, then steps a running fade. It runs even
// when the time did not move, so a state with speed 0 still fades.
bool AnimationState::UpdateFading(float dt)
{
    if (!Has(kAutoFadeOutStarted) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Measures how far the time is inside the fade-out window. Playing forwards with stop 2,
        // fade length 0.5 and time 1.75, the window began at 1.5 and the overshoot is 0.25.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (m_StopTime - m_FadeOutLength)
                                                 : (m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            SetupFade(0.0f, m_FadeOutLength, true);
            // Has to follow SetupFade, which clears this flag; without it the fade would be set up
            // again on the next update.
            Set(kAutoFadeOutStarted, true);
            // The overshoot is a time in clip units handed to the fade as its first step; a zero
            // fade length forces the end, so the state stops in this same update.
            const bool stopped = StepFade(m_FadeOutLength == 0.0f, static_cast<float>(overshoot));
            if (IsFading())
                return StepFade(false, dt);
            return stopped;
        }
    }
    if (IsFading())
        return StepFade(false, dt);
    return false;
}

// Fires events from the cursor up to and including limit, in clip direction. Returns true when the
// pass ran to its end, and false when a callback requested a reseek, in which case the caller must
// not start a second pass. passBase and passTime are the wrapped and unwrapped time of the same
// moment, used to convert an event's clip time back to m_Time.
bool AnimationState::FireEvents(bool forward, Animation& component, float limit, float passBase, double passTime)
{
    dynamic_array<AnimationEvent>& events = m_Clip->GetEvents();
    const int32_t count = static_cast<int32_t>(events.size());
    if (GetCursor() == kCursorReseek)
    {
        // Both searches rely on events sorted by time and include one exactly at the current time.
        // With events at 0.5 and 1.0 and time 0.7, forward picks index 1 and backward index 0.
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
                found = events[static_cast<size_t>(i)].time >= m_WrappedTime ? i : -1;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                found = events[static_cast<size_t>(i)].time <= m_WrappedTime ? i : -1;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            SetCursor(kCursorNone);
        }
        else
        {
            // Nothing lies ahead in this direction: the cursor waits past the end, so that no
            // event behind the time fires from a stale index.
            m_EventIndex = forward ? count : -1;
            SetCursor(kCursorFoundNothing);
        }
    }
    if (m_EventIndex < 0)
        return true;
    while (m_EventIndex < count)
    {
        AnimationEvent& event = events[static_cast<size_t>(m_EventIndex)];
        if (forward ? event.time > limit : event.time < limit)
            return true;
        // Taken before the callback, so that its changes to the speed or time can be recognised
        // afterwards.
        const int speedSign = SpeedSign(m_SyncedSpeed);
        const float wrappedBefore = m_WrappedTime;
        const float eventTime = event.time;
        FireAnimationEvent(event, component, this, nullptr, nullptr);
        if (GetCursor() == kCursorReseek)
        {
            // The callback set the time, or the direction is the same after all. A new time stands
            // as it is, and m_EventChangedTime keeps the update from overwriting it; the cursor
            // stays on reseek.
            if (SpeedSign(m_SyncedSpeed) == speedSign || m_WrappedTime != wrappedBefore)
            {
                m_EventChangedTime |= m_WrappedTime != wrappedBefore;
                return false;
            }
            // Only the speed's sign changed, so the state is put exactly on the event, and the
            // rest of this step in the old direction is dropped.
            m_WrappedTime = eventTime;
            m_EventChangedTime = true;
            // Repeating modes must keep the laps already played. In a loop with passBase 0.5 and
            // passTime 4.5, an event at 1.0 gives m_Time 5.0.
            if (m_WrapMode == kWrapLoop || m_WrapMode == kWrapPingPong)
            {
                const bool backwardPingPong = m_WrapMode == kWrapPingPong && !forward;
                m_Time = backwardPingPong ? passTime - (eventTime - passBase) : passTime + (eventTime - passBase);
            }
            else
            {
                m_Time = eventTime;
            }
            if (m_SyncedSpeed != 0.0f)
            {
                // After a reversal the next event is the one before this in the old direction; a
                // reseek would find this same event again, since the search includes the current
                // time.
                m_EventIndex += forward ? -1 : 1;
                SetCursor(kCursorNone);
            }
            else
            {
                // The index stays on the fired event until SetSpeed gets a non-zero speed and
                // steps past it.
                SetCursor(kCursorPaused);
            }
            return false;
        }
        m_EventIndex += forward ? 1 : -1;
        if (m_EventIndex < 0)
            return true;
    }
    return true;
}

// Advances the state to globalTime. m_WrappedTime keeps its old value while events fire, because
// FireEvents seeks from it and compares against it; the new value is written only at the end.
bool AnimationState::UpdateAnimationState(Animation& component, double globalTime)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float d = m_SyncedSpeed * dt;
    if (d != 0.0f)
    {
        const double oldTime = m_Time;
        const float oldWrapped = m_WrappedTime;
        m_Time += d;
        const float advanced = m_WrappedTime + d;
        const bool forward = m_SyncedSpeed >= 0.0f;
        const float start = m_ClipStart;
        const float stop = m_ClipStop;
        const double len = static_cast<double>(stop) - start;
        const bool events = HasEvents() && m_Clip != nullptr;
        m_EventChangedTime = false;
        float w = advanced;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                w = advanced;
                if (events)
                    FireEvents(forward, component, advanced, oldWrapped, oldTime);
                break;
            case kWrapOnce:
            case kWrapClampForever:
                // Only the pose time is clamped; events are tested against the unclamped m_Time,
                // so one lying exactly on the end still fires.
                w = static_cast<float>(std::min(std::max(m_Time, static_cast<double>(start)), static_cast<double>(stop)));
                if (events)
                    FireEvents(forward, component, static_cast<float>(m_Time), oldWrapped, oldTime);
                break;
            case kWrapLoop:
            {
                // A clip without length stays at its start instead of dividing by zero.
                const double c = m_Time - start;
                w = len > 0.0 ? static_cast<float>(start + c - len * std::floor(c / len)) : start;
                if (!events)
                    break;
                // Crossing the end takes two passes: from 1.5 by 1 in a clip from 0 to 2, events
                // up to 2 fire first, then those from 0 to 0.5. A step over several lengths still
                // makes only these two passes.
                if (advanced >= stop)
                {
                    if (FireEvents(true, component, stop, oldWrapped, oldTime) && !m_EventChangedTime)
                    {
                        // The index is set by hand, since a reseek would search from the old
                        // wrapped time near the other end.
                        m_EventIndex = 0;
                        SetCursor(kCursorNone);
                        FireEvents(true, component, w, w, m_Time);
                    }
                }
                else if (advanced < start)
                {
                    if (FireEvents(false, component, start, oldWrapped, oldTime) && !m_EventChangedTime)
                    {
                        m_EventIndex = static_cast<int32_t>(m_Clip->GetEvents().size()) - 1;
                        SetCursor(kCursorNone);
                        FireEvents(false, component, w, w, m_Time);
                    }
                }
                else
                {
                    FireEvents(forward, component, w, oldWrapped, oldTime);
                }
                break;
            }
            case kWrapPingPong:
            {
                w = len > 0.0 ? PingPong(start, static_cast<float>(len), static_cast<float>(m_Time - start)) : start;
                if (!events)
                    break;
                const int32_t p0 = PingPongPass(oldTime);
                const int32_t p1 = PingPongPass(m_Time);
                const bool even = (p1 & 1) == 0;
                // The clip runs forwards on even passes with positive speed and on odd passes with
                // negative speed; otherwise it runs backwards.
                const bool clipForward = (even && m_SyncedSpeed >= 0.0f) || (!even && m_SyncedSpeed < 0.0f);
                if (p0 == p1)
                {
                    FireEvents(clipForward, component, w, oldWrapped, oldTime);
                    break;
                }
                // The old pass ran the other way, up to the end where the state turned.
                const float turn = clipForward ? start : stop;
                if (FireEvents(!clipForward, component, turn, oldWrapped, oldTime) && !m_EventChangedTime)
                {
                    const dynamic_array<AnimationEvent>& list = m_Clip->GetEvents();
                    const int32_t count = static_cast<int32_t>(list.size());
                    int32_t index = clipForward ? 0 : count - 1;
                    // The event on the turning point fired in the old pass.
                    if (count > 0 && list[static_cast<size_t>(index)].time == turn)
                        index += clipForward ? 1 : -1;
                    m_EventIndex = index;
                    SetCursor(kCursorNone);
                    FireEvents(clipForward, component, w, w, m_Time);
                }
                break;
            }
            default:
                TEVRA_LOG_ERROR_OBJECT(component.GetInstanceID(), "Unknown wrapMode");
                w = advanced;
                break;
        }
        // A time set by an event callback takes precedence over the computed one.
        if (!m_EventChangedTime)
            m_WrappedTime = w;
    }
    return UpdateFading(dt);
}

// Takes ownership of the pointer array, which must come from kMemAnimation because FreeCurves
// releases it there; the curves it points to are not freed.
void AnimationState::SetOwnedCurves(void** curves, size_t count)
{
    FreeCurves();
    m_Curves = curves;
    m_CurveCount = count;
    Set(kOwnsCurves, true);
}

// Borrows the array: FreeCurves has cleared kOwnsCurves, so this state will not free it, and the
// owner must keep it for as long as it is used here.
void AnimationState::ShareCurves(const AnimationState& from)
{
    FreeCurves();
    m_Curves = from.m_Curves;
    m_CurveCount = from.m_CurveCount;
}

void AnimationState::FreeCurves()
{
    if (Has(kOwnsCurves))
        TEVRA_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_CurveCount = 0;
    Set(kOwnsCurves, false);
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    for (const MixingTransform& entry : m_MixingTransforms)
    {
        // The first entry wins: adding the same transform again does not change its recursive
        // flag.
        if (entry.transform == transform)
            return;
    }
    m_MixingTransforms.push_back(MixingTransform{transform, recursive});
}

// An empty list means no restriction, so every transform is mixed.
bool AnimationState::ShouldMixTransform(const Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const MixingTransform& entry : m_MixingTransforms)
    {
        if (entry.transform == &transform || (entry.recursive && transform.IsChildOf(entry.transform)))
            return true;
    }
    return false;
}

// Refreshes the states in the clip's list after a change; a null clip detaches them all. The list
// is circular, and states is its head, which belongs to no state.
void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClip::StateListNode& states)
{
    for (AnimationClip::StateListNode* node = states.next; node != &states; node = node->next)
    {
        AnimationState& state = *static_cast<AnimationState*>(node->state);
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.Set(kHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.Set(kHasEvents, false);
        }
        state.m_DirtyMask |= kDirtyRebind;
    }
    if (clip == nullptr)
    {
        // Unlinking waits for its own loop, because the walk above still needs each node's next
        // pointer.
        while (states.next != &states)
            states.next->Unlink();
    }
}
