/*
 * Checks the table of older field names, which RegisterRenamedField fills and
 * FindRenamedFieldOldName searches by class, current field name and position. The table is shared
 * by the whole process, so each test clears it before registering anything. A field can have
 * several older names, and the position n steps through them in the order of registration.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Turns a failed search into a fixed text, so that hits and misses can be compared in the same
// way.
std::string OldName(const char* className, const char* newName, size_t n)
{
    core::string oldName;
    if (!FindRenamedFieldOldName(className, newName, n, oldName))
        return "<none>";
    return std::string(oldName.c_str(), oldName.size());
}
} // namespace

TEST(RenamedFieldsTests, OlderNamesAreFoundPerClassAndFieldInRegistrationOrder)
{
    ClearRenamedFields();
    // The texts are copied: the caller's buffers may go away.
    char className[] = "RenameTestClass";
    char oldName[] = "m_OldWidth";
    RegisterRenamedField(className, oldName, "m_Width");
    // If the table kept pointers, these writes would alter its entries and the searches below
    // would miss.
    className[0] = 'X';
    oldName[0] = 'X';
    RegisterRenamedField("RenameTestClass", "width", "m_Width");
    RegisterRenamedField("RenameTestClass", "m_OldWidth", "m_Width"); // again: no second entry
    RegisterRenamedField("OtherRenameTestClass", "height", "m_Width");

    EXPECT_EQ("m_OldWidth", OldName("RenameTestClass", "m_Width", 0));
    EXPECT_EQ("width", OldName("RenameTestClass", "m_Width", 1));
    // Only two names exist, because the repeated registration added nothing.
    EXPECT_EQ("<none>", OldName("RenameTestClass", "m_Width", 2));
    EXPECT_EQ("height", OldName("OtherRenameTestClass", "m_Width", 0));
    EXPECT_EQ("<none>", OldName("RenameTestClass", "m_Height", 0));
    EXPECT_EQ("<none>", OldName("NoSuchClass", "m_Width", 0));
    EXPECT_EQ("<none>", OldName(nullptr, "m_Width", 0));
    EXPECT_EQ("<none>", OldName("RenameTestClass", nullptr, 0));

    ClearRenamedFields();
    EXPECT_EQ("<none>", OldName("RenameTestClass", "m_Width", 0));
}

TEST(RenamedFieldsTests, MissingTextsAreRefused)
{
    ClearRenamedFields();
    LogCapture capture;
    RegisterRenamedField(nullptr, "a", "b");
    RegisterRenamedField("RenameTestClass", nullptr, "b");
    RegisterRenamedField("RenameTestClass", "a", nullptr);
    EXPECT_TRUE(capture.Contains("RegisterRenamedField needs")) << capture.Text();
    // The second call is the one that could have created an entry under this class and field.
    EXPECT_EQ("<none>", OldName("RenameTestClass", "b", 0));
}
