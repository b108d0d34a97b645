/*
 * Frees loaded objects that nothing reaches any more, by mark and sweep. FindLiveObjects gathers
 * one record per object, drops runtime game objects and transforms and marks the early roots.
 * UnloadUnusedAssets then maps instance IDs to record indices, adds manager and callback roots,
 * and lets MarkObjects trace until no work is left; records still unmarked are destroyed together.
 * Marking after that first step goes through the ID map, so records must keep their positions once
 * it is built. Script objects take part through an installed liveness interface, whose callback
 * marks with the same tracer.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include <atomic>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// One candidate: the object and a packed word (type index, marked, persistent, root).
struct CandidateRecord
{
    // The low 29 bits hold the type index and the top three are flags. Type index 5 on a marked,
    // persistent object is 0x60000005: 5 plus 0x20000000 plus 0x40000000.
    static constexpr uint32_t kTypeIndexMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    static constexpr uint32_t kRootBit = 1u << 31;

    Object* object;
    uint32_t bits;

    uint32_t TypeIndex() const { return bits & kTypeIndexMask; }
    bool IsMarked() const { return (bits & kMarkedBit) != 0; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    bool IsRoot() const { return (bits & kRootBit) != 0; }
};

const ScriptLivenessInterface* s_ScriptLiveness = nullptr;

double ElapsedMs(uint64_t start)
{
    return TicksToSeconds(GetHighPrecisionTicks() - start) * 1000.0;
}
} // namespace

// The collection's state, on the stack of the collection.
struct GarbageCollectorState
{
    dynamic_array<CandidateRecord> records{kMemTempAlloc};
    dynamic_array<uint32_t> rootStack{kMemDynamicArray};
    std::atomic<int32_t> rootCount{0};
    // Maps an instance ID to its record index, for records still unmarked when the map was built;
    // a missing ID needs no marking.
    core::hash_map<int32_t, uint32_t> recordMap;
    double markTime = 0.0;
    bool includeScriptObjects = false;
    bool keepRuntimeObjects = false;
    size_t objectCountAtStart = 0;
};

namespace
{
// The reference callback of the tracer's transfer: every reference it visits is marked.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorThreadState& tracer) : m_Tracer(tracer) {}
    int32_t RemapID(int32_t instanceID, uint32_t metaFlags) override;

private:
    GarbageCollectorThreadState& m_Tracer;
};
} // namespace

// The tracer: what marking needs besides the collection state.
struct GarbageCollectorThreadState
{
    void* liveness = nullptr;
    GarbageCollectorState& state;
    dynamic_array<uint32_t> stack{kMemTempAlloc};
    uint32_t tracedCount = 0;
    double markTime = 0.0;
    // Declared before `transfer`, which is given its address. The functor refers back to this
    // object in turn, so a tracer must not be copied or moved.
    GenericSlowGarbageCollector functor;
    PPtrRemapTransfer transfer;

    explicit GarbageCollectorThreadState(GarbageCollectorState& collectionState)
        : state(collectionState),
          functor(*this),
          transfer(&functor, false, kTransferGeneratedTypeTree | kTransferReducedLayout)
    {
    }
};

namespace
{
bool IsNoTraceType(uint32_t typeIndex)
{
    return GetNoObjectReferencesAttributeKind().IsSet(typeIndex);
}

// Sets the marked bit; unless the class is traced no further, the index goes on `stack`.
void MarkRecord(GarbageCollectorState& state, uint32_t index, dynamic_array<uint32_t>& stack)
{
    CandidateRecord& record = state.records[index];
    // The bit is set when the record is queued, not when it is traced, so two objects that refer
    // to each other are each queued once and the walk ends.
    record.bits |= CandidateRecord::kMarkedBit;
    if (!IsNoTraceType(record.TypeIndex()))
        stack.push_back(index);
}

void MarkInstanceID(GarbageCollectorState& state, int32_t instanceID, dynamic_array<uint32_t>& stack)
{
    if (instanceID == 0)
        return;
    // A miss means there is nothing to mark: the object was dropped as a runtime game object or
    // transform, was already marked as an early root, or was not loaded when the candidates were
    // gathered.
    auto found = state.recordMap.find(instanceID);
    if (found == state.recordMap.end() || state.records[found->second].IsMarked())
        return;
    MarkRecord(state, found->second, stack);
}

int32_t GenericSlowGarbageCollector::RemapID(int32_t instanceID, uint32_t)
{
    // The transfer is used here only to visit references; handing back the same ID means that no
    // reference is remapped.
    MarkInstanceID(m_Tracer.state, instanceID, m_Tracer.stack);
    return instanceID;
}

void OnLiveScriptObjects(void* userData, ScriptingObjectPtr const* objects, size_t count)
{
    GarbageCollectorThreadState& tracer = *static_cast<GarbageCollectorThreadState*>(userData);
    // A wrapper with no engine object gives ID 0, which marking ignores. The others land on the
    // tracer's stack, which the loop in MarkObjects drains.
    for (size_t i = 0; i < count; ++i)
        MarkObjectAsLive(s_ScriptLiveness->instanceIDFromWrapper(objects[i]), tracer);
}

struct TraceTypes
{
    const TypeRecord* gameObject;
    const TypeRecord* transform;
    const TypeRecord* component;
    const TypeRecord* scriptBehaviour; // null when the build has no such class
};

bool IsExactly(const CandidateRecord& record, const TypeRecord* type)
{
    return type != nullptr && type->HasRuntimeTypeIndex() && record.TypeIndex() == type->runtimeTypeIndex;
}

// A range test that relies on descendants being numbered in one run from the type itself. With
// index 40 and a count of 3, 40 to 42 pass, while 39 wraps round to a huge unsigned value and
// fails the same comparison.
bool Derives(const CandidateRecord& record, const TypeRecord* type)
{
    return type != nullptr && record.TypeIndex() - type->runtimeTypeIndex < type->descendantCount;
}

void TraceComponentGameObject(GarbageCollectorThreadState& tracer, Component& component)
{
    if (GameObject* gameObject = component.GetGameObjectPtr())
        MarkObjectAsLive(gameObject->GetInstanceID(), tracer);
}

void TraceRecord(GarbageCollectorThreadState& tracer, const TraceTypes& types, uint32_t index)
{
    const CandidateRecord record = tracer.state.records[index];
    Object& object = *record.object;
    if (IsExactly(record, types.gameObject))
    {
        GameObject& gameObject = static_cast<GameObject&>(object);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (Component* component = gameObject.GetComponentAtIndex(i))
                MarkObjectAsLive(component->GetInstanceID(), tracer);
        }
        return;
    }
    if (Derives(record, types.transform))
    {
        Transform& transform = static_cast<Transform&>(object);
        if (record.IsPersistent())
            TraceComponentGameObject(tracer, transform);
        // Children and parent are both followed, so reaching one transform keeps its whole
        // hierarchy: the parent marks its other children, each transform marks its game object,
        // and that marks its components.
        for (Transform* child : transform.GetChildrenInternal())
        {
            if (child != nullptr)
                MarkObjectAsLive(child->GetInstanceID(), tracer);
        }
        if (Transform* parent = transform.GetParent())
            MarkObjectAsLive(parent->GetInstanceID(), tracer);
        return;
    }
    if (IsExactly(record, types.scriptBehaviour))
    {
        if (record.IsPersistent())
            TraceComponentGameObject(tracer, static_cast<Component&>(object));
        // Without liveness the behaviour falls through to the transfer at the end, which visits
        // its references like those of an ordinary object.
        if (tracer.state.includeScriptObjects && tracer.liveness != nullptr)
        {
            // The behaviour keeps its script; its fields are left to the scripting runtime's
            // liveness.
            if (const IManagedObjectHost* host = GetManagedObjectHostInterface(object.GetType()))
                MarkObjectAsLive(host->GetScriptInstanceID(object), tracer);
            if (ScriptingObjectPtr wrapper = object.GetCachedScriptingObject())
                s_ScriptLiveness->registerObject(tracer.liveness, wrapper);
            return;
        }
    }
    object.VirtualTransfer(tracer.transfer);
}

// Candidates, filter and early roots: steps that decide what can go at all.
void FindLiveObjects(GarbageCollectorState& state, const TraceTypes& types)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), objects, false);
    state.records.reserve(objects.size());
    for (Object* object : objects)
    {
        const bool persistent = object->IsPersistent();
        uint32_t bits = object->GetRuntimeTypeIndex() & CandidateRecord::kTypeIndexMask;
        if (persistent)
            bits |= CandidateRecord::kPersistentBit;
        // The root state is only noted here. Marking waits for the second loop, which still moves
        // records, while MarkRecord stores an index that has to stay valid.
        if ((object->GetHideFlags() & 32) != 0 || (state.keepRuntimeObjects && !persistent))
            bits |= CandidateRecord::kRootBit;
        state.records.push_back(CandidateRecord{object, bits});
    }

    for (size_t i = 0; i < state.records.size();)
    {
        const CandidateRecord record = state.records[i];
        const bool persistent = record.IsPersistent();
        if (!persistent && (IsExactly(record, types.gameObject) || Derives(record, types.transform)))
        {
            // Fills the gap with the last record and leaves `i` alone, so the moved record is
            // examined next. With five records and a drop at 1, record 4 moves to 1 and four
            // remain. Indices already on the root stack are below `i` and do not move.
            state.records[i] = state.records.back();
            state.records.pop_back();
            continue;
        }
        bool root = record.IsRoot();
        // A runtime script behaviour without a game object is not made a root here; unless flagged
        // as one, it must be reached like an asset to survive. The test comes before the component
        // check, which would root it regardless.
        if (!persistent && IsExactly(record, types.scriptBehaviour))
            root = root || static_cast<Component*>(record.object)->GetGameObjectPtr() != nullptr;
        else if (!persistent && Derives(record, types.component))
            root = true;
        if (root)
            MarkRecord(state, static_cast<uint32_t>(i), state.rootStack);
        ++i;
    }
}

void MarkObjects(GarbageCollectorThreadState& tracer, const TraceTypes& types)
{
    GarbageCollectorState& state = tracer.state;
    const uint64_t start = GetHighPrecisionTicks();
    for (;;)
    {
        // fetch_sub returns the old count, so with 3 roots the positions taken are 2, 1, 0 and
        // then -1. A negative position ends the loop only if the stack is empty too; otherwise
        // marks left by callbacks are drained first and the next round ends it.
        const int32_t position = state.rootCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (position >= 0)
        {
            TraceRecord(tracer, types, state.rootStack[static_cast<size_t>(position)]);
            ++tracer.tracedCount;
        }
        else if (tracer.stack.empty())
            break;
        while (!tracer.stack.empty())
        {
            const uint32_t index = tracer.stack.back();
            tracer.stack.pop_back();
            TraceRecord(tracer, types, index);
            ++tracer.tracedCount;
        }
    }
    tracer.markTime += ElapsedMs(start);
}
} // namespace

void MarkObjectAsLive(int32_t instanceID, GarbageCollectorThreadState& collector)
{
    MarkInstanceID(collector.state, instanceID, collector.stack);
}

void SetScriptLivenessInterface(const ScriptLivenessInterface* liveness)
{
    s_ScriptLiveness = liveness;
}

void UnloadUnusedAssets(bool includeScriptObjects, bool keepRuntimeObjects)
{
    static Mutex s_CollectionMutex;
    Mutex::AutoLock collectionLock(s_CollectionMutex);

    const uint64_t start = GetHighPrecisionTicks();
    GarbageCollectorState state;
    state.includeScriptObjects = includeScriptObjects;
    state.keepRuntimeObjects = keepRuntimeObjects;
    state.objectCountAtStart = Object::GetLoadedObjectCount();

    TraceTypes types;
    types.gameObject = TypeOf<GameObject>();
    types.transform = TypeOf<Transform>();
    types.component = TypeOf<Component>();
    types.scriptBehaviour =
        TypeManager::IsCreated() ? TypeManager::Get().FindTypeByClassID(kClassIDScriptBehaviour) : nullptr;

    FindLiveObjects(state, types);
    const double findTime = ElapsedMs(start);

    const uint64_t mappingStart = GetHighPrecisionTicks();
    state.recordMap.reserve(state.records.size() * 2);
    // Built after the filter loop, whose swaps would make stored indices stale. Early roots are
    // left out, since a miss and an already marked record are treated alike.
    for (size_t i = 0; i < state.records.size(); ++i)
    {
        if (!state.records[i].IsMarked())
            state.recordMap.insert(state.records[i].object->GetInstanceID(), static_cast<uint32_t>(i));
    }
    const double mappingTime = ElapsedMs(mappingStart);

    const uint64_t markStart = GetHighPrecisionTicks();
    // Managers that are early roots already miss the map and so are not pushed a second time. This
    // has to come before the count is stored below, as MarkObjects takes only that many roots from
    // the stack.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (Object* manager = GetManagerFromContext(slot))
            MarkInstanceID(state, manager->GetInstanceID(), state.rootStack);
    }
    state.rootCount.store(static_cast<int32_t>(state.rootStack.size()), std::memory_order_release);
    {
        GarbageCollectorThreadState tracer(state);
        // The liveness state keeps the tracer's address for its callback, and TraceRecord
        // registers wrappers with it during marking, so it is freed after MarkObjects but before
        // the tracer goes out of scope.
        if (includeScriptObjects && s_ScriptLiveness != nullptr)
            tracer.liveness = s_ScriptLiveness->create(state.records.size(), &OnLiveScriptObjects, &tracer);
        GlobalCallbacks::Get().unusedAssetRoots.Invoke(tracer);
        if (tracer.liveness != nullptr)
            s_ScriptLiveness->startFromRoots(tracer.liveness);
        MarkObjects(tracer, types);
        state.markTime += tracer.markTime;
        if (tracer.liveness != nullptr)
            s_ScriptLiveness->finishAndFree(tracer.liveness);
    }
    const double markTime = ElapsedMs(markStart);

    // Compared before the deletion, which changes the count. An object loaded during the walk has
    // no record, so it is neither traced nor destroyed; the mismatch is logged and the collection
    // goes on.
    if (Object::GetLoadedObjectCount() != state.objectCountAtStart)
        TEVRA_LOG_ERROR("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                        "crashes.");

    const uint64_t deleteStart = GetHighPrecisionTicks();
    // IDs are copied out first, because the object pointers in the records may dangle once
    // destruction starts.
    dynamic_array<int32_t> unused(kMemDynamicArray);
    for (const CandidateRecord& record : state.records)
    {
        if (!record.IsMarked())
            unused.push_back(record.object->GetInstanceID());
    }
    DestroyObjectsBatched(unused.data(), unused.size());
    const double deleteTime = ElapsedMs(deleteStart);

    const size_t countNow = Object::GetLoadedObjectCount();
    // Prints the net change in the object count, not the length of `unused`: 1000 at the start and
    // 940 now gives 60.
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(state.objectCountAtStart) - static_cast<int>(countNow), static_cast<int>(countNow));
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                  "%f ms)\n\n",
                  ElapsedMs(start), findTime, mappingTime, markTime, deleteTime);
}
