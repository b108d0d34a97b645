/*
 * Keeps the registry of classes and turns their base pointers into index ranges. Classes are first
 * registered into maps by ID and by name; AssignRuntimeTypeIndices then numbers them so that each
 * subtree is one consecutive range, and fills the index table and the attribute bits from that.
 * Derived-type queries read the table, so they find nothing before numbering. Type records belong
 * to whoever registers them, except placeholders, which the manager allocates and frees. One
 * global instance, created and destroyed explicitly, serves the engine.
 */
#include "Runtime/BaseClasses/TypeManager.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Initialised to a constant, so it is already null when constructors of static kinds in other
// source files run and link themselves in, whatever their order.
TypeAttributeKind* s_FirstAttributeKind = nullptr;

// Limits the base-class walk: a longer chain can only be a cycle in broken records.
const int kMaxClassDepth = 64;

// Links are positions in the node array, with -1 for none, so they stay valid if the array moves.
struct NumberingNode
{
    TypeRecord* type;
    int firstChild;
    int nextSibling;
};
} // namespace

// --- TypeRecord ---

const void* TypeRecord::FindAttribute(const void* kind) const
{
    // The first pair with the key wins. A pair whose value is null cannot be told apart from a
    // missing one.
    for (uint64_t i = 0; i < attributeCount; ++i)
    {
        if (attributes[i].kind == kind)
            return attributes[i].value;
    }
    return nullptr;
}

// --- TypeAttributeKind ---

TypeAttributeKind::TypeAttributeKind(const void* kindKey, bool linkIntoGlobalList) : bits{}, key(kindKey), next(nullptr)
{
    if (linkIntoGlobalList)
    {
        // Added at the front, so the list runs from the newest kind to the oldest.
        next = s_FirstAttributeKind;
        s_FirstAttributeKind = this;
    }
}

TypeAttributeKind* GetFirstTypeAttributeKind()
{
    return s_FirstAttributeKind;
}

// --- TypeManager ---

uint32_t TypeManager::NameHash::operator()(const char* name) const
{
    // This is 32-bit FNV-1a: each byte is mixed in first and then multiplied. Reading bytes as
    // unsigned keeps characters above 127 from being sign-extended into the upper bits.
    uint32_t hash = 0x811c9dc5u;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c)
    {
        hash ^= *c;
        hash *= 16777619u;
    }
    return hash;
}

bool TypeManager::NameEqual::operator()(const char* a, const char* b) const
{
    // The same pointer means the same text, which saves the comparison for names looked up through
    // their own record.
    return a == b || strcmp(a, b) == 0;
}

TypeManager::TypeManager(RuntimeTypeArray& runtimeTypes, TypeAttributeKind* attributeKinds)
    : m_RuntimeTypes(runtimeTypes),
      m_Callbacks(kMemBaseObject),
      m_TypesByName(kMemHashMap),
      m_TypesByClassID(kMemHashMap),
      m_Placeholders(kMemHashMap),
      m_AttributeKinds(attributeKinds),
      m_IndicesAssigned(false)
{
    // The table belongs to the caller and may hold entries from an earlier manager; a count of
    // zero makes them all invalid.
    m_RuntimeTypes.count = 0;
}

TypeManager::~TypeManager()
{
    // Placeholders are the only records allocated here. Registered records are left alone.
    for (auto& entry : m_Placeholders)
        TEVRA_FREE(kMemBaseObject, entry.second);
    m_Placeholders.clear();
}

// Copies the description into the caller's record and enters that record in the maps. The record
// must stay at its address for as long as the registry is used, since the maps store pointers to
// it.
void TypeManager::RegisterType(const TypeRegistrationDesc& desc)
{
    const TypeRecord& init = desc.init;
    FAIL_IF(desc.type == nullptr, "Class %s (ID %d) registered without a record to fill", init.className,
            init.persistentTypeID);
    FAIL_IF(init.className == nullptr, "Class ID %d registered without a name", init.persistentTypeID);
    // The class is registered all the same and can be found by ID and name; it just lacks an index
    // until numbering runs again.
    if (m_IndicesAssigned)
        TEVRA_LOG_ERROR(
            "Class %s (ID %d) was registered after runtime type indices were assigned; it has no runtime type index",
            init.className, init.persistentTypeID);

    auto existing = m_TypesByClassID.find(init.persistentTypeID);
    if (existing != m_TypesByClassID.end())
    {
        TEVRA_LOG_ERROR("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                        init.persistentTypeID, init.className, existing->second->className);
        // The later class replaces the earlier one; the earlier one must not keep its name.
        TypeRecord* replaced = existing->second;
        // The name is removed only if it still leads to the replaced record, because another class
        // may have taken the name since. When a record is registered again over itself, the entry
        // stays.
        auto named = m_TypesByName.find(replaced->className);
        if (replaced != desc.type && named != m_TypesByName.end() && named->second == replaced)
            m_TypesByName.erase(named);
    }

    *desc.type = init;
    m_TypesByClassID[init.persistentTypeID] = desc.type;

    if (desc.initCallback != nullptr || desc.postInitCallback != nullptr || desc.cleanupCallback != nullptr)
    {
        // The list is kept sorted by class ID, so callbacks need no sorting when they run.
        // Registering ID 30 and then 10 puts 10 at position 0. An ID already in the list has all
        // three of its callbacks overwritten.
        size_t position = 0;
        while (position < m_Callbacks.size() && m_Callbacks[position].classID < init.persistentTypeID)
            ++position;
        if (position == m_Callbacks.size() || m_Callbacks[position].classID != init.persistentTypeID)
            m_Callbacks.insert(m_Callbacks.begin() + position,
                               CallbackEntry{init.persistentTypeID, {nullptr, nullptr, nullptr}});
        CallbackEntry& entry = m_Callbacks[position];
        entry.callbacks[0] = desc.initCallback;
        entry.callbacks[1] = desc.postInitCallback;
        entry.callbacks[2] = desc.cleanupCallback;
    }

    // Stripped classes remain reachable by ID only. If two IDs use one name, the later
    // registration gets the name.
    if (!init.isStripped)
        m_TypesByName[desc.type->className] = desc.type;
}

// The template leaves the base null, so the type is numbered as a root with no descendants of its
// own unless another class names it as base.
void TypeManager::RegisterNonObjectType(int32_t classID, TypeRecord* type, const char* name, const char* classNamespace)
{
    TypeRegistrationDesc desc = {};
    desc.init = TEVRA_UNREGISTERED_TYPE_RECORD;
    desc.init.className = name;
    desc.init.classNamespace = classNamespace != nullptr ? classNamespace : "";
    desc.init.persistentTypeID = classID;
    desc.init.size = 0;
    desc.type = type;
    RegisterType(desc);
}

// Works in stages: build a forest of nodes with sorted children, number it depth first, then
// rebuild the index table and the attribute bits from the result. Everything is reset along the
// way, so it can be called again after further registrations.
void TypeManager::AssignRuntimeTypeIndices()
{
    dynamic_array<NumberingNode> nodes(kMemTempAlloc);
    nodes.reserve(m_TypesByClassID.size());

    // Every registered class starts unnumbered, so that numbering again gives the same result.
    for (auto& entry : m_TypesByClassID)
        entry.second->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;

    // Comparing the pointer as well as the ID matters: a record that lost its ID to a later class
    // is no longer registered, although the lookup by its ID succeeds.
    auto isRegistered = [this](const TypeRecord* type)
    {
        auto found = m_TypesByClassID.find(type->persistentTypeID);
        return found != m_TypesByClassID.end() && found->second == type;
    };

    // Adds the class after its bases; the node number is kept in runtimeTypeIndex as a mark.
    auto addNode = [&](TypeRecord* type, auto& self, int depth) -> void
    {
        // Already added, either from the loop over all classes or as the base of an earlier class.
        if (type->runtimeTypeIndex != kRuntimeTypeIndexUnassigned)
            return;
        FAIL_IF(depth > kMaxClassDepth, "Class %s has a base-class chain that does not end", type->className);
        TypeRecord* base = const_cast<TypeRecord*>(type->base);
        if (base != nullptr && !isRegistered(base))
        {
            TEVRA_LOG_ERROR("Class %s derives from %s, which is not registered; it is numbered as a root class",
                            type->className, base->className);
            base = nullptr;
        }
        if (base != nullptr)
        {
            self(base, self, depth + 1);
            // The base stays unmarked if its chain was too long to be added. Using the mark as a
            // node position would then read outside the array.
            if (base->runtimeTypeIndex == kRuntimeTypeIndexUnassigned)
                base = nullptr;
        }
        // The node is appended before any link is followed, because link points into the array and
        // growth could move it.
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(NumberingNode{type, -1, -1});
        type->runtimeTypeIndex = static_cast<uint32_t>(index);
        if (base == nullptr)
            return;
        // Children in strcmp order of their names.
        int* link = &nodes[base->runtimeTypeIndex].firstChild;
        while (*link != -1 && strcmp(nodes[static_cast<size_t>(*link)].type->className, type->className) < 0)
            link = &nodes[static_cast<size_t>(*link)].nextSibling;
        // Inserts at the place found. With Texture2D as the only child, adding RenderTexture stops
        // at the head and becomes the new first child; Texture3D would walk past and be appended.
        nodes[static_cast<size_t>(index)].nextSibling = *link;
        *link = index;
    };

    // Class ID 0 is added first so that its tree starts at index 0. The loop after it follows hash
    // map order, which can affect the order of other roots but not that of siblings.
    auto root = m_TypesByClassID.find(0);
    if (root != m_TypesByClassID.end() && !root->second->isStripped)
        addNode(root->second, addNode, 0);
    for (auto& entry : m_TypesByClassID)
    {
        if (!entry.second->isStripped)
            addNode(entry.second, addNode, 0);
    }

    // The marks were node positions, not final indices. They are cleared because the numbering
    // below uses the unassigned value to tell which nodes are still to be done.
    for (auto& entry : m_TypesByClassID)
        entry.second->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;

    // Depth-first numbering; a subtree takes one consecutive range.
    uint32_t counter = 0;
    // Returns the size of the subtree including the class itself. For Object with the children
    // Mesh and Texture, and Texture2D below Texture, the indices are 0, 1, 2 and 3 and the counts
    // are 4, 1, 2 and 1.
    auto number = [&](int nodeIndex, auto& self) -> uint32_t
    {
        TypeRecord* type = nodes[static_cast<size_t>(nodeIndex)].type;
        type->runtimeTypeIndex = counter++;
        uint32_t descendants = 1;
        for (int child = nodes[static_cast<size_t>(nodeIndex)].firstChild; child != -1;
             child = nodes[static_cast<size_t>(child)].nextSibling)
            descendants += self(child, self);
        type->descendantCount = descendants;
        return descendants;
    };
    // Bases are added before the classes derived from them, so a tree is entered at its root and
    // its other nodes are already numbered when the loop reaches them.
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        TypeRecord* type = nodes[i].type;
        if (!type->isStripped && type->runtimeTypeIndex == kRuntimeTypeIndexUnassigned)
            number(static_cast<int>(i), number);
    }

    if (counter > kMaxRuntimeTypeCount)
        TEVRA_LOG_ERROR("%u classes are registered but at most %u runtime type indices are supported; objects of the "
                        "classes beyond cannot be created",
                        counter, kMaxRuntimeTypeCount);
    // Classes past the limit keep their numbers in the records but have no place in the table.
    m_RuntimeTypes.count = counter < kMaxRuntimeTypeCount ? counter : kMaxRuntimeTypeCount;
    memset(m_RuntimeTypes.types, 0, sizeof(m_RuntimeTypes.types));
    for (auto& entry : m_TypesByClassID)
    {
        const TypeRecord* type = entry.second;
        if (!type->isStripped && type->runtimeTypeIndex < m_RuntimeTypes.count)
            m_RuntimeTypes.types[type->runtimeTypeIndex] = type;
    }

    // Indices can shift between two numberings, so bits from the last one would mark the wrong
    // classes.
    for (TypeAttributeKind* kind = m_AttributeKinds; kind != nullptr; kind = kind->next)
        memset(kind->bits, 0, sizeof(kind->bits));
    for (auto& entry : m_TypesByClassID)
    {
        const TypeRecord* type = entry.second;
        if (type->isStripped || type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
            continue;
        for (uint64_t i = 0; i < type->attributeCount; ++i)
        {
            for (TypeAttributeKind* kind = m_AttributeKinds; kind != nullptr; kind = kind->next)
            {
                // One word holds 32 classes: index 37 is bit 5 of word 1, from 37 >> 5 and 37 &
                // 31.
                if (kind->key == type->attributes[i].kind)
                    kind->bits[type->runtimeTypeIndex >> 5] |= 1u << (type->runtimeTypeIndex & 31);
            }
        }
    }
    m_IndicesAssigned = true;
}

const TypeRecord* TypeManager::FindTypeByClassID(int32_t classID) const
{
    auto found = m_TypesByClassID.find(classID);
    return found != m_TypesByClassID.end() ? found->second : nullptr;
}

// Existing placeholders are found under the shared lock, so the exclusive lock is needed only when
// the ID was not found. The returned pointer stays valid until the manager is destroyed.
const TypeRecord* TypeManager::GetPlaceholderType(int32_t classID)
{
    {
        ReadWriteLock::AutoReadLock lock(m_PlaceholderLock);
        auto found = m_Placeholders.find(classID);
        if (found != m_Placeholders.end())
            return found->second;
    }
    ReadWriteLock::AutoWriteLock lock(m_PlaceholderLock);
    // Looked up again because another thread may have added the ID between the release of the read
    // lock and the taking of the write lock.
    auto found = m_Placeholders.find(classID);
    if (found != m_Placeholders.end())
        return found->second;
    TypeRecord* placeholder =
        static_cast<TypeRecord*>(TEVRA_MALLOC_ALIGNED(kMemBaseObject, sizeof(TypeRecord), alignof(TypeRecord)));
    *placeholder = TEVRA_UNREGISTERED_TYPE_RECORD;
    placeholder->persistentTypeID = classID;
    m_Placeholders.insert(classID, placeholder);
    return placeholder;
}

const TypeRecord* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        auto found = m_TypesByName.find(name);
        return found != m_TypesByName.end() ? found->second : nullptr;
    }
    // The hash depends on case, so this has to walk the whole table. If names differ only in case,
    // whichever comes first in table order is returned.
    for (const auto& entry : m_TypesByName)
    {
        if (StrICmp(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

void TypeManager::FindAllDerivedTypes(const TypeRecord* type, dynamic_array<const TypeRecord*>& result,
                                      bool onlyNonAbstract) const
{
    // Covers null, classes without an index and those numbered past the table's limit; the result
    // is left as it was.
    if (type == nullptr || type->runtimeTypeIndex >= m_RuntimeTypes.count)
        return;
    const uint32_t first = type->runtimeTypeIndex;
    // One past the end of the subtree, cut to the table's size. Index 3 with a count of 8 covers 3
    // to 10, the class itself included.
    uint32_t last = first + type->descendantCount;
    if (last > m_RuntimeTypes.count)
        last = m_RuntimeTypes.count;
    result.reserve(result.size() + (last - first));
    for (uint32_t i = first; i < last; ++i)
    {
        const TypeRecord* derived = m_RuntimeTypes.types[i];
        if (derived != nullptr && (!onlyNonAbstract || !derived->isAbstract))
            result.push_back(derived);
    }
}

// The slot is 0 for init, 1 for post-init and 2 for cleanup, matching the order in which
// RegisterType stores them. Descending order lets classes be cleaned up in the reverse of the
// order they were initialised.
void TypeManager::CallCallbacks(int which, bool descending)
{
    // A callback may not register classes; the list is copied so that it could not move anyway.
    dynamic_array<CallbackEntry> entries(m_Callbacks, kMemTempAlloc);
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i)
    {
        const CallbackEntry& entry = entries[descending ? count - 1 - i : i];
        if (entry.callbacks[which] != nullptr)
            entry.callbacks[which]();
    }
}

void TypeManager::CallInitCallbacks()
{
    CallCallbacks(0, false);
}
void TypeManager::CallPostInitCallbacks()
{
    CallCallbacks(1, false);
}
void TypeManager::CallCleanupCallbacks()
{
    CallCallbacks(2, true);
}

// Appends in hash map order, stripped classes included, and does not depend on numbering.
void TypeManager::GetAllRegisteredTypes(dynamic_array<const TypeRecord*>& result) const
{
    result.reserve(result.size() + m_TypesByClassID.size());
    for (const auto& entry : m_TypesByClassID)
        result.push_back(entry.second);
}

// --- The engine's registry ---

namespace
{
RuntimeTypeArray s_RuntimeTypes;
TypeManager* s_TypeManager = nullptr;
} // namespace

RuntimeTypeArray& GetRuntimeTypes()
{
    return s_RuntimeTypes;
}

// Does not create the registry on demand; code that may run too early can ask IsCreated first.
TypeManager& TypeManager::Get()
{
    if (TEVRA_UNLIKELY(s_TypeManager == nullptr))
        TEVRA_LOG_FATAL("The type registry is used before the runtime's start-up created it");
    return *s_TypeManager;
}

bool TypeManager::IsCreated()
{
    return s_TypeManager != nullptr;
}

// A second call does nothing. The head of the kind list is read here, and new kinds are added in
// front of it, so a kind linked later is not seen by this registry.
void CreateGlobalTypeManager()
{
    if (s_TypeManager != nullptr)
        return;
    s_TypeManager = TEVRA_NEW_ALIGNED(TypeManager, kMemBaseObject, 16)(s_RuntimeTypes, GetFirstTypeAttributeKind());
}

void DestroyGlobalTypeManager()
{
    TEVRA_DELETE(s_TypeManager, kMemBaseObject);
    // Makes IsCreated report false again and allows a new registry to be created.
    s_TypeManager = nullptr;
}

// The name must match exactly, including case. An unknown name gives false, the same answer as for
// an unrelated class.
bool TypeRecord::IsDerivedFromNamed(const char* baseName) const
{
    const TypeRecord* base = TypeManager::Get().FindTypeByName(baseName, false);
    return base != nullptr && IsDerivedFrom(base);
}
