#pragma once
// Registrations of interest in an asset's changes, owned by the interested parties. A
// registration points back at the list it is in, so either side can end the relation: a
// registration leaves its list when it is destroyed or assigned another, and the list detaches
// every registration when its owner goes (NotifyAndDetach). The list never owns a registration.
//
//   ChangeCallback registration;
//   registration.Assign(ChangeCallback(&motion.GetChangeCallbacks(), this, &OnMotionChanged));
//   motion.GetChangeCallbacks().Notify(0);   // OnMotionChanged(this, 0)
//
// Main thread only.
#include "Runtime/Containers/DynamicArray.h"

class ChangeCallbackList;

// Event codes the owners pass: content cleared or replaced, owner destroyed.
enum ChangeCallbackEvent
{
    kChangeCallbackContentChanged = 0,
    kChangeCallbackOwnerDestroyed = 2,
};

class ChangeCallback
{
public:
    typedef void (*Function)(void* userData, int event);

    ChangeCallback() = default;
    // Describes a registration; Assign makes it real. Not registered by itself.
    ChangeCallback(ChangeCallbackList* list, void* userData, Function function)
        : m_List(list), m_UserData(userData), m_Function(function)
    {
    }
    ChangeCallback(const ChangeCallback&) = delete;
    ChangeCallback& operator=(const ChangeCallback&) = delete;
    ~ChangeCallback() { Leave(); }

    // Takes the other's list, user data and function and joins that list (leaving its own);
    // nothing happens when both name the same list and user data. An empty other only detaches.
    void Assign(const ChangeCallback& other);

    ChangeCallbackList* GetList() const { return m_List; }
    void* GetUserData() const { return m_UserData; }
    Function GetFunction() const { return m_Function; }

private:
    friend class ChangeCallbackList;
    void Leave();

    ChangeCallbackList* m_List = nullptr;
    void* m_UserData = nullptr;
    Function m_Function = nullptr;
};

class ChangeCallbackList
{
public:
    ChangeCallbackList();
    ChangeCallbackList(const ChangeCallbackList&) = delete;
    ChangeCallbackList& operator=(const ChangeCallbackList&) = delete;
    // The owner calls NotifyAndDetach before it goes; a list still holding registrations
    // detaches them quietly.
    ~ChangeCallbackList();

    // Calls every registration (user data, event) in registration order, over a copy of the
    // list: registrations added or removed by a callback neither disturb nor repeat the walk.
    void Notify(int event);
    // The owner goes: empties the list, then calls each former registration with event 2 and
    // detaches it.
    void NotifyAndDetach();

    size_t size() const { return m_Callbacks.size(); }

private:
    friend class ChangeCallback;
    void Add(ChangeCallback* callback);
    void Remove(ChangeCallback* callback);

    dynamic_array<ChangeCallback*> m_Callbacks;
};
