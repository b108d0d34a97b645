#include "Runtime/Scripting/TevraWebRequestScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_TEVRA_WEB_REQUEST_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.TevraWebRequestModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(TevraWebRequestScriptingClasses) == 7 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 7, "one entry per handle");

TevraWebRequestScriptingClasses* s_TevraWebRequestScriptingClasses = nullptr;
} // namespace

const TevraWebRequestScriptingClasses& GetTevraWebRequestScriptingClasses()
{
    if (s_TevraWebRequestScriptingClasses == nullptr)
    {
        static const TevraWebRequestScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateTevraWebRequestScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateTevraWebRequestScriptingClasses,
                                          &DestroyTevraWebRequestScriptingClasses);
    }
    return *s_TevraWebRequestScriptingClasses;
}

void CreateTevraWebRequestScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_TevraWebRequestScriptingClasses);
}

void DestroyTevraWebRequestScriptingClasses()
{
    DestroyScriptingClassTable(s_TevraWebRequestScriptingClasses);
}

const ScriptingClassTableDesc& GetTevraWebRequestScriptingClassesTable()
{
    return kTable;
}
