#include "Runtime/GameCode/CloneObject.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Reference remapping of clones: owner links and component lists are the cloning code's
// own business, and no script callback runs on a half-made clone.
constexpr uint32_t kCloneRemapOptions = kTransferNoHierarchyLinks | kTransferNoScriptCallbacks;
constexpr uint32_t kCloneWriteOptions = kTransferNoHierarchyLinks;
constexpr uint32_t kCloneReadOptions = kTransferCloneRead | kTransferNoHierarchyLinks | kTransferNoScriptCallbacks;

CopyScriptInstanceReferenceForCloneFunction s_CopyScriptInstanceReference = nullptr;

// A per-transform array of cloning: on the stack while it takes at most 1999 bytes with its
// alignment slack (249 pointers), else from the temporary allocator.
template <class T>
class CloneTempArray
{
public:
    static constexpr size_t kMaxStackBytes = 1999;

    explicit CloneTempArray(size_t count)
    {
        const size_t bytes = count * sizeof(T);
        if (bytes + alignof(T) - 1 <= kMaxStackBytes)
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
            m_Data = static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, bytes, alignof(T) < 16 ? 16 : alignof(T)));
        memset(static_cast<void*>(m_Data), 0, bytes);
    }
    ~CloneTempArray()
    {
        if (IsOnHeap())
            TEVRA_FREE(kMemTempAlloc, m_Data);
    }
    CloneTempArray(const CloneTempArray&) = delete;
    CloneTempArray& operator=(const CloneTempArray&) = delete;

    T* Data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }
    bool IsOnHeap() const { return m_Data != reinterpret_cast<const T*>(m_Stack); }

private:
    alignas(16) unsigned char m_Stack[kMaxStackBytes + 1];
    T* m_Data;
};

// Produces the clones of a game object and of its components, in the same order, each owned
// by the new game object; answers the new game object. cloneOfTransform receives the clone of
// sourceTransform when it is one of the components.
GameObject* ProduceGameObjectAndComponents(GameObject& source, const Component* sourceTransform,
                                           Component*& cloneOfTransform, TempRemapTable& remap)
{
    cloneOfTransform = nullptr;
    GameObject* gameObject = static_cast<GameObject*>(ProduceClonedObject(source));
    if (gameObject == nullptr)
        return nullptr;
    remap.push_back(TempRemapEntry(source.GetInstanceID(), gameObject->GetInstanceID()));
    gameObject->CopyGameObjectFields(source);

    GameObjectComponentArray& components = gameObject->GetComponentContainerInternal();
    components.reserve(static_cast<size_t>(source.GetComponentCount()), true);
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Component* component = source.GetComponentAtIndex(i);
        // A missing component has nothing to clone.
        if (component == nullptr)
            continue;
        Component* clone = static_cast<Component*>(ProduceClonedObject(*component));
        if (clone == nullptr)
        {
            TEVRA_LOG_ERROR("Cloning '%s': a component of class %s could not be produced", source.GetName(),
                            component->GetClassName());
            continue;
        }
        components.push_back(ComponentPair::FromComponent(clone));
        clone->SetGameObjectInternal(gameObject);
        remap.push_back(TempRemapEntry(component->GetInstanceID(), clone->GetInstanceID()));
        if (component == sourceTransform)
            cloneOfTransform = clone;
    }
    return gameObject;
}

// The mask of the "gHasChangedDeprecatedSystem" bit, 0 before it is registered.
uint64_t HasChangedDeprecatedMask()
{
    const int32_t bit = GetHasChangedDeprecatedSystem();
    return bit >= 0 && bit < 64 ? uint64_t(1) << bit : 0;
}

// Copies the stored state of source into clone through the memory stream. The clone's references
// still name the originals until the set is remapped.
void CopyStateIntoClone(Object& source, Object& clone, BlockMemoryCacheWriter& memory)
{
    CachedWriter cursor;
    cursor.InitWrite(memory);
    BinaryWrite write(cursor, kCloneWriteOptions);
    source.VirtualTransfer(write);
    size_t length = 0;
    if (!write.EndWriting(&length))
    {
        TEVRA_LOG_ERROR_OBJECT(source.GetInstanceID(),
                               "Cloning: the state of '%s' (%s) could not be written; the clone keeps its defaults",
                               source.GetName(), source.GetClassName());
        return;
    }

    MemoryCacherReadBlocks blocks(memory.GetBlocks(), memory.GetBlockCount(), BlockMemoryCacheWriter::kBlockSize,
                                  length);
    CachedReader reader;
    reader.InitRead(blocks);
    BinaryRead read(reader, kCloneReadOptions);
    clone.VirtualTransfer(read);
    reader.End();
    if (read.HasError())
        TEVRA_LOG_ERROR_OBJECT(source.GetInstanceID(),
                               "Cloning: the state of '%s' (%s) could not be read back into its clone",
                               source.GetName(), source.GetClassName());
    else
        WARN_IF(!read.AtEnd(), "Cloning: %zu bytes of the state of '%s' (%s) were not read back", read.GetRemaining(),
                source.GetName(), source.GetClassName());
}
} // namespace

void SetCopyScriptInstanceReferenceForClone(CopyScriptInstanceReferenceForCloneFunction function)
{
    s_CopyScriptInstanceReference = function;
}

Object* ProduceClonedObject(Object& source)
{
    const TypeRecord* type = source.GetType();
    Object* clone = Object::CreateByType(TypeOf<Object>(), type, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    FAIL_IF_V(clone == nullptr, nullptr, "Cannot produce a clone of '%s': class %s cannot be created", source.GetName(),
              type->className);
    if (IsManagedObjectHostType(type) && s_CopyScriptInstanceReference != nullptr)
        s_CopyScriptInstanceReference(source, *clone);
    return clone;
}

Transform* CloneGameObjectHierarchy(Transform& root, Transform* parent, TempRemapTable& remap)
{
    TransformAccess source = root.GetTransformAccess();
    FAIL_IF_V(source.hierarchy == nullptr, nullptr, "Cannot clone '%s': its transform has no hierarchy",
              root.GetName());
    const int32_t count = source.hierarchy->deepCount[source.index];
    FAIL_IF_V(count <= 0, nullptr, "Cannot clone '%s': its transform holds no slot", root.GetName());

    // Clones keep the interests of systems registered by component type (their components are
    // the same) and the script-visible changed flag, which starts set as for any new transform;
    // other systems register their interest again when the clones' components awake.
    const uint64_t hasChangedMask = HasChangedDeprecatedMask();
    TransformCopyOptions options;
    options.filter = true;
    options.keptInterest = GetTransformChangeDispatch().GetTypeSystems() | hasChangedMask;
    options.extraChanged = hasChangedMask;
    options.keptHierarchyInterest = GetTransformHierarchyChangeDispatch().GetTypeSystems();

    TransformHierarchy* destination = nullptr;
    int32_t parentSlot = -1;
    int32_t insertAfter = -1;
    int32_t first = -1;
    int32_t last = -1;
    if (parent != nullptr)
    {
        parent->EnsureCapacity(static_cast<uint32_t>(count));
        const TransformAccess parentAccess = parent->GetTransformAccess();
        // Growing may have moved the source too, when it shares the parent's tree.
        source = root.GetTransformAccess();
        destination = parentAccess.hierarchy;
        FAIL_IF_V(destination == nullptr || source.hierarchy == nullptr, nullptr,
                  "Cannot clone '%s' under '%s': no hierarchy to copy into", root.GetName(), parent->GetName());
        parentSlot = static_cast<int32_t>(parentAccess.index);
        insertAfter = parent->GetLastDescendantIndex();
        TransformHierarchy::CopySubtree(*source.hierarchy, static_cast<int32_t>(source.index), *destination, options,
                                        first, last);
        FAIL_IF_V(first < 0, nullptr, "Cannot clone '%s' under '%s': its hierarchy has no room", root.GetName(),
                  parent->GetName());
    }
    else
    {
        destination = TransformHierarchy::Create(static_cast<uint32_t>(count), kMemTransform);
        FAIL_IF_V(destination == nullptr, nullptr, "Cannot clone '%s': no hierarchy of %d transforms", root.GetName(),
                  count);
        TransformHierarchy::CopySubtree(*source.hierarchy, static_cast<int32_t>(source.index), *destination, options,
                                        first, last);
        if (first < 0)
        {
            TransformHierarchy::Destroy(destination);
            TEVRA_LOG_ERROR("Cannot clone '%s': its subtree could not be copied", root.GetName());
            return nullptr;
        }
    }
    const TransformHierarchy& from = *source.hierarchy;
    TransformHierarchy& to = *destination;

    // The source transform of each new slot, and the new slot of each source slot.
    CloneTempArray<Transform*> sourceTransforms(to.capacity);
    CloneTempArray<int32_t> slotMap(from.capacity);
    for (uint32_t s = 0; s < from.capacity; ++s)
        slotMap[s] = -1;
    bool intact = true;
    {
        int32_t s = static_cast<int32_t>(source.index);
        int32_t d = first;
        for (int32_t i = 0; i < count; ++i)
        {
            intact = intact && to.transforms[d] != nullptr;
            sourceTransforms[static_cast<size_t>(d)] = to.transforms[d];
            slotMap[static_cast<size_t>(s)] = d;
            // Parents were visited first (pre-order), so their new slots are known.
            to.parentIndices[d] = i == 0 ? parentSlot : slotMap[static_cast<size_t>(from.parentIndices[s])];
            s = from.nextIndices[s];
            d = to.nextIndices[d];
        }
    }

    if (!intact)
    {
        // A slot of the source without its transform: give the copied slots back untouched.
        if (parent != nullptr)
            TransformHierarchy::FreeChain(to, first, last);
        else
            TransformHierarchy::Destroy(destination);
        TEVRA_LOG_ERROR("Cannot clone '%s': a slot of its hierarchy has no transform", root.GetName());
        return nullptr;
    }

    // The game objects and their components, slot by slot along the new chain.
    Transform* newRoot = nullptr;
    for (int32_t i = 0, d = first; i < count; ++i, d = to.nextIndices[d])
    {
        Transform* sourceTransform = sourceTransforms[static_cast<size_t>(d)];
        GameObject* sourceObject = sourceTransform->GetGameObjectPtr();
        Component* cloneOfTransform = nullptr;
        if (sourceObject != nullptr)
            ProduceGameObjectAndComponents(*sourceObject, sourceTransform, cloneOfTransform, remap);
        if (cloneOfTransform == nullptr)
        {
            // A transform that its game object does not list (or without one) is still cloned,
            // so that the tree keeps its shape.
            cloneOfTransform = static_cast<Component*>(ProduceClonedObject(*sourceTransform));
            if (cloneOfTransform == nullptr)
            {
                TEVRA_LOG_FATAL("Cloning '%s': a transform could not be produced", root.GetName());
                return nullptr;
            }
            remap.push_back(TempRemapEntry(sourceTransform->GetInstanceID(), cloneOfTransform->GetInstanceID()));
        }
        to.transforms[d] = static_cast<Transform*>(cloneOfTransform);
        if (i == 0)
            newRoot = to.transforms[d];
    }

    Transform::LinkClonedHierarchy(to, sourceTransforms.Data(), slotMap.Data(), first);

    TevraScene* scene = nullptr;
    if (parent != nullptr)
    {
        parent->GetChildrenInternal().push_back(newRoot);
        TransformHierarchy::InsertChainAfter(to, insertAfter, first, last);
        TransformHierarchy::AddToDeepCounts(to, parentSlot, count);
        scene = FindSceneOfRoot(*parent);
    }
    else
    {
        scene = FindSceneOfRoot(root);
        if (scene != nullptr && !newRoot->IsPersistent())
            AddToSceneRoots(*newRoot, *scene);
    }
    if (scene != nullptr && newRoot->GetGameObjectPtr() != nullptr)
        NotifyGameObjectSceneChanged(*newRoot->GetGameObjectPtr(), scene, nullptr);

    GetTransformChangeDispatch().QueueHierarchyIfChanged(to);
    return newRoot;
}

void CollectAndProduceClonedObjects(Object& source, Transform* parent, TempRemapTable& remap)
{
    GameObject* gameObject = DynamicObjectCast<GameObject>(&source);
    if (gameObject == nullptr)
    {
        if (Component* component = DynamicObjectCast<Component>(&source))
            gameObject = component->GetGameObjectPtr();
    }

    if (gameObject != nullptr)
    {
        // Jobs still using the storage finish before the lock is taken: a job may need the lock
        // itself.
        if (Transform* transform = gameObject->QueryTransform())
            transform->GetTransformAccess();
        if (parent != nullptr)
            parent->GetTransformAccess();
        ObjectTableLock lock;
        if (Transform* transform = gameObject->QueryTransform())
            CloneGameObjectHierarchy(*transform, parent, remap);
        else
        {
            // A game object without a transform is a tree of one.
            Component* none = nullptr;
            ProduceGameObjectAndComponents(*gameObject, nullptr, none, remap);
        }
    }
    else
    {
        ObjectTableLock lock;
        if (Object* clone = ProduceClonedObject(source))
            remap.push_back(TempRemapEntry(source.GetInstanceID(), clone->GetInstanceID()));
    }
    SortTempRemapTable(remap);
}

Object* CloneObjectImpl(Object* source, Transform* parent, TempRemapTable& remap)
{
    FAIL_IF_V(source == nullptr, nullptr, "Cannot clone a null object");
    const int32_t sourceID = source->GetInstanceID();
    CollectAndProduceClonedObjects(*source, parent, remap);

    // Every clone gets its state before any is remapped: a reference is remapped to the clone's
    // counterpart as it stands then, and a script object's counterpart only exists once its state
    // has been read.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    dynamic_array<Object*> copied(kMemTempAlloc);
    copied.reserve(remap.size());
    for (const TempRemapEntry& entry : remap)
    {
        Object* original = Object::InstanceIDToObject(entry.first, false);
        Object* clone = Object::IDToPointer(entry.second);
        if (original == nullptr || clone == nullptr)
        {
            TEVRA_LOG_ERROR("Cloning: object %d or its clone %d no longer exists; its state is not copied", entry.first,
                            entry.second);
            continue;
        }
        // Game objects and plain transforms were copied while they were produced.
        const TypeRecord* type = original->GetType();
        if (type == TypeOf<Transform>() || type == TypeOf<GameObject>())
            continue;
        CopyStateIntoClone(*original, *clone, memory);
        copied.push_back(clone);
    }
    RemapFunctorTempRemapTable functor(remap);
    PPtrRemapTransfer remapTransfer(&functor, true, kCloneRemapOptions);
    for (Object* clone : copied)
        clone->VirtualTransfer(remapTransfer);

    const TempRemapEntry* own = FindInTempRemapTable(remap, sourceID);
    return own != nullptr ? Object::IDToPointer(own->second) : nullptr;
}

Object* AwakeClonedObjects(Object* clone, const TempRemapTable& remap)
{
    const int32_t cloneID = clone != nullptr ? clone->GetInstanceID() : 0;

    AwakeFromLoadQueue queue(kMemTempAlloc);
    size_t bucketCounts[AwakeFromLoadQueue::kBucketCount] = {};
    for (const TempRemapEntry& entry : remap)
    {
        if (Object* object = Object::IDToPointer(entry.second))
            ++bucketCounts[AwakeFromLoadQueue::GetBucket(object->GetType())];
    }
    for (int bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
    {
        if (bucketCounts[bucket] != 0)
            queue.Reserve(bucket, bucketCounts[bucket]);
    }
    for (const TempRemapEntry& entry : remap)
    {
        Object* object = Object::IDToPointer(entry.second);
        if (object == nullptr)
            continue;
        object->SetHideFlags(0);
        queue.Add(*object);
    }
    queue.AwakeInOrder(kAwakeFromLoadFromCode);

    Object* result = cloneID != 0 ? Object::IDToPointer(cloneID) : nullptr;
    if (result == nullptr)
        return nullptr;
    // Awakening may have replaced the transform component.
    if (Transform* transform = DynamicObjectCast<Transform>(result))
    {
        if (GameObject* gameObject = transform->GetGameObjectPtr())
            return gameObject->QueryTransform();
    }
    return result;
}

namespace
{
Object* RenameClone(Object* clone)
{
    if (clone != nullptr)
    {
        core::string name(clone->GetName());
        name += "(Clone)";
        clone->SetName(name.c_str());
    }
    return clone;
}
} // namespace

Object* CloneObject(Object* source)
{
    FAIL_IF_V(source == nullptr, nullptr, "Cannot clone a null object");
    TempRemapTable remap(kMemTempAlloc);
    remap.reserve(64);
    Object* clone = RenameClone(CloneObjectImpl(source, nullptr, remap));
    return AwakeClonedObjects(clone, remap);
}

Object* CloneObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    FAIL_IF_V(source == nullptr, nullptr, "Cannot clone a null object");
    TempRemapTable remap(kMemTempAlloc);
    remap.reserve(64);
    Object* clone = RenameClone(CloneObjectImpl(source, nullptr, remap));
    if (Transform* transform = GetTransformFromObject(clone))
    {
        if (RectTransform* rectTransform = DynamicObjectCast<RectTransform>(transform))
        {
            // The layout values must describe the copy before it moves, so that the move is
            // folded back into its anchored position.
            rectTransform->AwakeFromLoad(kAwakeFromLoadDefault);
            transform->SetPosition(position);
            transform->SetRotation(rotation);
            RectTransform::ProcessMovedRectTransforms();
        }
        else
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
    }
    return AwakeClonedObjects(clone, remap);
}
