/*
 * Answers method lookups by name from a hash table and searches the class hierarchy on a miss.
 * FindMethod probes with a key that views the caller's text, so a hit copies no string; a miss
 * stores the result together with its own copy of the name. The cache registers a callback that
 * empties it before a domain unload, because its class and method pointers belong to that domain.
 */
#include "Runtime/Managed/LazyScriptCache.h"
#include <cstring>
#include <unordered_map>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
constexpr uint32_t kMethodNameSeed = 0x8f37154b;

struct Key
{
    ScriptingClassPtr klass;
    uint64_t nameHash;
    std::string_view name; // points into the entry's own copy once stored
};

// The class pointer and the widened name hash, hashed again as 16 bytes.
struct KeyHash
{
    size_t operator()(const Key& key) const
    {
        // Two 64-bit words leave no padding, so no undefined byte enters the hash.
        uint64_t bytes[2] = {reinterpret_cast<uintptr_t>(key.klass), key.nameHash};
        return XXH32(bytes, sizeof(bytes), kMethodNameSeed);
    }
};

struct KeyEqual
{
    bool operator()(const Key& a, const Key& b) const
    {
        // The name is compared last and settles hash collisions, so a weak custom hash costs time
        // but does not return another name's method.
        return a.klass == b.klass && a.nameHash == b.nameHash && a.name == b.name;
    }
};

struct Entry
{
    core::string name;
    ScriptingMethodPtr method;
};

void ClearBeforeDomainUnload(void* cache)
{
    static_cast<LazyScriptCache*>(cache)->Clear();
}
} // namespace

struct LazyScriptCache::Table
{
    // Entries own their names; the key's view points at the entry's name.
    std::unordered_map<Key, Entry, KeyHash, KeyEqual, stl_allocator<std::pair<const Key, Entry>, kMemScriptingId>>
        entries;
};

uint32_t LazyScriptCache::HashMethodName(const char* name, size_t length)
{
    return XXH32(name, length, kMethodNameSeed);
}

LazyScriptCache::LazyScriptCache(MemLabelId label, NameHashFunction hash)
    : m_Table(TEVRA_NEW(Table, label)()), m_Hash(hash != nullptr ? hash : &HashMethodName), m_Label(label)
{
    GlobalCallbacks::Get().beforeDomainUnload.Register(nullptr, &ClearBeforeDomainUnload, this);
}

LazyScriptCache::~LazyScriptCache()
{
    // Unregistered first, so that the unload callback cannot reach a deleted table. The function
    // and pointer must match the pair registered in the constructor.
    GlobalCallbacks::Get().beforeDomainUnload.Unregister(&ClearBeforeDomainUnload, this);
    TEVRA_DELETE(m_Table, m_Label);
}

ScriptingMethodPtr LazyScriptCache::FindMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    const Key probe{klass, m_Hash(name, length), std::string_view(name, length)};
    auto found = m_Table->entries.find(probe);
    if (found != m_Table->entries.end())
        return found->second.method;

    // A null result is stored too, so a missing method is searched for once until the next Clear,
    // which leaves this count as it is.
    ++m_SearchCount;
    ScriptingMethodPtr method = Scripting::FindMethodInHierarchy(klass, name, Scripting::kFindMethodInstanceOnly);
    // The stored key must view the entry's own copy of the name, not the caller's text.
    auto inserted = m_Table->entries.emplace(probe, Entry{core::string(name, length, kMemScripting), method}).first;
    // The stored key may be changed here because only the address behind the view differs: the
    // text, and so the hash and equality, stay the same. The map keeps its nodes in place when it
    // rehashes, so the view holds until the entry is erased.
    Key& storedKey = const_cast<Key&>(inserted->first);
    storedKey.name = std::string_view(inserted->second.name.c_str(), inserted->second.name.size());
    return method;
}

void LazyScriptCache::Clear()
{
    m_Table->entries.clear();
}

size_t LazyScriptCache::GetEntryCount() const
{
    return m_Table->entries.size();
}

namespace
{
RuntimeStatic<LazyScriptCache, true> s_LazyScriptCache(kMemScripting, alignof(LazyScriptCache), "Scripting",
                                                       "LazyScriptCache");
}

LazyScriptCache& GetLazyScriptCache()
{
    return *s_LazyScriptCache;
}
