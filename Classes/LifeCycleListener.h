#pragma once
// Objects that follow the application's lifecycle through the default notification centre. A
// listener says which events it handles; ShellAddLifeCycleListener observes the matching
// application notifications for it.
#include <cstdint>

struct NSNotification;

enum LifeCycleEvent
{
    kLifeCycleDidFinishLaunching,
    kLifeCycleDidBecomeActive,
    kLifeCycleWillResignActive,
    kLifeCycleDidEnterBackground,
    kLifeCycleWillEnterForeground,
    kLifeCycleWillTerminate,
    kLifeCycleEventCount
};

// "UIApplicationDidFinishLaunchingNotification" and the others.
const char* GetLifeCycleNotificationName(LifeCycleEvent event);

class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    // Every event is optional: a listener handles those it answers true for.
    virtual bool RespondsTo(LifeCycleEvent) const { return false; }
    virtual void OnLifeCycleEvent(LifeCycleEvent, const NSNotification&) {}
};

// Observes, for the listener, the notification of each event it responds to. Adding a listener
// that is already observing changes nothing. Main thread.
void ShellAddLifeCycleListener(LifeCycleListener* listener);
// Ends the listener's observations (a listener must not outlive them; not during a post of one
// of its notifications).
void ShellRemoveLifeCycleListener(LifeCycleListener* listener);
// True when the listener hears the event through the notification centre.
bool IsLifeCycleListenerObserving(const LifeCycleListener* listener, LifeCycleEvent event);
