/*
 * Maps paths to file indices and back, using a map keyed by the lowercased path and a list of
 * paths in index order. Lookups go through the map, reverse lookups through the list, and a new
 * path is entered in both.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TypeConversions.h"

namespace
{
// Conversions are registered once per process; shutdown empties the registry without clearing
// this, so they are not registered again.
bool s_TypeConversionsRegistered = false;

// Changes only the bytes A to Z: "Data/A" and "data/a" share a key, but paths differing in
// separators or in the case of non-ASCII letters stay distinct.
core::string ToLowerAsciiKey(const core::string& path)
{
    core::string key = path;
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}
} // namespace

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label) : PersistentManager(label) {}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::FileIdentifierToFileIndex(const FileIdentifier& identifier, int options)
{
    // Only the path and bit 0 of options count here; the bit allows creation.
    return PathNameToFileIndex(identifier.pathName, (options & 1) != 0);
}

int32_t PathNamePersistentManager::PathNameToFileIndex(const core::string& path, bool create)
{
    const core::string key = ToLowerAsciiKey(path);
    auto found = m_PathIndex.find(key);
    if (found != m_PathIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the list's length before the push, so the map entry, the path and the file
    // slot must be added together, or later indices would no longer match their paths.
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_PathIndex.emplace(key, index);
    // Keeps the spelling of the first request, which is what reverse lookups return.
    m_Paths.push_back(path);
    AddFileSlot();
    return index;
}

core::string PathNamePersistentManager::FileIndexToPathName(int32_t fileIndex)
{
    // Also covers the -1 of a failed lookup.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Paths.size())
        return core::string();
    return m_Paths[static_cast<size_t>(fileIndex)];
}

FileIdentifier PathNamePersistentManager::FileIndexToFileIdentifier(int32_t fileIndex)
{
    FileIdentifier identifier;
    identifier.pathName = FileIndexToPathName(fileIndex);
    return identifier;
}

void CreatePathNamePersistentManager()
{
    PathNamePersistentManager* manager = TEVRA_NEW(PathNamePersistentManager, kMemManager)(kMemManager);
    SetPersistentManager(manager);
    if (!s_TypeConversionsRegistered)
    {
        RegisterStandardTypeConversions();
        s_TypeConversionsRegistered = true;
    }
}
