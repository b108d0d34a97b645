/*
 * The first process to call Create makes the folder and exports its path; one that inherits a
 * usable path adopts it, and the ownership flag decides whether the destructor deletes anything.
 */
#include "Runtime/Testing/TestManagedFolder.h"
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/ScriptRuntime/MetadataFile.h"

namespace
{
constexpr const char* kInheritedFolderVariable = "TEVRA_TEST_MANAGED_FOLDER";

bool IsFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool TestManagedFolder::Create(const char* prefix)
{
    const char* inherited = getenv(kInheritedFolderVariable);
    if (inherited != nullptr && IsFolder(inherited))
    {
        m_Path = inherited;
        m_Owned = false;
        return true;
    }

    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    m_Path = pattern;
    // Set before the metadata file is written, so the destructor still removes the folder if that
    // fails.
    m_Owned = true;
    if (!osk::WriteMetadataFile(m_Path.c_str()))
        return false;
    return setenv(kInheritedFolderVariable, m_Path.c_str(), 1) == 0;
}

TestManagedFolder::~TestManagedFolder()
{
    if (!m_Owned)
        return;
    // rmdir removes only an empty folder, so the file goes first.
    unlink((m_Path + "/" + osk::kMetadataFileName).c_str());
    rmdir(m_Path.c_str());
}
