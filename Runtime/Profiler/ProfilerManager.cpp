/*
 * Numbers profiler markers, stores them by name and by position, and passes marker events on to
 * recorders. Create publishes the manager and then registers the static markers; later ones come
 * in through RegisterMarker, which also notifies the creation listeners. Each kind of state has
 * its own lock, and where two are needed the creation-callback mutex comes before the marker lock,
 * and the recorder mutex before the chain lock. Recorders sit on a marker's callback chain, gather
 * time in their running fields and expose it through PublishRecorder. Released recorders are
 * parked until the destructor frees them.
 */
#include "Runtime/Profiler/ProfilerManager.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
ProfilerManager* s_ProfilerManager = nullptr;

void InitializeProfilerManager(void*)
{
    ProfilerManager::Create();
}
void CleanupProfilerManager(void*)
{
    ProfilerManager::Destroy();
}

StaticCallbackNode s_ProfilerManagerNode(&InitializeProfilerManager, &CleanupProfilerManager, -200);
} // namespace

ProfilerManager* GetProfilerManager()
{
    // Pairs with the release store in Create: a thread that sees the pointer also sees the
    // constructed manager behind it.
    return __atomic_load_n(&s_ProfilerManager, __ATOMIC_ACQUIRE);
}

uint32_t ProfilerManager::NameHash::operator()(const core::string& name) const
{
    // Hashes the characters rather than the string object, so a temporary string built for a
    // lookup finds the stored name.
    return XXH32(name.data(), name.size(), 0x8f37154b);
}

template <typename F>
void ProfilerManager::CallbackList<F>::Remove(F function, void* userData)
{
    // Callback passes hold this same mutex, so removal waits until a pass on another thread has
    // ended.
    Mutex::AutoLock lock(mutex);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].function == function && entries[i].userData == userData)
        {
            // Takes out the first match only: a pair registered twice needs two removals. The
            // remaining entries keep their order.
            entries.erase(entries.begin() + i);
            return;
        }
    }
}

// ---- life cycle --------------------------------------------------------------------------

ProfilerManager::ProfilerManager(MemLabelId label)
    : m_LastMarkerId(-1),
      m_NameMap(label),
      m_MarkerBlocks(label),
      m_MarkerCount(0),
      m_CategoryCallbacks(label),
      m_MarkerCreatedCallbacks(label),
      m_FrameCallbacks(label),
      m_Recorders(label),
      m_ReleasedRecorders(label),
      m_Label(label)
{
}

ProfilerManager::~ProfilerManager()
{
    {
        Mutex::AutoLock lock(m_ReleasedRecorderMutex);
        // These were taken off their marker's chain when the last reference went, so only the
        // memory is left to free.
        for (Recorder* recorder : m_ReleasedRecorders)
            FreeRecorder(recorder);
        m_ReleasedRecorders.clear_dealloc();
    }
    {
        // Live recorders may still be chained on static markers, which outlive the manager:
        // take them off before their memory goes.
        Mutex::AutoLock lock(m_RecorderMutex);
        for (Recorder* recorder : m_Recorders)
        {
            RemoveMarkerCallback(recorder, recorder->marker);
            FreeRecorder(recorder);
        }
        m_Recorders.clear_dealloc();
    }
    {
        ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
        m_NameMap.clear();
        // The blocks hold plain pointers. Deleting them leaves the markers themselves untouched,
        // as the manager does not own them.
        for (dynamic_array<ProfilerMarker*>* block : m_MarkerBlocks)
            TEVRA_DELETE(block, m_Label);
        m_MarkerBlocks.clear_dealloc();
        m_MarkerCount = 0;
    }
}

void ProfilerManager::Create()
{
    if (GetProfilerManager() != nullptr)
        return;
    ProfilerManager* manager = TEVRA_NEW_ALIGNED(ProfilerManager, kMemProfiler, 64)(kMemProfiler);
    __atomic_store_n(&s_ProfilerManager, manager, __ATOMIC_RELEASE);
    manager->RegisterStaticMarkers();
}

void ProfilerManager::Destroy()
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr)
        return;
    // Cleared before the delete, so GetProfilerManager already returns null while the destructor
    // runs.
    __atomic_store_n(&s_ProfilerManager, static_cast<ProfilerManager*>(nullptr), __ATOMIC_RELEASE);
    TEVRA_DELETE(manager, kMemProfiler);
}

// ---- markers -----------------------------------------------------------------------------

void ProfilerManager::AppendMarker(ProfilerMarker* marker)
{
    // Blocks never move, so an entry stays where it is while the array grows.
    if (m_MarkerCount % kMarkerBlockSize == 0)
    {
        // Reached at counts 0, 1024, 2048 and so on. Reserving the full block up front means the
        // later pushes never reallocate it. Marker 2500 lands in block 2, slot 452. Callers hold
        // the marker lock for writing.
        dynamic_array<ProfilerMarker*>* block = TEVRA_NEW(dynamic_array<ProfilerMarker*>, m_Label)(m_Label);
        block->reserve(kMarkerBlockSize, true);
        m_MarkerBlocks.push_back(block);
    }
    m_MarkerBlocks.back()->push_back(marker);
    ++m_MarkerCount;
}

void ProfilerManager::RegisterStaticMarkers()
{
    ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
    for (ProfilerMarker* marker = GetStaticMarkerList(); marker != nullptr; marker = marker->m_Next)
    {
        // A repeated name shares the first marker's identifier, whatever its category.
        auto inserted = m_NameMap.insert(core::string(marker->m_Name, m_Label), marker);
        // The counter starts at -1, so the first identifier is 0. Static markers named A, B, A get
        // 0, 1, 0, yet all three are appended, which is why a marker's position and its identifier
        // can differ.
        uint32_t id = inserted.second ? static_cast<uint32_t>(++m_LastMarkerId) : inserted.first->second->GetId();
        __atomic_store_n(&marker->m_Id, id, __ATOMIC_RELEASE);
        AppendMarker(marker);
    }
}

ProfilerMarker* ProfilerManager::RegisterMarker(ProfilerMarker* marker)
{
    FAIL_IF_V(marker == nullptr, nullptr, "Registering a null profiler marker");
    core::string name(marker->m_Name, m_Label);
    // Held until the listeners have been told, and taken before the marker lock just as
    // RegisterMarkerCreatedCallback does. A listener being added at the same time therefore either
    // finds this marker in its replay or is in the list for the notification, never both and never
    // neither.
    Mutex::AutoLock creationLock(m_MarkerCreatedCallbacks.mutex);
    {
        ReadWriteLock::AutoWriteLock lock(m_MarkerLock);
        auto inserted = m_NameMap.insert(name, marker);
        ProfilerMarker* mapped = inserted.first->second;
        if (!inserted.second && mapped->m_Category == marker->m_Category)
        {
            // The caller's marker takes over the identifier but is neither stored nor announced,
            // so the marker count stays as it was.
            __atomic_store_n(&marker->m_Id, mapped->GetId(), __ATOMIC_RELEASE);
            return mapped;
        }
        // A new name, or the same name in another category: a marker of its own. The name map
        // keeps its earlier entry.
        __atomic_store_n(&marker->m_Id, static_cast<uint32_t>(++m_LastMarkerId), __ATOMIC_RELEASE);
        AppendMarker(marker);
    }
    // The write lock has been released by now, so a callback can call FindMarker or GetMarker
    // without blocking on it.
    for (size_t i = 0; i < m_MarkerCreatedCallbacks.entries.size(); ++i)
        m_MarkerCreatedCallbacks.entries[i].function(marker, m_MarkerCreatedCallbacks.entries[i].userData);
    return marker;
}

ProfilerMarker* ProfilerManager::FindMarker(const core::string& name)
{
    ReadWriteLock::AutoReadLock lock(m_MarkerLock);
    auto it = m_NameMap.find(name);
    // Yields the first marker registered under the name; one of the same name in another category
    // is not reachable this way.
    return it != m_NameMap.end() ? it->second : nullptr;
}

ProfilerMarker* ProfilerManager::FindMarker(const char* name)
{
    FAIL_IF_V(name == nullptr, nullptr, "Finding a profiler marker without a name");
    return FindMarker(core::string(name, m_Label));
}

uint32_t ProfilerManager::GetMarkerCount()
{
    ReadWriteLock::AutoReadLock lock(m_MarkerLock);
    return m_MarkerCount;
}

ProfilerMarker* ProfilerManager::GetMarker(uint32_t index)
{
    ReadWriteLock::AutoReadLock lock(m_MarkerLock);
    // The index is the order of registration, not the identifier. The count never falls while the
    // manager lives, so an index that was valid once stays valid.
    if (index >= m_MarkerCount)
        return nullptr;
    return (*m_MarkerBlocks[index / kMarkerBlockSize])[index % kMarkerBlockSize];
}

// ---- listeners ---------------------------------------------------------------------------

void ProfilerManager::RegisterCategoryCallback(CategoryCallback function, void* userData)
{
    FAIL_IF(function == nullptr, "Registering a null profiler category callback");
    Mutex::AutoLock lock(m_CategoryCallbacks.mutex);
    m_CategoryCallbacks.entries.push_back({function, userData});
    // Earlier listeners hear every category again, not just the new one: adding a third listener
    // makes 3 x 31 = 93 calls. Category callbacks therefore have to tolerate repeats.
    for (uint16_t category = 0; category < kProfilerCategoryCount; ++category)
        for (size_t i = 0; i < m_CategoryCallbacks.entries.size(); ++i)
            m_CategoryCallbacks.entries[i].function(category, m_CategoryCallbacks.entries[i].userData);
}

void ProfilerManager::UnregisterCategoryCallback(CategoryCallback function, void* userData)
{
    m_CategoryCallbacks.Remove(function, userData);
}

void ProfilerManager::RegisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData)
{
    FAIL_IF(function == nullptr, "Registering a null profiler marker callback");
    Mutex::AutoLock lock(m_MarkerCreatedCallbacks.mutex);
    m_MarkerCreatedCallbacks.entries.push_back({function, userData});
    // The markers known now; callbacks run without the marker lock, so they may look markers up.
    dynamic_array<ProfilerMarker*> markers(kMemTempAlloc);
    {
        ReadWriteLock::AutoReadLock markerLock(m_MarkerLock);
        // Room for the whole list is reserved first, so the copy does not grow while the marker
        // lock is held.
        markers.reserve(m_MarkerCount, true);
        for (uint32_t i = 0; i < m_MarkerCount; ++i)
            markers.push_back((*m_MarkerBlocks[i / kMarkerBlockSize])[i % kMarkerBlockSize]);
    }
    // The copy cannot fall behind during this loop, because RegisterMarker needs the mutex held
    // here. As with categories, listeners registered earlier are told about every marker again.
    for (ProfilerMarker* marker : markers)
        for (size_t i = 0; i < m_MarkerCreatedCallbacks.entries.size(); ++i)
            m_MarkerCreatedCallbacks.entries[i].function(marker, m_MarkerCreatedCallbacks.entries[i].userData);
}

void ProfilerManager::UnregisterMarkerCreatedCallback(MarkerCreatedCallback function, void* userData)
{
    m_MarkerCreatedCallbacks.Remove(function, userData);
}

void ProfilerManager::RegisterFrameCallback(FrameCallback function, void* userData)
{
    FAIL_IF(function == nullptr, "Registering a null profiler frame callback");
    Mutex::AutoLock lock(m_FrameCallbacks.mutex);
    // Nothing is replayed here: a frame callback first runs at the next InvokeFrameCallbacks.
    m_FrameCallbacks.entries.push_back({function, userData});
}

void ProfilerManager::UnregisterFrameCallback(FrameCallback function, void* userData)
{
    m_FrameCallbacks.Remove(function, userData);
}

void ProfilerManager::InvokeFrameCallbacks()
{
    // Held for the whole pass, so a slow callback delays other threads that add or remove frame
    // callbacks.
    Mutex::AutoLock lock(m_FrameCallbacks.mutex);
    for (size_t i = 0; i < m_FrameCallbacks.entries.size(); ++i)
        m_FrameCallbacks.entries[i].function(m_FrameCallbacks.entries[i].userData);
}

void ProfilerManager::AddMarkerCallback(ProfilerMarkerCallback* record, ProfilerMarker* marker)
{
    FAIL_IF(record == nullptr || marker == nullptr, "Adding a profiler marker callback needs a record and a marker");
    ReadWriteSpinLock::AutoWriteLock lock(m_ChainLock);
    // The record's next link is set before the record becomes the head, so a reader that picks up
    // the new head can already walk on to the rest. A record has a single link and can therefore
    // sit on only one marker's chain at a time, and its memory must last as long as it is chained.
    __atomic_store_n(&record->next, __atomic_load_n(&marker->m_Callbacks, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
    __atomic_store_n(&marker->m_Callbacks, record, __ATOMIC_RELEASE);
}

void ProfilerManager::RemoveMarkerCallback(ProfilerMarkerCallback* record, ProfilerMarker* marker)
{
    if (record == nullptr || marker == nullptr)
        return;
    ReadWriteSpinLock::AutoWriteLock lock(m_ChainLock);
    // Tracks the pointer that leads to the current entry, so the head needs no special case.
    // Removing B from A, B, C rewrites A's link to C and leaves B's own link pointing at C. A
    // record that is not on the chain changes nothing.
    ProfilerMarkerCallback** link = &marker->m_Callbacks;
    for (ProfilerMarkerCallback* entry = *link; entry != nullptr; entry = *link)
    {
        if (entry == record)
        {
            // Emitters that already hold the record still find its next link.
            __atomic_store_n(link, __atomic_load_n(&record->next, __ATOMIC_ACQUIRE), __ATOMIC_RELEASE);
            return;
        }
        link = &entry->next;
    }
}

// ---- recorders ---------------------------------------------------------------------------

void ProfilerManager::RecorderEvent(const ProfilerMarker*, uint32_t eventType, uint32_t, const void*, void* userData)
{
    // CreateRecorder stores the recorder as its own user data, which is what makes this cast
    // valid.
    Recorder* recorder = static_cast<Recorder*>(userData);
    if (!__atomic_load_n(&recorder->enabled, __ATOMIC_ACQUIRE))
        return;
    Thread::ThreadID filter = __atomic_load_n(&recorder->threadFilter, __ATOMIC_ACQUIRE);
    if (filter != 0 && !Thread::EqualsCurrentThreadID(filter))
        return;
    // Read before taking the lock, so time spent waiting for it is not added to the sample.
    const int64_t ticks = static_cast<int64_t>(GetHighPrecisionTicks());
    ReadWriteSpinLock::AutoWriteLock lock(recorder->runningLock);
    if (eventType == kProfilerMarkerEventBegin)
    {
        // Subtracting begins and adding ends needs no stored start times: a begin at 100 and an
        // end at 130 leave 30. Nested samples each count in full, so begins at 100 and 110 with
        // ends at 120 and 130 give 40 and a count of 2. The sum is negative while a sample is
        // open.
        recorder->runningTime -= ticks;
        ++recorder->runningCount;
        ++recorder->depth;
    }
    else if (eventType == kProfilerMarkerEventEnd && recorder->depth > 0)
    {
        // Needs an open begin, so the end of a sample that started before the recorder was enabled
        // is dropped instead of adding a bare timestamp.
        recorder->runningTime += ticks;
        --recorder->depth;
    }
}

Recorder* ProfilerManager::CreateRecorder(ProfilerMarker* marker)
{
    FAIL_IF_V(marker == nullptr, nullptr, "Creating a recorder needs a marker");
    Recorder* recorder = TEVRA_NEW_ALIGNED(Recorder, m_Label, 64)();
    recorder->function = &RecorderEvent;
    recorder->userData = recorder;
    recorder->next = nullptr;
    recorder->enabled = false;
    recorder->threadFilter = 0;
    recorder->depth = 0;
    recorder->runningTime = 0;
    recorder->runningCount = 0;
    recorder->publishedTime = 0;
    recorder->publishedCount = 0;
    recorder->marker = marker;
    recorder->referenceCount = 1;
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        m_Recorders.push_back(recorder);
    }
    // Comes last because events can arrive as soon as the record is on the chain, and by then
    // every field has to be set.
    AddMarkerCallback(recorder, marker);
    return recorder;
}

void ProfilerManager::PublishRecorder(Recorder* recorder, uint64_t ticks)
{
    int64_t time;
    uint64_t count;
    {
        ReadWriteSpinLock::AutoWriteLock lock(recorder->runningLock);
        // Closes all open samples at ticks and reopens them there. With a begin at 100 and a
        // publication at 150, the published time is -100 + 150 = 50 and the running time restarts
        // at -150; an end at 180 then leaves 30 for the next publication.
        const int64_t open = static_cast<int64_t>(ticks) * recorder->depth;
        time = recorder->runningTime + open;
        count = recorder->runningCount;
        // Samples still open are carried over, so one that spans two publications is counted in
        // both.
        recorder->runningCount = recorder->depth;
        recorder->runningTime = -open;
    }
    ReadWriteSpinLock::AutoWriteLock lock(recorder->publishedLock);
    recorder->publishedTime = time;
    recorder->publishedCount = count;
}

void ProfilerManager::GetRecorderPublished(Recorder* recorder, int64_t& time, uint64_t& count)
{
    // Taken so that time and count come from the same publication.
    ReadWriteSpinLock::AutoWriteLock lock(recorder->publishedLock);
    time = recorder->publishedTime;
    count = recorder->publishedCount;
}

RecorderState ProfilerManager::GetRecorderState(Recorder* recorder)
{
    RecorderState state;
    state.enabled = __atomic_load_n(&recorder->enabled, __ATOMIC_ACQUIRE);
    state.referenceCount = __atomic_load_n(&recorder->referenceCount, __ATOMIC_ACQUIRE);
    {
        // Makes the running values consistent with each other. The published pair is read later
        // under its own lock, so a publication in between can make the two groups belong to
        // different moments.
        ReadWriteSpinLock::AutoWriteLock lock(recorder->runningLock);
        state.depth = recorder->depth;
        state.runningTime = recorder->runningTime;
        state.runningCount = recorder->runningCount;
    }
    GetRecorderPublished(recorder, state.publishedTime, state.publishedCount);
    return state;
}

void ProfilerManager::SetRecorderEnabled(Recorder* recorder, bool enabled)
{
    FAIL_IF(recorder == nullptr, "Enabling a null recorder");
    // Also keeps a second disable from publishing zeros over the last result.
    if (__atomic_load_n(&recorder->enabled, __ATOMIC_ACQUIRE) == enabled)
        return;
    __atomic_store_n(&recorder->enabled, enabled, __ATOMIC_RELEASE);
    if (enabled)
        return;
    // Publishes what has been gathered so far, with open samples cut at the current time, so the
    // result stays readable after disabling. The reset comes afterwards because it wipes the
    // values published here.
    PublishRecorder(recorder, GetHighPrecisionTicks());
    ReadWriteSpinLock::AutoWriteLock lock(recorder->runningLock);
    // Forgets open samples: their ends, should they arrive after the recorder is enabled again,
    // find no depth to match.
    recorder->depth = 0;
    recorder->runningTime = 0;
    recorder->runningCount = 0;
}

void ProfilerManager::SetRecorderThreadFilter(Recorder* recorder, Thread::ThreadID thread)
{
    FAIL_IF(recorder == nullptr, "Filtering a null recorder");
    __atomic_store_n(&recorder->threadFilter, thread, __ATOMIC_RELEASE);
}

void ProfilerManager::RetainRecorder(Recorder* recorder)
{
    FAIL_IF(recorder == nullptr, "Retaining a null recorder");
    // The caller must already hold a reference. Raising the count from zero would not put a
    // released recorder back on its marker's chain.
    __atomic_add_fetch(&recorder->referenceCount, 1, __ATOMIC_ACQ_REL);
}

void ProfilerManager::ReleaseRecorder(Recorder* recorder)
{
    FAIL_IF(recorder == nullptr, "Releasing a null recorder");
    uint64_t count = __atomic_load_n(&recorder->referenceCount, __ATOMIC_ACQUIRE);
    // A failed exchange reloads count, so the zero check runs again on the fresh value and the
    // counter cannot wrap below zero. After the loop count holds the value before the decrement,
    // so exactly one caller sees 1 and goes on to the teardown.
    do
    {
        FAIL_IF(count == 0, "Releasing a recorder that has no references left");
    } while (!__atomic_compare_exchange_n(&recorder->referenceCount, &count, count - 1, false, __ATOMIC_ACQ_REL,
                                          __ATOMIC_ACQUIRE));
    if (count != 1)
        return;
    SetRecorderEnabled(recorder, false);
    RemoveMarkerCallback(recorder, recorder->marker);
    bool found = false;
    {
        Mutex::AutoLock lock(m_RecorderMutex);
        for (size_t i = 0; i < m_Recorders.size(); ++i)
        {
            if (m_Recorders[i] == recorder)
            {
                // Fills the gap with the last entry instead of shifting the rest; the order of
                // this list carries no meaning.
                m_Recorders[i] = m_Recorders.back();
                m_Recorders.pop_back();
                found = true;
                break;
            }
        }
    }
    // Emitters may still be inside its event function, so the memory stays until the manager
    // goes.
    if (found)
    {
        Mutex::AutoLock lock(m_ReleasedRecorderMutex);
        m_ReleasedRecorders.push_back(recorder);
    }
}

void ProfilerManager::FreeRecorder(Recorder* recorder)
{
    // Uses the label CreateRecorder allocated with. Only the destructor calls this.
    TEVRA_DELETE(recorder, m_Label);
}
