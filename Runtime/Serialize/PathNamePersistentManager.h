#pragma once
// The player's persistent manager: a file is named by its path. Every distinct path, compared
// without regard to ASCII letter case, gets the next file index the first time it is asked for
// with creation allowed; indices are never reused and paths never forgotten while the manager
// lives. Called under the base class's file mutex; adds no lock of its own.
//
//   CreatePathNamePersistentManager();   // engine start, before any file is read
//   ...
//   CleanupPersistentManager();          // engine shutdown
#include <map>
#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label);
    ~PathNamePersistentManager() override;

    int32_t FileIdentifierToFileIndex(const FileIdentifier& identifier, int options) override;
    int32_t PathNameToFileIndex(const core::string& path, bool create) override;
    // Empty for an index that was never handed out.
    core::string FileIndexToPathName(int32_t fileIndex) override;
    // Path of the index, kind 0, zero GUID.
    FileIdentifier FileIndexToFileIdentifier(int32_t fileIndex) override;

private:
    std::map<core::string, int32_t, std::less<core::string>,
             stl_allocator<std::pair<const core::string, int32_t>, kMemManagerId>>
        m_PathIndex;
    std::vector<core::string, stl_allocator<core::string, kMemManagerId>> m_Paths;
};

// Creates the manager with the "Manager" label and installs it; the first creation in the process
// also registers the standard type conversions of the checked reader.
void CreatePathNamePersistentManager();
