/*
 * Interns tag names in a map ordered without regard to ASCII case, handing out consecutive IDs
 * from 0. Initialize fills it in a fixed order, so the constants in the header and kPassTypeTagIDs
 * match the IDs it assigns. GetTagID looks a name up under the read lock and takes the write lock
 * only to add one; GetTagName goes the other way by scanning. One spin lock guards the table
 * pointer and its contents, and lookups need Initialize to have run and Cleanup not yet.
 */
#include "Runtime/Shaders/ShaderTags.h"
#include <cstring>
#include <map>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace
{
// Position is the ID, so the order must match FixedShaderTag. The entry at 0 keeps real names from
// getting the ID that means no tag.
const char* const kFixedTags[] = {
    "<invalid>",     "LIGHTMODE",      "SHADOWCASTER",         "SHADOWCOLLECTOR",
    "Vertex",        "VertexLM",       "VertexLMRGBM",         "true",
    "QUEUE",         "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR",
    "SHADOWSUPPORT", "PASSFLAGS",      "RenderType",           "DisableBatching",
    "LodFading",     "RenderPipeline",
};
const char* const kPassTypeNames[kPassTypeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",      "VERTEXLMRGBM",  "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",  "SHADOWCASTER",  "SHADOWCOLLECTOR",
    "DEFERRED",   "META",        "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
};

// Bytes compare as unsigned and only A-Z folds, so "LightMode" equals "LIGHTMODE" while non-ASCII
// bytes must match exactly.
int FoldedCompare(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

struct FoldedLess
{
    bool operator()(const char* a, const char* b) const { return FoldedCompare(a, b) < 0; }
};

typedef std::map<const char*, int32_t, FoldedLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>>
    TagMap;

TagMap* s_Tags = nullptr;
ReadWriteSpinLock s_Lock;

// The map's keys are pointers, so each needs a copy that outlives the caller's string; Cleanup
// frees them.
char* CopyTagName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TEVRA_MALLOC_ALIGNED(GetShaderAllocationLabel(), length + 1, 16));
    std::memcpy(copy, name, length + 1);
    return copy;
}

// Callers hold the write lock. Entries are never removed singly, so the size is the next unused
// ID.
int32_t Intern(TagMap& tags, const char* name)
{
    TagMap::const_iterator found = tags.find(name);
    if (found != tags.end())
        return found->second;
    const int32_t id = int32_t(tags.size());
    tags.emplace(CopyTagName(name), id);
    return id;
}
} // namespace

// Names already among the fixed tags reuse their IDs: "VERTEX" folds to "Vertex", 4. The others
// continue from 18, as "ALWAYS" does.
const int32_t kPassTypeTagIDs[kPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27};

namespace ShaderTags
{
void Initialize()
{
    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    if (s_Tags != nullptr)
        return;
    s_Tags = TEVRA_NEW(TagMap, GetShaderAllocationLabel())();
    for (const char* name : kFixedTags)
        Intern(*s_Tags, name);
    for (int i = 0; i < kPassTypeCount; ++i)
    {
        const int32_t id = Intern(*s_Tags, kPassTypeNames[i]);
        if (id != kPassTypeTagIDs[i])
            TEVRA_LOG_ERROR("Pass type %d interned as tag %d instead of %d", i, id, kPassTypeTagIDs[i]);
    }
}

void Cleanup()
{
    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    if (s_Tags == nullptr)
        return;
    for (const TagMap::value_type& entry : *s_Tags)
        TEVRA_FREE(GetShaderAllocationLabel(), const_cast<char*>(entry.first));
    TEVRA_DELETE(s_Tags, GetShaderAllocationLabel());
    s_Tags = nullptr;
}

int32_t GetTagID(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_Lock);
        if (s_Tags == nullptr)
        {
            TEVRA_LOG_ERROR("Shader tag '%s' asked for outside the shader subsystem's lifetime", name);
            return 0;
        }
        TagMap::const_iterator found = s_Tags->find(name);
        if (found != s_Tags->end())
            return found->second;
    }
    ReadWriteSpinLock::AutoWriteLock lock(s_Lock);
    // Cleanup may also have run between the locks, so the pointer is tested again.
    if (s_Tags == nullptr)
        return 0;
    // Looked up again: another thread may have added it between the two locks.
    return Intern(*s_Tags, name);
}

core::string GetTagName(int32_t id)
{
    if (id == 0)
        return core::string();
    ReadWriteSpinLock::AutoReadLock lock(s_Lock);
    if (s_Tags != nullptr)
    {
        // The map is ordered by name, so finding an ID takes a linear scan.
        for (const TagMap::value_type& entry : *s_Tags)
        {
            if (entry.second == id)
                return core::string(entry.first);
        }
    }
    return core::string("<unknown tag>");
}
} // namespace ShaderTags
