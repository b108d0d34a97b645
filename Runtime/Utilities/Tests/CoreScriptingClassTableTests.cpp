/*
 * Checks that filling the class table copies the leading core entries and leaves the rest null,
 * and that a null source changes nothing.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/CoreScriptingClassTable.h"

TEST(CoreScriptingClassTable, FillCopiesExactlyTheCoreClasses)
{
    static int classes[kCoreScriptingClassTableSize];
    const void* source[kCoreScriptingClassTableSize];
    for (int i = 0; i < kCoreScriptingClassTableSize; ++i)
        source[i] = &classes[i];
    FillCoreScriptingClassTable(source);
    void* const* table = GetCoreScriptingClassTable();
    EXPECT_EQ(&classes[0], table[0]);
    EXPECT_EQ(&classes[kCoreScriptingClassCount - 1], table[kCoreScriptingClassCount - 1]);
    // The source has non-null pointers here too, so null shows that these slots were not copied.
    for (int i = kCoreScriptingClassCount; i < kCoreScriptingClassTableSize; ++i)
        EXPECT_EQ(nullptr, table[i]) << i;

    FillCoreScriptingClassTable(nullptr); // ignored
    EXPECT_EQ(&classes[0], table[0]);
    const void* nulls[kCoreScriptingClassCount] = {};
    FillCoreScriptingClassTable(nulls);
    EXPECT_EQ(nullptr, table[0]);
}
