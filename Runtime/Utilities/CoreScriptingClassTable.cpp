/*
 * Holds one static pointer table that filling overwrites in place, so a table pointer fetched
 * earlier sees the new values; slots 110 to 233 stay null.
 */
#include "Runtime/Utilities/CoreScriptingClassTable.h"

namespace
{
constinit void* s_CoreScriptingClassTable[kCoreScriptingClassTableSize] = {};
}

void FillCoreScriptingClassTable(const void* const* coreScriptingClasses)
{
    if (coreScriptingClasses == nullptr)
        return;
    for (size_t i = 0; i < kCoreScriptingClassCount; ++i)
        s_CoreScriptingClassTable[i] = const_cast<void*>(coreScriptingClasses[i]);
}

void* const* GetCoreScriptingClassTable()
{
    return s_CoreScriptingClassTable;
}
