/*
 * Lets native plug-ins observe the profiler through tables of C-style functions. Category and
 * marker-created callbacks occupy fixed slots whose addresses are given to the profiler as user
 * data; a trampoline copies the slot under a lock and then calls the plug-in. Marker event
 * callbacks are instead heap records handed to the profiler directly, and a removed record waits
 * in one of two lists until a later frame end frees it. The tables at the end forward to one
 * process-wide instance, except for the frame callbacks, which go straight to the profiler.
 */
#include "Runtime/PluginInterface/PluginProfilerCallbacks.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const int32_t kPluginOk = 0;
// Covers a missing profiler, a null callback, full slots and most removals that match nothing.
const int32_t kPluginFailed = -1;
} // namespace

PluginProfilerCallbacks::PluginProfilerCallbacks(MemLabelId label)
    : m_Label(label), m_EventRegistrations(label), m_PendingFree{dynamic_array<ProfilerMarkerCallback*>(label),
                                                                 dynamic_array<ProfilerMarkerCallback*>(label)}
{
    // The trampolines are static and receive only a slot pointer, so each slot carries the way
    // back to the locks of its owner.
    for (Slot& slot : m_CategorySlots)
        slot.owner = this;
    for (Slot& slot : m_MarkerCreatedSlots)
        slot.owner = this;
    // The profiler may not exist yet; RemoveMarkerEventCallback then makes this registration when
    // it first needs it.
    if (ProfilerManager* profiler = GetProfilerManager())
    {
        profiler->RegisterFrameCallback(&FrameCallback, this);
        m_FrameCallbackRegistered = true;
    }
}

// Detaches everything from the profiler before freeing it, since the profiler holds pointers to
// this object, its slots and its records. Without a profiler there is nothing to detach from, but
// the records are still freed.
PluginProfilerCallbacks::~PluginProfilerCallbacks()
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler != nullptr)
    {
        if (m_FrameCallbackRegistered)
            profiler->UnregisterFrameCallback(&FrameCallback, this);
        for (Slot& slot : m_CategorySlots)
        {
            // Only a filled slot has a registration with the profiler to undo.
            if (slot.callback != nullptr)
                profiler->UnregisterCategoryCallback(&CategoryTrampoline, &slot);
        }
        for (Slot& slot : m_MarkerCreatedSlots)
        {
            if (slot.callback != nullptr)
                profiler->UnregisterMarkerCreatedCallback(&MarkerTrampoline, &slot);
        }
    }
    {
        ReadWriteLock::AutoWriteLock lock(m_EventLock);
        for (const MarkerRegistration& registration : m_EventRegistrations)
        {
            // Unlinked before it is freed, so the profiler is not left with a pointer to released
            // memory.
            if (profiler != nullptr)
                profiler->RemoveMarkerCallback(registration.record, registration.marker);
            FreeRecord(registration.record);
        }
        m_EventRegistrations.clear();
    }
    // Records already removed by plug-ins but still waiting for a frame end are in these lists and
    // no longer in m_EventRegistrations, so no record is freed twice.
    Mutex::AutoLock lock(m_FreeMutex);
    for (dynamic_array<ProfilerMarkerCallback*>& list : m_PendingFree)
    {
        for (ProfilerMarkerCallback* record : list)
            FreeRecord(record);
        list.clear();
    }
}

// Copies callback and user data together under the read lock, so a caller never pairs one
// registration's function with another's data. The lock is released on return.
PluginProfilerCallbacks::Slot PluginProfilerCallbacks::ReadSlot(ReadWriteSpinLock& lock, const Slot& slot)
{
    ReadWriteSpinLock::AutoReadLock guard(lock);
    return slot;
}

void PluginProfilerCallbacks::CategoryTrampoline(uint16_t category, void* slotPointer)
{
    const Slot* slot = static_cast<const Slot*>(slotPointer);
    // Working from a copy means no lock is held during the plug-in's call, so the callback may
    // itself add or remove callbacks, which takes the write lock.
    const Slot copy = ReadSlot(slot->owner->m_CategoryLock, *slot);
    if (copy.callback == nullptr)
        return; // cleared while the profiler was calling
    const ProfilerCategoryInfo& info = GetCategoryInfo(category);
    // Lives on the stack: the plug-in may use the description only during the call.
    const PluginProfilerCategoryDesc desc{category, 0, info.color, info.name};
    reinterpret_cast<PluginProfilerCategoryCallback>(copy.callback)(&desc, copy.userData);
}

// Works as CategoryTrampoline does, but under the lock of the marker-created slots and with the
// marker passed through unchanged.
void PluginProfilerCallbacks::MarkerTrampoline(const ProfilerMarker* marker, void* slotPointer)
{
    const Slot* slot = static_cast<const Slot*>(slotPointer);
    const Slot copy = ReadSlot(slot->owner->m_MarkerCreatedLock, *slot);
    if (copy.callback == nullptr)
        return;
    reinterpret_cast<PluginProfilerMarkerCreatedCallback>(copy.callback)(marker, copy.userData);
}

void PluginProfilerCallbacks::FrameCallback(void* self)
{
    static_cast<PluginProfilerCallbacks*>(self)->EndFrame();
}

// Claims the first free slot, a null callback marking it free, or returns null when all kSlotCount
// are in use. Nothing looks for duplicates, so the same pair added twice takes two slots.
PluginProfilerCallbacks::Slot* PluginProfilerCallbacks::TakeSlot(ReadWriteSpinLock& lock, Slot* slots, void* callback,
                                                                  void* userData)
{
    // The search and the fill share one write lock, so two threads cannot claim the same slot.
    ReadWriteSpinLock::AutoWriteLock guard(lock);
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (slots[i].callback == nullptr)
        {
            slots[i].callback = callback;
            slots[i].userData = userData;
            return &slots[i];
        }
    }
    return nullptr;
}

// Frees the first slot holding exactly this callback and user data, and returns it so the caller
// can unregister the same address from the profiler. A pair added twice needs two removals.
PluginProfilerCallbacks::Slot* PluginProfilerCallbacks::ClearSlot(ReadWriteSpinLock& lock, Slot* slots, void* callback,
                                                                   void* userData)
{
    ReadWriteSpinLock::AutoWriteLock guard(lock);
    for (int i = 0; i < kSlotCount; ++i)
    {
        // The null test matters when the caller passes a null callback and null user data, which
        // would otherwise match a free slot.
        if (slots[i].callback != nullptr && slots[i].callback == callback && slots[i].userData == userData)
        {
            slots[i].callback = nullptr;
            slots[i].userData = nullptr;
            return &slots[i];
        }
    }
    return nullptr;
}

int32_t PluginProfilerCallbacks::AddCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || callback == nullptr)
        return kPluginFailed;
    Slot* taken = TakeSlot(m_CategoryLock, m_CategorySlots, reinterpret_cast<void*>(callback), userData);
    if (taken == nullptr)
        return kPluginFailed;
    // Registered only once the slot is filled, so the trampoline finds the callback from its first
    // call. This runs outside the slot lock.
    profiler->RegisterCategoryCallback(&CategoryTrampoline, taken);
    return kPluginOk;
}

int32_t PluginProfilerCallbacks::RemoveCategoryCreatedCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return kPluginFailed;
    Slot* cleared = ClearSlot(m_CategoryLock, m_CategorySlots, reinterpret_cast<void*>(callback), userData);
    if (cleared == nullptr)
        return kPluginFailed;
    // The slot is already empty at this point, so a call the profiler has under way finds a null
    // callback and returns.
    profiler->UnregisterCategoryCallback(&CategoryTrampoline, cleared);
    return kPluginOk;
}

int32_t PluginProfilerCallbacks::AddMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || callback == nullptr)
        return kPluginFailed;
    Slot* taken = TakeSlot(m_MarkerCreatedLock, m_MarkerCreatedSlots, reinterpret_cast<void*>(callback), userData);
    if (taken == nullptr)
        return kPluginFailed;
    profiler->RegisterMarkerCreatedCallback(&MarkerTrampoline, taken);
    return kPluginOk;
}

// A pair that matches no slot still returns kPluginOk here, where RemoveCategoryCreatedCallback
// returns kPluginFailed.
int32_t PluginProfilerCallbacks::RemoveMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return kPluginFailed;
    Slot* cleared = ClearSlot(m_MarkerCreatedLock, m_MarkerCreatedSlots, reinterpret_cast<void*>(callback), userData);
    if (cleared != nullptr)
        profiler->UnregisterMarkerCreatedCallback(&MarkerTrampoline, cleared);
    return kPluginOk;
}

// Gives the profiler a record of its own for each registration, so there is no slot limit and the
// same callback can be added repeatedly, even to one marker. The record belongs to this class
// until FreeRecord.
int32_t PluginProfilerCallbacks::AddMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerEventFunc callback,
                                                        void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || marker == nullptr || callback == nullptr)
        return kPluginFailed;
    // Raw memory with placement new, undone by the explicit destructor call and TEVRA_FREE in
    // FreeRecord under the same label.
    void* memory = TEVRA_MALLOC_ALIGNED(m_Label, sizeof(ProfilerMarkerCallback), 16);
    ProfilerMarkerCallback* record = new (memory) ProfilerMarkerCallback{callback, userData, nullptr};
    {
        // The lock covers only the list and is dropped before the profiler is called.
        ReadWriteLock::AutoWriteLock lock(m_EventLock);
        m_EventRegistrations.push_back({marker, record});
    }
    profiler->AddMarkerCallback(record, marker);
    return kPluginOk;
}

// Removes registrations of the callback in three steps: they are taken off the list under
// m_EventLock, unlinked from the profiler without that lock, and queued for a later frame end to
// free. A null marker stands for every marker and null userData for any user data, so (null, f,
// null) removes all registrations of f.
int32_t PluginProfilerCallbacks::RemoveMarkerEventCallback(ProfilerMarker* marker, ProfilerMarkerEventFunc callback,
                                                           void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return kPluginFailed;
    dynamic_array<MarkerRegistration> removed(kMemTempAlloc);
    {
        ReadWriteLock::AutoWriteLock lock(m_EventLock);
        for (size_t i = 0; i < m_EventRegistrations.size();)
        {
            const MarkerRegistration& registration = m_EventRegistrations[i];
            const bool matches = (marker == nullptr || registration.marker == marker) &&
                                 registration.record->function == callback &&
                                 (userData == nullptr || registration.record->userData == userData);
            if (!matches)
            {
                ++i;
                continue;
            }
            // Copied before the next line, because registration refers to the element about to be
            // overwritten.
            removed.push_back(registration);
            // Fills the gap with the last element, so i stays put to examine the one moved in.
            // Removing A from A, B, C leaves C, B with i still 0. The order of the list is not
            // kept.
            m_EventRegistrations[i] = m_EventRegistrations.back();
            m_EventRegistrations.pop_back();
            // A named marker loses one registration per call, even if several match; only a null
            // marker sweeps the whole list.
            if (marker != nullptr)
                break;
        }
    }
    if (removed.empty())
        return kPluginFailed;
    // Must come before queueing, so that a record is out of the profiler before it can be freed.
    for (const MarkerRegistration& registration : removed)
        profiler->RemoveMarkerCallback(registration.record, registration.marker);
    // Guards the two lists, the index of the current one and, here, the frame callback flag, which
    // keeps two removals from both registering.
    Mutex::AutoLock lock(m_FreeMutex);
    if (!m_FrameCallbackRegistered)
    {
        // Created before the profiler: without the frame callback nothing would free the records.
        profiler->RegisterFrameCallback(&FrameCallback, this);
        m_FrameCallbackRegistered = true;
    }
    // Not freed at once, because a thread inside the profiler may still be using a record it
    // picked up before the removal.
    for (const MarkerRegistration& registration : removed)
        m_PendingFree[m_CurrentFreeList].push_back(registration.record);
    return kPluginOk;
}

// Frees the list that has already waited out a frame, then makes it the one that new removals
// fill.
void PluginProfilerCallbacks::EndFrame()
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (m_PendingFree[0].empty() && m_PendingFree[1].empty())
        return;
    // With list 0 current, a record removed now goes into list 0. The next frame end frees list 1
    // and makes it current; the one after frees list 0. So a record outlives its removal by at
    // least one full frame.
    const int older = 1 - m_CurrentFreeList;
    for (ProfilerMarkerCallback* record : m_PendingFree[older])
        FreeRecord(record);
    m_PendingFree[older].clear();
    m_CurrentFreeList = older;
}

// Counts both lists under the lock, so a swap in EndFrame cannot fall between the two sizes.
size_t PluginProfilerCallbacks::GetPendingFreeCount()
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_PendingFree[0].size() + m_PendingFree[1].size();
}

// The record must be out of the profiler and out of the lists that the caller walks or clears, as
// nothing here removes it from them.
void PluginProfilerCallbacks::FreeRecord(ProfilerMarkerCallback* record)
{
    record->~ProfilerMarkerCallback();
    TEVRA_FREE(m_Label, record);
}

// ---- the process's instance and its tables ----------------------------------------------

namespace
{
// The single instance behind all the table functions below; plain functions are needed because a
// table entry cannot carry an object pointer.
RuntimeStatic<PluginProfilerCallbacks> s_Callbacks(kMemProfiler, 64, "PluginInterface", "PluginProfilerCallbacks");

int32_t AddCategoryCreated(PluginProfilerCategoryCallback callback, void* userData)
{
    return s_Callbacks->AddCategoryCreatedCallback(callback, userData);
}
int32_t RemoveCategoryCreated(PluginProfilerCategoryCallback callback, void* userData)
{
    return s_Callbacks->RemoveCategoryCreatedCallback(callback, userData);
}
int32_t AddMarkerCreated(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    return s_Callbacks->AddMarkerCreatedCallback(callback, userData);
}
int32_t RemoveMarkerCreated(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    return s_Callbacks->RemoveMarkerCreatedCallback(callback, userData);
}
int32_t AddMarkerEvent(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData)
{
    return s_Callbacks->AddMarkerEventCallback(marker, callback, userData);
}
int32_t RemoveMarkerEvent(ProfilerMarker* marker, ProfilerMarkerEventFunc callback, void* userData)
{
    return s_Callbacks->RemoveMarkerEventCallback(marker, callback, userData);
}
// Needs no slot or trampoline, since the plug-in's function already has the form the profiler
// calls. The plug-in's registration is therefore not tracked here, and the destructor does not
// undo it.
int32_t AddFrame(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr || callback == nullptr)
        return kPluginFailed;
    profiler->RegisterFrameCallback(callback, userData);
    return kPluginOk;
}
// Succeeds whenever there is a profiler and a callback is not checked for; whether the pair was
// registered is not reported.
int32_t RemoveFrame(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* profiler = GetProfilerManager();
    if (profiler == nullptr)
        return kPluginFailed;
    profiler->UnregisterFrameCallback(callback, userData);
    return kPluginOk;
}
// There is no registry of threads to observe yet: the thread operations fail as they do
// without one.
int32_t AddThreadCreated(PluginProfilerThreadCallback, void*)
{
    return kPluginFailed;
}
int32_t RemoveThreadCreated(PluginProfilerThreadCallback, void*)
{
    return kPluginFailed;
}
// Fills the two entries after the shared ones in the second table; it does nothing and reports
// success.
int32_t Reserved()
{
    return kPluginOk;
}

// The inner braces hold the entries common to both tables, in the order plug-ins index them; the
// last two exist only in the second table.
ProfilerCallbacksPluginInterface2 s_Interface2 = {
    {&AddCategoryCreated, &RemoveCategoryCreated, &AddMarkerCreated, &RemoveMarkerCreated, &AddMarkerEvent,
     &RemoveMarkerEvent, &AddFrame, &RemoveFrame, &AddThreadCreated, &RemoveThreadCreated},
    &Reserved,
    &Reserved};
// Copies just the common part of s_Interface2, which must therefore be defined first. The two
// tables are separate objects with the same functions.
ProfilerCallbacksPluginInterface s_Interface = s_Interface2;
} // namespace

// The registry calls this while it is being built, so the instance exists before a plug-in can
// reach the tables.
PluginProfilerCallbacks& GetPluginProfilerCallbacks()
{
    return *s_Callbacks;
}

ProfilerCallbacksPluginInterface* GetProfilerCallbacksPluginInterface()
{
    return &s_Interface;
}

ProfilerCallbacksPluginInterface2* GetProfilerCallbacksPluginInterface2()
{
    return &s_Interface2;
}
