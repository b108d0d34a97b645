#include "Runtime/Scripting/CoreScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_CORE_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.CoreModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(CoreScriptingClasses) == 363 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 363, "one entry per handle");

CoreScriptingClasses* s_CoreScriptingClasses = nullptr;
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_CoreScriptingClasses == nullptr)
    {
        static const CoreScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateCoreScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateCoreScriptingClasses, &DestroyCoreScriptingClasses);
    }
    return *s_CoreScriptingClasses;
}

void CreateCoreScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_CoreScriptingClasses);
    // Engine code below the scripting host reaches its core methods through the record now.
    InstallCoreScriptMethodInvokers();
}

void DestroyCoreScriptingClasses()
{
    RemoveCoreScriptMethodInvokers();
    DestroyScriptingClassTable(s_CoreScriptingClasses);
}

const ScriptingClassTableDesc& GetCoreScriptingClassesTable()
{
    return kTable;
}

bool HasCoreScriptingClasses()
{
    return s_CoreScriptingClasses != nullptr;
}
