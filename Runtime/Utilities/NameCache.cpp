/*
 * Interns name texts in an ordered set built on first use. Lookups insert on a miss; counting and
 * clearing look only at a set that already exists, so neither creates one.
 */
#include "Runtime/Utilities/NameCache.h"
#include <functional>
#include <set>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// A node-based set: a stored name never moves while others come and go.
typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemStringId>> NameSet;

RuntimeStatic<NameSet> s_Names(kMemString, alignof(NameSet), "Core", "NameCache");
} // namespace

const char* GetCachedName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    NameSet& names = *s_Names.Get();
    // When an equal text is stored, emplace returns that element, so a second "Turret" gets the
    // first one's pointer.
    return names.emplace(name).first->c_str();
}

size_t GetNameCacheSize()
{
    const NameSet* names = s_Names.GetIfCreated();
    return names != nullptr ? names->size() : 0;
}

void ClearNameCache()
{
    if (NameSet* names = s_Names.GetIfCreated())
        names->clear();
}
