#include "Runtime/Scripting/AudioScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
const ScriptingClassEntry kEntries[] = {TEVRA_AUDIO_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.AudioModule.dll", kEntries, std::size(kEntries)};
static_assert(sizeof(AudioScriptingClasses) == 9 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 9, "one entry per handle");

AudioScriptingClasses* s_AudioScriptingClasses = nullptr;
} // namespace

const AudioScriptingClasses& GetAudioScriptingClasses()
{
    if (s_AudioScriptingClasses == nullptr)
    {
        static const AudioScriptingClasses s_Unloaded = {};
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateAudioScriptingClasses();
        RegisterScriptingClassesCallbacks(&CreateAudioScriptingClasses, &DestroyAudioScriptingClasses);
    }
    return *s_AudioScriptingClasses;
}

void CreateAudioScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_AudioScriptingClasses);
}

void DestroyAudioScriptingClasses()
{
    DestroyScriptingClassTable(s_AudioScriptingClasses);
}

const ScriptingClassTableDesc& GetAudioScriptingClassesTable()
{
    return kTable;
}
