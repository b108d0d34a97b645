/*
 * Turns application notifications into calls on listener objects. Each event a listener responds
 * to gets its own heap record, whose address travels through the notification centre as user data,
 * so one callback can find both listener and event. The same records serve to detect duplicates
 * and to undo the registration.
 */
#include "Classes/LifeCycleListener.h"
#include <vector>
#include "Platform/Foundation/NSNotificationCenter.h"

namespace
{
// Indexed by LifeCycleEvent, so the order must follow the enum: index 2 is
// kLifeCycleWillResignActive and the will-resign-active name.
const char* const kNotificationNames[kLifeCycleEventCount] = {
    "UIApplicationDidFinishLaunchingNotification",  "UIApplicationDidBecomeActiveNotification",
    "UIApplicationWillResignActiveNotification",    "UIApplicationDidEnterBackgroundNotification",
    "UIApplicationWillEnterForegroundNotification", "UIApplicationWillTerminateNotification",
};

// One observation of one event for one listener.
struct Observation
{
    LifeCycleListener* listener;
    LifeCycleEvent event;
    // What addObserver returned; removal needs it.
    uint64_t token;
};

// Main thread only, as the listeners' registration is.
std::vector<Observation*> s_Observations;

void Deliver(const NSNotification& notification, void* userData)
{
    const Observation* observation = static_cast<const Observation*>(userData);
    observation->listener->OnLifeCycleEvent(observation->event, notification);
}
} // namespace

const char* GetLifeCycleNotificationName(LifeCycleEvent event)
{
    // Out-of-range values, kLifeCycleEventCount included, give an empty string rather than null.
    return event >= 0 && event < kLifeCycleEventCount ? kNotificationNames[event] : "";
}

bool IsLifeCycleListenerObserving(const LifeCycleListener* listener, LifeCycleEvent event)
{
    for (const Observation* observation : s_Observations)
    {
        if (observation->listener == listener && observation->event == event)
            return true;
    }
    return false;
}

void ShellAddLifeCycleListener(LifeCycleListener* listener)
{
    if (listener == nullptr)
        return;
    for (int i = 0; i < kLifeCycleEventCount; ++i)
    {
        const LifeCycleEvent event = static_cast<LifeCycleEvent>(i);
        // Duplicates are checked per event, so adding a listener again picks up only events not
        // yet observed.
        if (!listener->RespondsTo(event) || IsLifeCycleListenerObserving(listener, event))
            continue;
        // Allocated singly so that its address holds while the vector grows.
        Observation* observation = new Observation{listener, event, 0};
        observation->token =
            NSNotificationCenter::defaultCenter()->addObserver(kNotificationNames[i], &Deliver, observation);
        s_Observations.push_back(observation);
    }
}

void ShellRemoveLifeCycleListener(LifeCycleListener* listener)
{
    for (size_t i = 0; i < s_Observations.size();)
    {
        Observation* observation = s_Observations[i];
        if (observation->listener != listener)
        {
            ++i;
            continue;
        }
        // Unregistering comes before the delete, or the centre would keep a dangling pointer.
        NSNotificationCenter::defaultCenter()->removeObserver(observation->token);
        delete observation;
        // Erasing moves the next record into slot i, so i stays put.
        s_Observations.erase(s_Observations.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
