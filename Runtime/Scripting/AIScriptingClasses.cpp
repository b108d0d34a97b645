#include "Runtime/Scripting/AIScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_AI_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.AIModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(AIScriptingClasses) == 3 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 3, "one entry per handle");

AIScriptingClasses* s_AIScriptingClasses = nullptr;
} // namespace

const AIScriptingClasses& GetAIScriptingClasses()
{
    if (s_AIScriptingClasses == nullptr)
    {
        static const AIScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateAIScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateAIScriptingClasses, &DestroyAIScriptingClasses);
    }
    return *s_AIScriptingClasses;
}

void CreateAIScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_AIScriptingClasses);
}

void DestroyAIScriptingClasses()
{
    DestroyScriptingClassTable(s_AIScriptingClasses);
}

const ScriptingClassTableDesc& GetAIScriptingClassesTable()
{
    return kTable;
}
