/*
 * Gives shader keywords stable integer indices within a map's range and answers queries by name or
 * index. The Unlocked methods do the work on two structures kept in step: a map sorted by name
 * that holds index and type, and an array of the same name pointers in index order. The global map
 * wraps them in a read-write lock, while the base and local maps call them directly.
 * InitializeGlobalKeywordMap must run before GetGlobalKeywordMap is used, and
 * CleanupGlobalKeywordMap ends that period.
 */
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"

namespace
{
// The placeholders are filled by CreateUnlocked with the range's size and then the refused name;
// the registered names are appended after the final colon.
const char* const kGlobalOverflowMessage =
    "Maximum number (%i) of shader global keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
    "some shaders or make them use less keywords.\nKeywords used in project now:";
const char* const kLocalOverflowMessage =
    "Maximum number (%i) of shader local keywords exceeded, keyword %s will be ignored.\nYou will have to delete "
    "some shaders or make them use less keywords.\nKeywords used in project now:";
// The overflow report's log mode.
const int32_t kOverflowLogMode = 256;

ShaderGlobalKeywordMap* s_GlobalMap = nullptr;
} // namespace

// A row's position becomes its index, so inserting or reordering rows renumbers the keywords after
// them; "LIGHTMAP_ON", for example, is 11.
const BuiltinShaderKeyword kBuiltinShaderKeywords[kBuiltinShaderKeywordCount] = {
    {"SPOT", 2},
    {"DIRECTIONAL", 2},
    {"DIRECTIONAL_COOKIE", 2},
    {"POINT", 2},
    {"POINT_COOKIE", 2},
    {"SHADOWS_DEPTH", 2},
    {"SHADOWS_SCREEN", 2},
    {"SHADOWS_CUBE", 2},
    {"SHADOWS_SOFT", 2},
    {"SHADOWS_SPLIT_SPHERES", 2},
    {"SHADOWS_SINGLE_CASCADE", 2},
    {"LIGHTMAP_ON", 10},
    {"DIRLIGHTMAP_COMBINED", 10},
    {"DYNAMICLIGHTMAP_ON", 10},
    {"LIGHTMAP_SHADOW_MIXING", 10},
    {"SHADOWS_SHADOWMASK", 10},
    {"LIGHTPROBE_SH", 2},
    {"FOG_LINEAR", 10},
    {"FOG_EXP", 10},
    {"FOG_EXP2", 10},
    {"_EMISSION", 2},
    {"VERTEXLIGHT_ON", 2},
    {"SOFTPARTICLES_ON", 2},
    {"TEVRA_HDR_ON", 2},
    {"LOD_FADE_CROSSFADE", 2},
    {"INSTANCING_ON", 10},
    {"PROCEDURAL_INSTANCING_ON", 10},
    {"TEVRA_SINGLE_PASS_STEREO", 10},
    {"ETC1_EXTERNAL_ALPHA", 2},
    {"STEREO_INSTANCING_ON", 10},
    {"STEREO_MULTIVIEW_ON", 10},
    {"STEREO_CUBEMAP_RENDER_ON", 10},
    {"EDITOR_VISUALIZATION", 2},
};

// Compares the text rather than the pointers, so a caller's own buffer finds the key the map has
// copied.
bool ShaderKeywordMap::NameLess::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) < 0;
}

// The range starts out empty; ResizeUnlocked then sets the end and the owned mask together.
ShaderKeywordMap::ShaderKeywordMap(int32_t first, int32_t end) : m_ByIndex(kMemShader), m_First(first), m_End(first)
{
    ResizeUnlocked(end - first);
}

// Frees the copies made by CreateUnlocked. m_ByIndex holds the same pointers, so they must be
// freed through one container only.
ShaderKeywordMap::~ShaderKeywordMap()
{
    for (const NameMap::value_type& entry : m_Names)
        TEVRA_FREE(GetShaderAllocationLabel(), const_cast<char*>(entry.first));
}

// Returns an existing keyword's index or appends a new one. On the global map the caller must hold
// the write lock, since both containers and a stored type may change.
int32_t ShaderKeywordMap::CreateUnlocked(const char* name, int32_t type, const char* overflowMessage)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    if (type == kShaderKeywordTypeUserDefined)
        type = kShaderKeywordTypeShaderDefined;
    NameMap::iterator found = m_Names.find(name);
    if (found != m_Names.end())
    {
        // The only type change an existing keyword can undergo: shader-defined becomes
        // engine-defined, never the reverse, and built-in types stay as they are.
        if (found->second.type == kShaderKeywordTypeShaderDefined && type == kShaderKeywordTypeEngineDefined)
            found->second.type = kShaderKeywordTypeEngineDefined;
        return found->second.index;
    }
    // Names are never removed, so their number gives the next free position: a global map with the
    // 33 built-ins continues at 33, an empty local map starts at 256.
    const int32_t index = m_First + int32_t(m_Names.size());
    if (index >= m_End)
    {
        // Refused rather than sharing the range's last index: that would switch on another
        // keyword's variants whenever this one is enabled.
        core::string message = FormatString(overflowMessage, int(m_End - m_First), name);
        for (const NameMap::value_type& entry : m_Names)
        {
            message += ' ';
            message += entry.first;
        }
        LogMessageOnce(message.c_str(), kOverflowLogMode);
        return -1;
    }
    // The map keeps its own copy, terminator included, so the caller's string may go away after
    // the call.
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TEVRA_MALLOC(GetShaderAllocationLabel(), length + 1));
    std::memcpy(copy, name, length + 1);
    m_Names.emplace(copy, Entry{index, type});
    // Must accompany the insertion above: the new array position has to equal index - m_First, or
    // GetNameUnlocked would return another keyword's name.
    m_ByIndex.push_back(copy);
    return index;
}

int32_t ShaderKeywordMap::FindUnlocked(const char* name) const
{
    if (name == nullptr)
        return -1;
    // An empty name needs no check here: CreateUnlocked never stores one, so the search ends in
    // -1.
    NameMap::const_iterator found = m_Names.find(name);
    return found != m_Names.end() ? found->second.index : -1;
}

const char* ShaderKeywordMap::GetNameUnlocked(int32_t index) const
{
    // Computed in 64 bits so that a very negative index cannot overflow. The upper bound is the
    // number of names created, not the range: with one local keyword, 256 gives position 0 and 257
    // gives null.
    const int64_t position = int64_t(index) - m_First;
    if (position < 0 || position >= int64_t(m_ByIndex.size()))
        return nullptr;
    return m_ByIndex[size_t(position)];
}

int32_t ShaderKeywordMap::GetTypeUnlocked(int32_t index) const
{
    const char* name = GetNameUnlocked(index);
    if (name == nullptr)
        return 0;
    // The search cannot miss, because each name in m_ByIndex is also a key of m_Names.
    return m_Names.find(name)->second.type;
}

// Changes the range and its mask but no names: keywords already created keep their indices, and a
// smaller range only refuses new ones.
void ShaderKeywordMap::ResizeUnlocked(int32_t count)
{
    if (count < 0)
        count = 0;
    // Cuts the range at the set's 320 bits: for a map starting at 256, a count of 100 becomes 64.
    if (m_First + count > ShaderKeywordSet::kBitCount)
        count = ShaderKeywordSet::kBitCount - m_First;
    m_End = m_First + count;
    m_OwnedMask.Reset();
    for (int32_t i = m_First; i < m_End; ++i)
        m_OwnedMask.Enable(i);
}

int32_t ShaderKeywordMap::Create(const char* name, int32_t type)
{
    return CreateUnlocked(name, type, kGlobalOverflowMessage);
}

int32_t ShaderKeywordMap::Find(const char* name) const
{
    return FindUnlocked(name);
}

const char* ShaderKeywordMap::GetName(int32_t index) const
{
    return GetNameUnlocked(index);
}

int32_t ShaderKeywordMap::GetType(int32_t index) const
{
    return GetTypeUnlocked(index);
}

void ShaderKeywordMap::Resize(int32_t count)
{
    ResizeUnlocked(count);
}

uint32_t ShaderKeywordMap::GetCount() const
{
    return uint32_t(m_Names.size());
}

ShaderGlobalKeywordMap::ShaderGlobalKeywordMap() : ShaderKeywordMap(0, ShaderKeywordSet::kGlobalKeywordCount) {}

int32_t ShaderGlobalKeywordMap::Create(const char* name, int32_t type)
{
    // Most calls name an existing keyword: look under the shared lock first.
    const int32_t existing = Find(name);
    // An engine-defined request goes on even when the name exists, because it may have to raise
    // the stored type, which needs the write lock.
    if (existing >= 0 && type != kShaderKeywordTypeEngineDefined)
        return existing;
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    // Find has released its shared lock by now, so another thread may have added the name in
    // between; CreateUnlocked searches again and returns that index instead of adding a duplicate.
    return CreateUnlocked(name, type, kGlobalOverflowMessage);
}

int32_t ShaderGlobalKeywordMap::Find(const char* name) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return FindUnlocked(name);
}

// The returned pointer outlives the lock, as name copies are freed only by the map's destructor.
const char* ShaderGlobalKeywordMap::GetName(int32_t index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return GetNameUnlocked(index);
}

int32_t ShaderGlobalKeywordMap::GetType(int32_t index) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_Lock);
    return GetTypeUnlocked(index);
}

void ShaderGlobalKeywordMap::Resize(int32_t count)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_Lock);
    ResizeUnlocked(count);
}

ShaderLocalKeywordMap::ShaderLocalKeywordMap()
    : ShaderKeywordMap(ShaderKeywordSet::kGlobalKeywordCount,
                       ShaderKeywordSet::kGlobalKeywordCount + ShaderKeywordSet::kLocalKeywordCount)
{
}

int32_t ShaderLocalKeywordMap::Create(const char* name, int32_t type)
{
    return CreateUnlocked(name, type, kLocalOverflowMessage);
}

// Stores only a pointer, so the global map must outlive the space; the local map is a member and
// is already constructed.
void CreateLocalKeywordSpace(ShaderLocalKeywordSpace& space, ShaderGlobalKeywordMap& globalMap)
{
    space.globalMap = &globalMap;
}

void RegisterBuiltinShaderKeywords(ShaderKeywordMap& map)
{
    // Goes through the virtual Create, so the global map takes its locks for each keyword.
    for (const BuiltinShaderKeyword& keyword : kBuiltinShaderKeywords)
        map.Create(keyword.name, keyword.type);
}

ShaderGlobalKeywordMap& GetGlobalKeywordMap()
{
    if (TEVRA_UNLIKELY(s_GlobalMap == nullptr))
        TEVRA_LOG_FATAL("The global shader keyword map is used outside the shader subsystem's lifetime");
    return *s_GlobalMap;
}

void InitializeGlobalKeywordMap()
{
    // A repeated call keeps the existing map and its indices.
    if (s_GlobalMap != nullptr)
        return;
    s_GlobalMap = TEVRA_NEW_ALIGNED(ShaderGlobalKeywordMap, GetShaderAllocationLabel(), 64)();
    // Must come before any other keyword is created, or the built-ins would miss their fixed
    // indices.
    RegisterBuiltinShaderKeywords(*s_GlobalMap);
}

void CleanupGlobalKeywordMap()
{
    if (s_GlobalMap == nullptr)
        return;
    TEVRA_DELETE(s_GlobalMap, GetShaderAllocationLabel());
    // Clearing the pointer makes later use reach the fatal log and lets a new initialization build
    // a fresh map.
    s_GlobalMap = nullptr;
}
