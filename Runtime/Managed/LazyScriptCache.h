#pragma once
// Methods found by name on script classes, remembered per (class, method name), so that repeated
// calls by name (game-object message sends, animation events) search a class hierarchy once.
// A class without the method remembers null. Entries are keyed on the class, the name's 32-bit
// hash and the name itself: two names with one hash keep two entries.
//
//   ScriptingMethodPtr method = GetLazyScriptCache().FindMethod(klass, "OnHit");
//
// Main thread only; emptied before the scripting domain unloads.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class LazyScriptCache
{
public:
    // The hash of a method name; the default is 32-bit xxHash with seed 0x8f37154b.
    typedef uint32_t (*NameHashFunction)(const char* name, size_t length);
    static uint32_t HashMethodName(const char* name, size_t length);

    explicit LazyScriptCache(MemLabelId label, NameHashFunction hash = &HashMethodName);
    ~LazyScriptCache();
    LazyScriptCache(const LazyScriptCache&) = delete;
    LazyScriptCache& operator=(const LazyScriptCache&) = delete;

    // The remembered method; on a miss, the instance method of that name found through the class
    // and its bases (null when there is none), remembered first. Null class or name: null.
    ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
    void Clear();

    size_t GetEntryCount() const;
    // Hierarchy searches run so far (a hit runs none).
    uint32_t GetSearchCount() const { return m_SearchCount; }

private:
    struct Table;
    Table* m_Table;
    NameHashFunction m_Hash;
    MemLabelId m_Label;
    uint32_t m_SearchCount = 0;
};

// The engine's cache, created at start-up and freed at shutdown.
LazyScriptCache& GetLazyScriptCache();
