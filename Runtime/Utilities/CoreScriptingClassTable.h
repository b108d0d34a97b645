#pragma once
// The table of core scripting class pointers that the player hands to the scripting runtime:
// 234 slots, zero until the scripting host fills the first 110 from its core classes record.
#include <cstddef>

enum
{
    kCoreScriptingClassTableSize = 234,
    kCoreScriptingClassCount = 110,
};

// Copies the first kCoreScriptingClassCount pointers of the core scripting classes record, in
// the order the player's registration reads them. Null source: nothing changes.
void FillCoreScriptingClassTable(const void* const* coreScriptingClasses);
void* const* GetCoreScriptingClassTable();
