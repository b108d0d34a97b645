/*
 * Interns shader property names and turns ids back into text. Init looks in a shared map under a
 * read lock, then tries the built-in tables, and stores a new name under the write lock; GetName
 * decodes the tag bits to pick a built-in table or the name list. Until
 * InitializeFastPropertyNames publishes the registry, Init queues its calls, and start-up replays
 * them in order. Cleanup withdraws the registry, frees the names and clears the built-in tables.
 */
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include <atomic>
#include <cstring>
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const char* const kNoName = "<noninit>";

// The name map's nodes are allocated with the label "Shader".
template <class T>
struct ShaderLabelAllocator
{
    typedef T value_type;
    ShaderLabelAllocator() = default;
    // The map rebinds the allocator to its own node type and converts from this one, so the
    // conversion has to exist.
    template <class U>
    ShaderLabelAllocator(const ShaderLabelAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(TEVRA_MALLOC_ALIGNED(kMemShader, count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16));
    }
    void deallocate(T* pointer, size_t) { TEVRA_FREE(kMemShader, pointer); }
    // The allocator has no state, so memory from one instance may be freed through another.
    template <class U>
    bool operator==(const ShaderLabelAllocator<U>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const ShaderLabelAllocator<U>&) const
    {
        return false;
    }
};

// By unsigned bytes.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

// The map's key and the list entry of an ordinary id are the same allocation, freed once through
// the map. Built-in names are in the map but not in the list, so nextId equals the list's size
// whenever the write lock is free.
struct NameRegistry
{
    typedef std::map<const char*, int32_t, NameLess, ShaderLabelAllocator<std::pair<const char* const, int32_t>>> Map;

    NameRegistry() : list(kMemDynamicArray), nextId(0) {}

    Map map;                         // every interned name, built-in names included; owns the keys
    dynamic_array<const char*> list; // entry i is the name of id i
    int32_t nextId;
};

std::atomic<NameRegistry*> s_Registry{nullptr};
ReadWriteSpinLock s_Lock;

// Names interned by static initialisers before the registry exists, replayed at start-up.
struct DeferredName
{
    FastPropertyName* property;
    const char* name;
};
const uint32_t kMaxDeferredNames = 1024;
DeferredName s_Deferred[kMaxDeferredNames];
uint32_t s_DeferredCount = 0;
// Names that found the list full, kept (static texts) to be reported by name at start-up.
const uint32_t kMaxDroppedNames = 64;
const char* s_Dropped[kMaxDroppedNames];
uint32_t s_DeferredDropped = 0;

// -1 has both tag bits set, so it must be excluded first; otherwise Init would take it for a
// built-in id and hand out no new one.
bool IsBuiltinId(int32_t id)
{
    return id != FastPropertyName::kNotInitialized &&
           (static_cast<uint32_t>(id) & FastPropertyName::kBuiltinTagMask) != 0;
}

// For example, "_Time" is vector 75, so its id is 0x4000004B.
int32_t Tagged(uint32_t tag, int32_t index)
{
    return static_cast<int32_t>(tag | static_cast<uint32_t>(index));
}

// The copy lets callers pass temporary text once the registry exists. Ownership passes to the map,
// or the copy is freed when the name is already there.
char* CopyName(const char* name)
{
    const size_t length = strlen(name);
    char* copy = static_cast<char*>(TEVRA_MALLOC(kMemShader, length + 1));
    memcpy(copy, name, length + 1);
    return copy;
}

void InitializeFastPropertyNamesCallback(void*)
{
    InitializeFastPropertyNames();
}

void CleanupFastPropertyNamesCallback(void*)
{
    CleanupFastPropertyNames();
}

// Its two callbacks adapt the start-up and shutdown functions to a signature with a pointer
// argument they ignore.
StaticCallbackNode s_FastPropertyNamesNode(&InitializeFastPropertyNamesCallback, &CleanupFastPropertyNamesCallback,
                                           kStaticCallbackOrderDefault);
} // namespace

void FastPropertyName::Init(const char* name)
{
    NameRegistry* registry = s_Registry.load(std::memory_order_acquire);
    // The queue keeps the object's address and the text pointer, so both must stay valid until
    // start-up. After 1024 queued calls, the next one is recorded in s_Dropped[0]; past 64 of
    // those, just the count grows.
    if (registry == nullptr)
    {
        // Static initialisation runs on one thread, before the start-up walk.
        if (s_DeferredCount < kMaxDeferredNames)
            s_Deferred[s_DeferredCount++] = DeferredName{this, name};
        else if (s_DeferredDropped++ < kMaxDroppedNames)
            s_Dropped[s_DeferredDropped - 1] = name;
        return;
    }
    // Matching the text keeps a round trip through GetName intact: an uninitialised property's
    // name gives -1 again.
    if (name == nullptr || strcmp(name, kNoName) == 0)
    {
        index = kNotInitialized;
        return;
    }
    {
        // Names seen before are the common path and need just the shared lock. It is released
        // before the table searches and the allocation below.
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        NameRegistry::Map::const_iterator it = registry->map.find(name);
        if (it != registry->map.end())
        {
            index = it->second;
            return;
        }
    }

    // The per-draw matrix table is not consulted, so "tevra_ObjectToWorld" gets an ordinary id.
    int32_t id = kNotInitialized;
    int32_t builtin = 0;
    if (FindBuiltinVectorParam(name, &builtin))
        id = Tagged(kBuiltinVectorTag, builtin);
    else if (FindBuiltinMatrixProperty(name, &builtin))
        id = Tagged(kBuiltinMatrixTag, builtin);
    else if (FindBuiltinTexture(name, &builtin))
        id = Tagged(kBuiltinTextureTag, builtin);
    char* copy = CopyName(name);

    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    const bool tookNewId = !IsBuiltinId(id);
    if (tookNewId)
        id = registry->nextId++;
    // The name may have been added between the two locks, so emplace decides. If it was, the
    // number just taken is given back, which keeps ids and list positions in step.
    const std::pair<NameRegistry::Map::iterator, bool> inserted = registry->map.emplace(copy, id);
    if (inserted.second)
    {
        if (tookNewId)
            registry->list.push_back(copy);
    }
    else
    {
        // Another thread interned the name meanwhile: its id stands.
        TEVRA_FREE(kMemShader, copy);
        if (tookNewId)
            --registry->nextId;
        id = inserted.first->second;
    }
    index = id;
}

FastPropertyName FastPropertyName::FromName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property;
}

const char* FastPropertyName::GetName() const
{
    if (index == kNotInitialized)
        return kNoName;
    // Decodes without the registry: 0x8000000F has the matrix tag and index 15, giving
    // "tevra_WorldToLight", even if the id was interned as "_LightMatrix0".
    const uint32_t tag = static_cast<uint32_t>(index) & kBuiltinTagMask;
    const int32_t tableIndex = static_cast<int32_t>(static_cast<uint32_t>(index) & kBuiltinIndexMask);
    if (tag == kBuiltinVectorTag)
        return GetBuiltinVectorName(tableIndex);
    if (tag == kBuiltinMatrixTag)
        return GetBuiltinMatrixName(tableIndex);
    if (tag == kBuiltinTextureTag)
        return GetBuiltinTextureName(tableIndex);
    NameRegistry* registry = s_Registry.load(std::memory_order_acquire);
    if (registry == nullptr)
        return kNoName;
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    return static_cast<size_t>(index) < registry->list.size() ? registry->list[static_cast<size_t>(index)] : kNoName;
}

uint32_t PropertyNameHash(const char* name)
{
    // strlen cannot take a null pointer.
    if (name == nullptr)
        name = "";
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), name, strlen(name))) & 0x0FFFFFFFu;
}

int32_t FindPropertyByNameHash(uint32_t hash)
{
    int32_t result = FastPropertyName::kNotInitialized;
    NameRegistry* registry = s_Registry.load(std::memory_order_acquire);
    if (registry == nullptr)
        return result;
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    // Hashes every interned name on each call, so the cost grows with the registry. A built-in
    // name is found only once something has interned it.
    for (const NameRegistry::Map::value_type& entry : registry->map)
    {
        if (PropertyNameHash(entry.first) == hash)
            result = entry.second;
    }
    return result;
}

void InitializeFastPropertyNames()
{
    if (s_Registry.load(std::memory_order_acquire) != nullptr)
        return;
    // The tables must exist before the registry is published, because Init uses them to recognise
    // built-in names; without them those names would get ordinary ids.
    BuiltinParameterNames::Create();
    s_Registry.store(TEVRA_NEW(NameRegistry, kMemShader)(), std::memory_order_release);
    // Interned ahead of the queue so that no queued name can take id 0.
    FastPropertyName empty;
    empty.Init("");

    // The counters are reset so that a later start-up does not replay these pointers. The registry
    // exists now, so the replayed calls intern directly instead of queueing again.
    const uint32_t count = s_DeferredCount;
    s_DeferredCount = 0;
    for (uint32_t i = 0; i < count; ++i)
        s_Deferred[i].property->Init(s_Deferred[i].name);
    const uint32_t dropped = s_DeferredDropped;
    s_DeferredDropped = 0;
    for (uint32_t i = 0; i < dropped && i < kMaxDroppedNames; ++i)
        TEVRA_LOG_ERROR("Shader property name '%s' was interned before start-up when the list of deferred names "
                        "was full; it reads -1",
                        s_Dropped[i] != nullptr ? s_Dropped[i] : "(null)");
    if (dropped > kMaxDroppedNames)
        TEVRA_LOG_ERROR("%u more shader property names interned before start-up were dropped; they read -1",
                        dropped - kMaxDroppedNames);
}

bool AreFastPropertyNamesInitialized()
{
    return s_Registry.load(std::memory_order_acquire) != nullptr;
}

void CleanupFastPropertyNames()
{
    // The exchange hands the registry to one caller; a repeated call gets null and returns.
    NameRegistry* registry = s_Registry.exchange(nullptr, std::memory_order_acq_rel);
    if (registry == nullptr)
        return;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
        // Frees the keys while the map still refers to them, so nothing may search it between here
        // and clear. Pointers returned earlier by GetName for ordinary ids end here too.
        for (const NameRegistry::Map::value_type& entry : registry->map)
            TEVRA_FREE(kMemShader, const_cast<char*>(entry.first));
        registry->map.clear();
    }
    TEVRA_DELETE(registry, kMemShader);
    BuiltinParameterNames::Destroy();
}
