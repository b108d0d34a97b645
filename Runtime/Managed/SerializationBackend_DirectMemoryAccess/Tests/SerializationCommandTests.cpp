/*
 * Checks how the fields of a script class become a flat list of commands, and how such lists are
 * cached. BuildSerializationCommands goes through a class for one transfer kind, taking the
 * routines from the traits of that kind; the commands of a nested type follow their owner's in the
 * same list. SerializationCache keeps one entry per class, in which FindCommandList finds the list
 * of a kind. Some tests compare field names in list order, others compare routine pointers with
 * the traits, which must then be of the kind that the list was built for. Registered traits and
 * cache hooks are shared state, so the test that adds them removes them again.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingTraitsBuilders.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Names = std::vector<std::string>;

// The commands of a class's list, by field name; callbacks as "<before>" and "<after>".
Names CommandNames(const SerializationCommandList& list)
{
    Names names;
    for (const SerializationCommand& command : list)
    {
        // Callbacks are sorted out before the name is used: a command's name can be null, as
        // FindCommand allows for, and no std::string can be made from that.
        if (command.beforeSerialize)
            names.push_back("<before>");
        else if (command.afterDeserialize)
            names.push_back("<after>");
        else
            names.push_back(command.name);
    }
    return names;
}

// The list lives only for this call, so the names are returned as copies.
Names BuiltNames(const char* className, uint16_t kind = kTransferKindBinaryWrite)
{
    SerializationCommandList list(kMemTempAlloc);
    EXPECT_TRUE(BuildSerializationCommands(fieldtests::GetClass(className), kind, list));
    return CommandNames(list);
}

// Searches the flat list, nested commands included, and returns the first match: in Holder,
// "count" would be m_Inner's and not m_Inners'. The pointer is into the list and is good only
// while the list exists unchanged.
const SerializationCommand* FindCommand(const SerializationCommandList& list, const char* name)
{
    for (const SerializationCommand& command : list)
    {
        if (command.name != nullptr && std::string(command.name) == name)
            return &command;
    }
    return nullptr;
}

using SerializationCommandTest = ScriptFieldTest;

TEST_F(SerializationCommandTest, OnlyPublicOrMarkedInstanceFieldsGetCommands)
{
    // Private without SerializeField, static, init-only and '.'-named fields are left out; the
    // nested class's and struct's fields follow their owner's command.
    const Names expected = {"m_Int",           "m_Name",       "m_Floats", "m_Points", "m_Inner",
                            "weight",          "count",        "m_Curve",  "m_Target", "m_Reference",
                            "m_SameReference", "m_References", "m_Child",  "m_Value",  "m_Label",
                            "m_Next",          "m_Inners",     "weight",   "count",    "m_Kept"};
    // "weight" and "count" occur twice, after m_Inner and after m_Inners: an array lists the
    // fields of its element type once, whatever its length. m_Value, m_Label and m_Next belong to
    // m_Child.
    EXPECT_EQ(BuiltNames("Holder"), expected);
    EXPECT_EQ(BuiltNames("PrivateHolder"), Names{"m_Int"});
}

TEST_F(SerializationCommandTest, NestedCommandsCountTheirChildren)
{
    SerializationCommandList list(kMemTempAlloc);
    ASSERT_TRUE(BuildSerializationCommands(fieldtests::GetClass("Holder"), kTransferKindBinaryRead, list));
    // The traits have to be of the same kind as the list, because the checks below compare routine
    // pointers.
    const TransferFunctionScriptingTraits* traits = GetScriptingTraits(kTransferKindBinaryRead);
    ASSERT_NE(traits, nullptr);

    const SerializationCommand* inner = FindCommand(list, "m_Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->execute, traits->nestedEntry.transferField);
    // The two are weight and count, which follow directly in the list. childCount is what tells
    // where the nested type ends.
    EXPECT_EQ(inner->childCount, 2);
    EXPECT_EQ(inner->isValueType, 1);

    const SerializationCommand* child = FindCommand(list, "m_Child");
    ASSERT_NE(child, nullptr);
    // Counts m_Value, m_Label and m_Next. Being a class and not a struct, m_Child is not marked as
    // a value type.
    EXPECT_EQ(child->childCount, 3);
    EXPECT_EQ(child->isValueType, 0);

    const SerializationCommand* inners = FindCommand(list, "m_Inners");
    ASSERT_NE(inners, nullptr);
    // Arrays have one executor in common, and elementRoutine says how the elements are
    // transferred. The children describe one element.
    EXPECT_EQ(inners->execute, traits->arrayExecutor);
    EXPECT_EQ(inners->elementRoutine, traits->nestedEntry.transferArray);
    EXPECT_EQ(inners->childCount, 2);
    EXPECT_STREQ(inners->typeName, "Inner");

    const SerializationCommand* references = FindCommand(list, "m_References");
    ASSERT_NE(references, nullptr);
    EXPECT_EQ(references->elementRoutine, traits->referenceEntry.transferArray);
    EXPECT_EQ(references->referenceElements, 1);

    const SerializationCommand* target = FindCommand(list, "m_Target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->execute, traits->objectEntry.transferField);
}

TEST_F(SerializationCommandTest, ListsAndArraysOfOneTypeShareTheirCommand)
{
    SerializationCommandList list(kMemTempAlloc);
    // Shapes also has a field that is refused with a message, m_Large, so building its list logs
    // something here that is not under test.
    LogCapture capture;
    ASSERT_TRUE(BuildSerializationCommands(fieldtests::GetClass("Shapes"), kTransferKindBinaryWrite, list));
    const SerializationCommand* listCommand = FindCommand(list, "m_List");
    const SerializationCommand* arrayCommand = FindCommand(list, "m_Array");
    ASSERT_NE(listCommand, nullptr);
    ASSERT_NE(arrayCommand, nullptr);
    // With the same executor, element routine and element class, nothing in these parts of the
    // command tells a list from an array.
    EXPECT_EQ(listCommand->execute, arrayCommand->execute);
    EXPECT_EQ(listCommand->elementRoutine, arrayCommand->elementRoutine);
    EXPECT_EQ(listCommand->elementClass, arrayCommand->elementClass);
}

TEST_F(SerializationCommandTest, EnumerationsUseTheirUnderlyingTypeUnlessItIs64Bits)
{
    SerializationCommandList list(kMemTempAlloc);
    LogCapture capture;
    ASSERT_TRUE(BuildSerializationCommands(fieldtests::GetClass("Shapes"), kTransferKindBinaryWrite, list));
    const TransferFunctionScriptingTraits* traits = GetScriptingTraits(kTransferKindBinaryWrite);
    const SerializationCommand* small = FindCommand(list, "m_Small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->execute, traits->typeEntries[kSerializableInt32].transferField);
    // The field is dropped and a message logged, but the build as a whole still succeeds.
    EXPECT_EQ(FindCommand(list, "m_Large"), nullptr);
    EXPECT_TRUE(capture.Contains("Unsupported enum type 'Int64' used for field 'm_Large' in class 'Shapes'"));
}

TEST_F(SerializationCommandTest, OnlyEngineObjectsMayHoldTheirOwnType)
{
    LogCapture capture;
    const Names shapes = BuiltNames("Shapes");
    // Only the field in question is counted, since the list holds the other fields of Shapes as
    // well.
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(), "m_Self"), 0);
    EXPECT_EQ(std::count(shapes.begin(), shapes.end(), "m_Node"), 1);
    EXPECT_EQ(BuiltNames("Node"), Names{"m_Other"});
}

TEST_F(SerializationCommandTest, BaseClassFieldsComeFirst)
{
    // The extra parentheses keep the macro from taking the comma between the two names as the
    // start of another argument.
    EXPECT_EQ(BuiltNames("Derived"), (Names{"m_BaseValue", "m_DerivedValue"}));
}

TEST_F(SerializationCommandTest, CallbacksOpenAndCloseTheListExceptInTheFullRemapList)
{
    // Both callbacks are in the list for reading as well as in the one for writing.
    EXPECT_EQ(BuiltNames("Callbacks", kTransferKindBinaryRead), (Names{"<before>", "m_Value", "<after>"}));
    EXPECT_EQ(BuiltNames("Callbacks", kTransferKindBinaryWrite), (Names{"<before>", "m_Value", "<after>"}));
}

TEST_F(SerializationCommandTest, TheDepthLimitDropsTheNinthLevelWithOneWarning)
{
    // Building goes down from Level0, and each m_Next leads one level deeper. The limit is 7, and
    // the message names the m_Next at depth 8 as the one that exceeds it.
    LogCapture capture;
    const Names names = BuiltNames("Level0");
    // Level0 .. Level8 each contribute m_Next and m_Value, except that Level8's m_Next is cut.
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Next"), 8);
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Value"), 9);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("Serialization depth limit 7 exceeded at 'FieldTests::Level8.m_Next'"), std::string::npos);
    size_t warnings = 0;
    // Continuing at at + 1 steps off the match just counted, which would otherwise be found again
    // without end.
    for (size_t at = text.find("Serialization depth limit"); at != std::string::npos;
         at = text.find("Serialization depth limit", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);
    // The message gives the path to the dropped field, deepest level first, from 8 down to 0. Its
    // two ends are checked here.
    EXPECT_NE(text.find("8: FieldTests::Level8.m_Next\n7: FieldTests::Level7.m_Next\n"), std::string::npos);
    EXPECT_NE(text.find("0: FieldTests::Level0.m_Next\n"), std::string::npos);
}

TEST_F(SerializationCommandTest, EveryKindHasTheSameThirtyTwoTypesWithoutAStyleInterface)
{
    for (uint16_t kind : {kTransferKindBinaryRead, kTransferKindBinaryWrite, kTransferKindSafeBinaryRead,
                          kTransferKindTypeTreeGenerate, kTransferKindRemapAll})
    {
        const TransferFunctionScriptingTraits* traits = GetScriptingTraits(kind);
        ASSERT_NE(traits, nullptr);
        // Asserted, because the checks below index into the table.
        ASSERT_EQ(traits->typeEntries.size(), 32u);
        // Booleans are moved by the same routines as bytes, so it is this mark that records what
        // the value is.
        EXPECT_EQ(traits->typeEntries[kSerializableBoolean].metaFlags, kMetaBoolean);
        EXPECT_EQ(traits->typeEntries[kSerializableChar].metaFlags, kMetaCharacter);
        // Byte shares Boolean's routines and UInt16 Char's.
        EXPECT_EQ(traits->typeEntries[kSerializableByte].transferField,
                  traits->typeEntries[kSerializableBoolean].transferField);
        EXPECT_EQ(traits->typeEntries[kSerializableUInt16].transferArray,
                  traits->typeEntries[kSerializableChar].transferArray);
        EXPECT_EQ(traits->objectEntry.holdsReferences, 1);
    }
}

TEST_F(SerializationCommandTest, FixedBuffersInStructsGetTheirElementTypesBufferRoutine)
{
    SerializationCommandList list(kMemTempAlloc);
    ASSERT_TRUE(BuildSerializationCommands(fieldtests::GetClass("Buffers"), kTransferKindBinaryRead, list));
    const TransferFunctionScriptingTraits* traits = GetScriptingTraits(kTransferKindBinaryRead);
    const SerializationCommand* values = FindCommand(list, "m_Values");
    ASSERT_NE(values, nullptr);
    // The routine depends on the element type: m_Values uses that of Int32, m_Shorts below that of
    // Int16. The command also carries a mark of its own for fixed buffers.
    EXPECT_EQ(values->execute, traits->typeEntries[kSerializableInt32].transferFixedBuffer);
    EXPECT_NE(values->metaFlags & kMetaFixedBuffer, 0u);
    const SerializationCommand* shorts = FindCommand(list, "m_Shorts");
    ASSERT_NE(shorts, nullptr);
    EXPECT_EQ(shorts->execute, traits->typeEntries[kSerializableInt16].transferFixedBuffer);
}

TEST_F(SerializationCommandTest, AKindWithoutRoutinesIsAnErrorNotACrash)
{
    LogCapture capture;
    SerializationCommandList list(kMemTempAlloc);
    // No traits exist for this kind, so the build has to stop with false and an empty list, not go
    // on with a null table.
    EXPECT_FALSE(BuildSerializationCommands(fieldtests::GetClass("Simple"), 0x42, list));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(capture.Contains("No script-field transfer routines are registered for transfer kind 0x42"));
    EXPECT_EQ(GetScriptingTraits(0x42), nullptr);
}

TEST_F(SerializationCommandTest, TheCacheBuildsEachClassOnceAndFindsListsByKind)
{
    const SerializationCacheEntry* entry = SerializationCache::GetOrCreate(fieldtests::GetClass("Simple"));
    ASSERT_NE(entry, nullptr);
    // The same pointer, not just an equal entry: the second call finds what the first one built.
    EXPECT_EQ(SerializationCache::GetOrCreate(fieldtests::GetClass("Simple")), entry);
    const SerializationCommandList* read = FindCommandList(entry, kTransferKindBinaryRead);
    const SerializationCommandList* write = FindCommandList(entry, kTransferKindBinaryWrite);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(CommandNames(*read), (Names{"m_Int", "m_Flag", "m_Text", "m_Ints"}));
    // With reading and writing above, these make six lists in an entry, a number that the hook
    // test builds on.
    for (uint16_t kind : {kTransferKindSafeBinaryRead, kTransferKindTypeTreeGenerate, kTransferKindRemapAll,
                          kTransferKindRemapReferencesOnly})
        EXPECT_NE(FindCommandList(entry, kind), nullptr) << kind;
    // A kind that the entry has no list for gives null, as does a null class on the next line.
    EXPECT_EQ(FindCommandList(entry, 0x0009), nullptr);
    EXPECT_EQ(SerializationCache::GetOrCreate(nullptr), nullptr);
}

void AddKind13(ScriptingClassPtr klass, SerializationCacheEntry& entry, bool& depthWarning)
{
    // 0x000d is 13, the kind that the test below registers its traits under.
    AddCommandList(0x000d, klass, entry, depthWarning);
}

TEST_F(SerializationCommandTest, HooksAddTheListsOfTheirKindsToNewEntries)
{
    // A module's kind; the plain writer's routines stand in for its own.
    RegisterScriptingTraits(13, CreateBinaryWriteScriptingTraits());
    // A hook takes part when an entry is made, so it has to be in place, along with its traits,
    // before the first lookup of Derived. An entry cached earlier would lack the extra list.
    RegisterSerializationCacheHook(&AddKind13);
    const SerializationCacheEntry* entry = SerializationCache::GetOrCreate(fieldtests::GetClass("Derived"));
    // Hook and traits are removed before the checks, so that a failed ASSERT cannot leave them
    // behind for other tests.
    UnregisterSerializationCacheHook(&AddKind13);
    RegisterScriptingTraits(13, nullptr);
    ASSERT_NE(entry, nullptr);
    // The six usual lists and the one from the hook.
    EXPECT_EQ(entry->count, 7);
    const SerializationCommandList* added = FindCommandList(entry, 0x000d);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CommandNames(*added), (Names{"m_BaseValue", "m_DerivedValue"}));
}

TEST_F(SerializationCommandTest, ThreadsLookingUpWhileOthersInsertAllSeeOneEntryPerClass)
{
    // Readers search the published table without a lock while other threads publish new
    // tables; a reader that outlived a replaced table would read freed memory here.
    const char* classes[] = {"Simple", "Holder", "Callbacks", "Derived", "Payload",
                             "Inner",  "Level0", "Level3",    "Level6",  "PrivateHolder"};
    constexpr int kThreads = 4;
    // Each thread appends only to its own inner vector, and the outer one already has its full
    // size, so no lock is needed.
    std::vector<std::vector<const SerializationCacheEntry*>> seen(kThreads);
    std::vector<osk::Class*> lookups;
    for (const char* name : classes)
        lookups.push_back(fieldtests::GetClass(name));
    {
        LogCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            // t is captured by value because the loop goes on changing it while the threads run;
            // the rest is shared by reference and outlives them, as they are joined below.
            threads.emplace_back(
                [&, t]
                {
                    ScriptingThreadAttachScope attach(Scripting::GetDomain());
                    for (int round = 0; round < 20; ++round)
                    {
                        for (size_t i = 0; i < lookups.size(); ++i)
                        {
                            // Each thread starts at another class: thread 0 goes 0, 1, 2 and on to
                            // 9, while thread 3 goes 3 to 9 and then 0, 1, 2. Insertions of
                            // different classes thus meet lookups and each other.
                            const size_t index = (i + static_cast<size_t>(t)) % lookups.size();
                            const SerializationCacheEntry* entry = SerializationCache::GetOrCreate(lookups[index]);
                            // Only the last of the 20 rounds is recorded, which gives ten entries
                            // per thread.
                            if (round == 19)
                                seen[t].push_back(entry);
                            (void)FindCommandList(entry, kTransferKindBinaryRead);
                        }
                    }
                });
        }
        // After the joins, seen can be read without a lock.
        for (std::thread& thread : threads)
            thread.join();
    }
    for (osk::Class* klass : lookups)
    {
        const SerializationCacheEntry* entry = SerializationCache::GetOrCreate(klass);
        // The entry that the cache holds now must be among those that every thread got. Had two
        // threads been given different entries for one class, one of them would miss it.
        for (int t = 0; t < kThreads; ++t)
            EXPECT_NE(std::find(seen[t].begin(), seen[t].end(), entry), seen[t].end());
    }
}
} // namespace
