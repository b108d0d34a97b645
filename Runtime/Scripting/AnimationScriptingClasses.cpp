#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_ANIMATION_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.AnimationModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(AnimationScriptingClasses) == 36 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 36, "one entry per handle");

AnimationScriptingClasses* s_AnimationScriptingClasses = nullptr;
} // namespace

const AnimationScriptingClasses& GetAnimationScriptingClasses()
{
    if (s_AnimationScriptingClasses == nullptr)
    {
        static const AnimationScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateAnimationScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateAnimationScriptingClasses, &DestroyAnimationScriptingClasses);
    }
    return *s_AnimationScriptingClasses;
}

void CreateAnimationScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_AnimationScriptingClasses);
}

void DestroyAnimationScriptingClasses()
{
    DestroyScriptingClassTable(s_AnimationScriptingClasses);
}

const ScriptingClassTableDesc& GetAnimationScriptingClassesTable()
{
    return kTable;
}
