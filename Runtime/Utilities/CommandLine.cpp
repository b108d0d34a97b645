/*
 * Keeps the process arguments in one file-level state and answers questions about them. SetupArgv
 * fills it: it stores the array first, then derives the cached flags and applies the stack-trace
 * switches through the same lookups that callers use. Lookups by name scan the array on each call,
 * while the flag queries read the cached booleans. There is no locking, so setup has to finish
 * before other threads ask.
 */
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Utilities/Word.h"
#include <cstring>

namespace
{
struct CommandLineState
{
    int argc = 0;
    const char* const* argv = nullptr;
    bool batchmode = false;
    bool headless = false;
    bool nographics = false;
    bool runningTests = false;
    bool automated = false;
};
// Initialised at compile time, so a query made before SetupArgv, even from a static constructor,
// sees zero arguments.
constinit CommandLineState s_CommandLine;

bool IsSwitchFor(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

// A dash not followed by the end or a digit: "-5" and a lone "-" are values.
bool IsSwitch(const char* argument)
{
    // The argument must not be null; both callers check that first. Only a digit right after the
    // dash makes a value, so "-.5" counts as a switch.
    return argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9');
}

int FindSwitch(const char* name)
{
    if (name == nullptr)
        return -1;
    // The first match wins, so a repeated switch further along is ignored together with its
    // values.
    for (int i = 0; i < s_CommandLine.argc; ++i)
    {
        if (IsSwitchFor(s_CommandLine.argv[i], name))
            return i;
    }
    return -1;
}

void ApplyStackTraceSwitches()
{
    if (HasARGV("stackTraceLogType"))
    {
        const core::string value = GetValueForARG("stackTraceLogType");
        // A value that matches no name leaves the log settings as they were.
        for (int mode = kStackTraceLogTypeNone; mode < kStackTraceLogTypeCount; ++mode)
        {
            if (value == GetStackTraceLogTypeName(static_cast<StackTraceLogType>(mode)))
            {
                SetAllStackTraceLogTypes(static_cast<StackTraceLogType>(mode));
                break;
            }
        }
    }
    // Handled after the general switch, so that the types named here keep full traces whatever
    // mode was set for all.
    if (HasARGV("forceFullStacktrace"))
    {
        const dynamic_array<core::string> values = GetValuesForARG("forceFullStacktrace");
        for (const core::string& value : values)
        {
            for (int type = 0; type < kLogTypeCount; ++type)
            {
                if (value == GetLogTypeName(static_cast<LogType>(type)))
                {
                    SetStackTraceLogType(static_cast<LogType>(type), kStackTraceLogTypeFull);
                    // Leaves only the loop over types; the next value is still looked up, so one
                    // switch can name several types.
                    break;
                }
            }
        }
    }
}
} // namespace

void SetupArgv(int argc, const char* const* argv)
{
    if (argc < 0 || argv == nullptr)
        argc = 0;
    // Both fields must be set before the HasARGV calls below, which read them. The array pointer
    // is non-null whenever argc is above 0, and the lookups rely on that.
    s_CommandLine.argc = argc;
    s_CommandLine.argv = argc > 0 ? argv : nullptr;
    s_CommandLine.batchmode = HasARGV("batchmode");
    s_CommandLine.headless = HasARGV("headless");
    s_CommandLine.nographics = HasARGV("nographics");
    s_CommandLine.runningTests = HasARGV("runTests") || HasARGV("runEditorTests") || HasARGV("runNativeTests");
    s_CommandLine.automated = HasARGV("automated");
    ApplyStackTraceSwitches();
}

bool HasARGV(const char* name)
{
    return FindSwitch(name) >= 0;
}

dynamic_array<core::string> GetValuesForARG(const char* name)
{
    dynamic_array<core::string> values;
    const int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < s_CommandLine.argc; ++i)
    {
        const char* argument = s_CommandLine.argv[i];
        // The null test has to come first, since IsSwitch reads the characters. For "-a 1 -5 -b
        // 2", asking for "a" gives "1" and "-5".
        if (argument == nullptr || argument[0] == '\0' || IsSwitch(argument))
            break;
        values.emplace_back(argument, MemLabelId{kMemStringId});
    }
    return values;
}

core::string GetValueForARG(const char* name)
{
    const int index = FindSwitch(name);
    if (index >= 0 && index + 1 < s_CommandLine.argc)
    {
        const char* argument = s_CommandLine.argv[index + 1];
        if (argument != nullptr && argument[0] != '\0' && !IsSwitch(argument))
            return core::string(argument, MemLabelId{kMemStringId});
    }
    return core::string(MemLabelId{kMemStringId});
}

bool IsBatchmode()
{
    return s_CommandLine.batchmode;
}
void SetIsBatchmode(bool value)
{
    // Changes only the cached flag: HasARGV("batchmode") still answers from the arguments, while
    // IsHeadless and IsInteractiveSession follow the new value.
    s_CommandLine.batchmode = value;
}
bool IsHeadless()
{
    return s_CommandLine.headless || (s_CommandLine.batchmode && s_CommandLine.nographics) ||
           BootConfig::HasKey("headless");
}
bool IsInteractiveSession()
{
    return !s_CommandLine.batchmode && !s_CommandLine.automated && !s_CommandLine.runningTests;
}
bool IsBatchModeOutputless()
{
    return false;
}
bool IsParticleRenderingDisabled()
{
    return false;
}
int GetArgc()
{
    return s_CommandLine.argc;
}
const char* const* GetArgv()
{
    // Null when there are no arguments, so check GetArgc before indexing.
    return s_CommandLine.argv;
}
