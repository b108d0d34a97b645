#include "Runtime/Scripting/GameCenterScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_GAME_CENTER_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.GameCenterModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(GameCenterScriptingClasses) == 26 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 26, "one entry per handle");

GameCenterScriptingClasses* s_GameCenterScriptingClasses = nullptr;
} // namespace

const GameCenterScriptingClasses& GetGameCenterScriptingClasses()
{
    if (s_GameCenterScriptingClasses == nullptr)
    {
        static const GameCenterScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateGameCenterScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateGameCenterScriptingClasses, &DestroyGameCenterScriptingClasses);
    }
    return *s_GameCenterScriptingClasses;
}

void CreateGameCenterScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_GameCenterScriptingClasses);
}

void DestroyGameCenterScriptingClasses()
{
    DestroyScriptingClassTable(s_GameCenterScriptingClasses);
}

const ScriptingClassTableDesc& GetGameCenterScriptingClassesTable()
{
    return kTable;
}
