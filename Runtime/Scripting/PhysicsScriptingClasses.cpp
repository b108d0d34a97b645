#include "Runtime/Scripting/PhysicsScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_PHYSICS_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.PhysicsModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(PhysicsScriptingClasses) == 9 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 9, "one entry per handle");

PhysicsScriptingClasses* s_PhysicsScriptingClasses = nullptr;
} // namespace

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    if (s_PhysicsScriptingClasses == nullptr)
    {
        static const PhysicsScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreatePhysicsScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreatePhysicsScriptingClasses, &DestroyPhysicsScriptingClasses);
    }
    return *s_PhysicsScriptingClasses;
}

void CreatePhysicsScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_PhysicsScriptingClasses);
}

void DestroyPhysicsScriptingClasses()
{
    DestroyScriptingClassTable(s_PhysicsScriptingClasses);
}

const ScriptingClassTableDesc& GetPhysicsScriptingClassesTable()
{
    return kTable;
}
