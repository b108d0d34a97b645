// Methods found by name and remembered per class: a hierarchy search on the first lookup only,
// remembered misses, and names whose hashes collide kept apart.
#include <gtest/gtest.h>
#include <string>
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Managed/LazyScriptCache.h"
#include "Runtime/Managed/Tests/ScriptCacheFixture.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

using cachetests::TestClass;

namespace
{
// Every name collides.
uint32_t OneHash(const char*, size_t)
{
    return 7;
}

// Looks through the class's own method list and no further, so a test can tell Derived's Update
// from the one Base declares. A name the class does not declare gives null.
ScriptingMethodPtr Own(const char* className, const char* methodName)
{
    for (const osk::Method* method : TestClass(className)->methods)
    {
        if (std::string(method->name) == methodName)
            return method;
    }
    return nullptr;
}
} // namespace

TEST_F(ScriptCacheTest, AMethodIsSearchedOnceAndAMissingOneToo)
{
    LazyScriptCache cache(kMemScripting);
    ScriptingClassPtr derived = TestClass("Derived");
    EXPECT_EQ(Own("Derived", "Update"), cache.FindMethod(derived, "Update"));
    EXPECT_EQ(Own("Base", "LateUpdate"), cache.FindMethod(derived, "LateUpdate")) << "found through the bases";
    EXPECT_EQ(nullptr, cache.FindMethod(derived, "Missing"));
    EXPECT_EQ(3u, cache.GetSearchCount());

    // The three lookups above left three entries: Update, LateUpdate and Missing. Asking again for
    // a found name and for the miss must leave both counts at 3.
    EXPECT_EQ(Own("Derived", "Update"), cache.FindMethod(derived, "Update"));
    EXPECT_EQ(nullptr, cache.FindMethod(derived, "Missing"));
    EXPECT_EQ(3u, cache.GetSearchCount()) << "hits do not search";
    EXPECT_EQ(3u, cache.GetEntryCount());

    // One class's entries are not another's.
    EXPECT_EQ(Own("Base", "Update"), cache.FindMethod(TestClass("Base"), "Update"));
    EXPECT_EQ(nullptr, cache.FindMethod(TestClass("Plain"), "FixedUpdate")) << "static methods are not found";
    EXPECT_EQ(nullptr, cache.FindMethod(nullptr, "Update"));
    EXPECT_EQ(nullptr, cache.FindMethod(derived, nullptr));
}

TEST_F(ScriptCacheTest, NamesWithOneHashKeepTheirOwnMethods)
{
    // The default hash tells these two names apart, so the collision has to be forced. With
    // OneHash the cache can separate entries only by comparing the names themselves.
    EXPECT_NE(LazyScriptCache::HashMethodName("Update", 6), LazyScriptCache::HashMethodName("LateUpdate", 10));
    LazyScriptCache cache(kMemScripting, &OneHash);
    ScriptingClassPtr base = TestClass("Base");
    std::string name = "Update"; // the caller's text may change after the lookup
    EXPECT_EQ(Own("Base", "Update"), cache.FindMethod(base, name.c_str()));
    // Same length as "Update", so the new text fits the buffer the cache was given. A cache that
    // kept the caller's pointer would now hold "Gone!!" for Base's Update, and the repeated lookup
    // below would go wrong.
    name = "Gone!!";
    EXPECT_EQ(Own("Base", "LateUpdate"), cache.FindMethod(base, "LateUpdate"));
    EXPECT_EQ(nullptr, cache.FindMethod(base, "Missing"));
    EXPECT_EQ(Own("Base", "Update"), cache.FindMethod(base, "Update"));
    EXPECT_EQ(Own("Base", "LateUpdate"), cache.FindMethod(base, "LateUpdate"));
    EXPECT_EQ(3u, cache.GetEntryCount());
    EXPECT_EQ(3u, cache.GetSearchCount());
}

TEST_F(ScriptCacheTest, TheLazyCacheEmptiesBeforeTheDomainUnloads)
{
    // This cache is shared and may already hold entries from elsewhere, so the test checks for at
    // least one entry here and compares search counts by difference below.
    LazyScriptCache& cache = GetLazyScriptCache();
    cache.FindMethod(TestClass("Base"), "Update");
    EXPECT_GE(cache.GetEntryCount(), 1u);
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, cache.GetEntryCount());
    const uint32_t searches = cache.GetSearchCount();
    EXPECT_EQ(Own("Base", "Update"), cache.FindMethod(TestClass("Base"), "Update"));
    EXPECT_EQ(searches + 1, cache.GetSearchCount());
}
