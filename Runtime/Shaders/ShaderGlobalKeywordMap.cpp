/*
 * Hands out dense indices for keyword names from one process-wide hash map. Create and Find reject
 * null or empty names first, then work under the map's spin lock, as GetCount does.
 */
#include "Runtime/Shaders/ShaderGlobalKeywordMap.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct KeywordNameHash
{
    uint32_t operator()(const core::string& name) const { return Crc32::Finalize(Crc32::Update(Crc32::Init(), name.data(), name.size())); }
};

struct KeywordMap
{
    SpinLock lock;
    core::hash_map<core::string, int32_t, KeywordNameHash> indices;
};

RuntimeStatic<KeywordMap> s_Keywords(kMemShader, alignof(KeywordMap), "Shader", "ShaderGlobalKeywordMap");
} // namespace

namespace ShaderGlobalKeywordMap
{
int32_t Create(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    KeywordMap& map = *s_Keywords;
    SpinLock::AutoLock guard(map.lock);
    // The lookup and the insertion share one lock hold, so two threads creating the same new name
    // get the same index.
    const core::string key(name);
    auto found = map.indices.find(key);
    if (found != map.indices.end())
        return found->second;
    // The size before insertion is the next free index: with 3 keywords stored, the new one gets
    // 3. This relies on entries not being erased.
    const int32_t index = static_cast<int32_t>(map.indices.size());
    map.indices.insert(std::make_pair(key, index));
    return index;
}

int32_t Find(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    KeywordMap& map = *s_Keywords;
    SpinLock::AutoLock guard(map.lock);
    auto found = map.indices.find(core::string(name));
    return found != map.indices.end() ? found->second : -1;
}

uint32_t GetCount()
{
    KeywordMap& map = *s_Keywords;
    SpinLock::AutoLock guard(map.lock);
    return static_cast<uint32_t>(map.indices.size());
}
} // namespace ShaderGlobalKeywordMap
