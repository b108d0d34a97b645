/*
 * Keeps a started flag and the folder given at start-up, which is checked only for being a
 * directory; lookups and calls give null or false whether started or not.
 */
#include "Runtime/Scripting/ScriptingRuntime.h"
#include <sys/stat.h>
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool s_Started = false;
core::string s_Folder;

bool IsFolder(const core::string& path)
{
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

bool InitializeScriptingRuntime(const core::string& managedFolder)
{
    if (s_Started)
        return true;
    // A failed start changes neither flag nor folder, so a later call may try another path.
    FAIL_IF_V(!IsFolder(managedFolder), false, "The scripting runtime's assembly folder \"%s\" does not exist",
              managedFolder.c_str());
    s_Folder = managedFolder;
    s_Started = true;
    return true;
}

bool IsScriptingRuntimeInitialized()
{
    return s_Started;
}

const core::string& GetScriptingRuntimeFolder()
{
    // A reference to the live string: a caller that keeps it sees it become empty at shutdown.
    return s_Folder;
}

void ShutdownScriptingRuntime()
{
    s_Started = false;
    s_Folder = core::string();
}

// No assembly is loaded yet: nothing is found and nothing runs.
ScriptingClassPtr FindScriptingClass(const char*, const char*, const char*)
{
    return nullptr;
}

ScriptingMethodPtr FindScriptingMethod(ScriptingClassPtr, const char*, int32_t)
{
    return nullptr;
}

bool InvokeScriptingStaticMethod(ScriptingMethodPtr)
{
    return false;
}
