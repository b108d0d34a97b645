/*
 * Holds the native handles on two script methods of the legacy input module and makes the managed
 * call through one of them. The accessor builds the record on demand from a constant table, and
 * the create and destroy functions work on the same static pointer, so callbacks that rebuild the
 * classes replace what later readers see. The proxy fetches its handle through the accessor on
 * each call, checks it, then packs the argument and invokes.
 */
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"
#include <iterator>
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// The rows here and the record's fields expand from one macro list, so a row and its handle share
// the same position.
const ScriptingClassEntry kEntries[] = {TEVRA_INPUT_LEGACY_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_ROW)};
const ScriptingClassTableDesc kTable = {"TevraEngine.InputLegacyModule.dll", kEntries, std::size(kEntries)};
// With 8-byte pointers the record must be 16 bytes. Adding a row to the macro list means raising
// the 2 in both asserts.
static_assert(sizeof(InputLegacyScriptingClasses) == 2 * sizeof(void*), "one handle per entry");
static_assert(std::size(kEntries) == 2, "one entry per handle");

InputLegacyScriptingClasses* s_InputLegacyScriptingClasses = nullptr;
} // namespace

const InputLegacyScriptingClasses& GetInputLegacyScriptingClasses()
{
    if (s_InputLegacyScriptingClasses == nullptr)
    {
        static const InputLegacyScriptingClasses s_Unloaded = {};
        // This return leaves the static pointer null and registers no callbacks, so a later call
        // tries again once building is possible.
        if (!CanBuildScriptingClassTables())
            return s_Unloaded;
        CreateInputLegacyScriptingClasses();
        // Registration sits inside the null branch, so calls that find a record already built do
        // not register the pair again.
        RegisterScriptingClassesCallbacks(&CreateInputLegacyScriptingClasses, &DestroyInputLegacyScriptingClasses);
    }
    return *s_InputLegacyScriptingClasses;
}

void CreateInputLegacyScriptingClasses()
{
    CreateScriptingClassTable(kTable, s_InputLegacyScriptingClasses);
}

void DestroyInputLegacyScriptingClasses()
{
    DestroyScriptingClassTable(s_InputLegacyScriptingClasses);
}

const ScriptingClassTableDesc& GetInputLegacyScriptingClassesTable()
{
    return kTable;
}

namespace Scripting::TevraEngine::SendMouseEventsProxy
{
void DoSendMouseEvents(int32_t mouseUsed, ScriptingExceptionPtr* exception)
{
    // The handle is read afresh instead of being kept in a static, because a rebuild of the
    // classes can change it.
    ScriptingMethodPtr method = GetInputLegacyScriptingClasses().sendMouseEventsDoSendMouseEvents;
    // On refusal nothing is invoked and the exception slot is not written, so a caller's slot
    // keeps the value it had before the call.
    if (!CheckScriptingClassTableMethod(method, "TevraEngine.SendMouseEvents", "DoSendMouseEvents"))
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(mouseUsed);
    InvokeWithExceptionSlot(invocation, exception);
}
} // namespace Scripting::TevraEngine::SendMouseEventsProxy
