/*
 * Checks how a remap pass walks the fields of script objects and swaps the instance IDs of the
 * engine objects they refer to. RecordingFunctor stands in for the ID mapping of a clone:
 * PPtrRemapTransfer shows it IDs, it logs them and answers with new ones. ListNames looks at the
 * command lists the passes are built from, while the other tests run a pass through Remap and then
 * inspect the object and the log. Two settings steer the results: whether the pass writes back,
 * and the transfer options.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
using namespace fieldtests;

// Maps instance IDs as a clone does, and records what it was shown.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) override
    {
        // Recorded before the lookup, so IDs without a mapping show up in the log too; they are
        // then returned unchanged.
        seen.emplace_back(oldInstanceID, metaFlags);
        std::map<int32_t, int32_t>::const_iterator it = mapping.find(oldInstanceID);
        return it != mapping.end() ? it->second : oldInstanceID;
    }

    std::map<int32_t, int32_t> mapping;
    // Kept in call order with duplicates, because the tests compare both the order and the number
    // of visits.
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// Typed field slots are passed as plain object slots so that the write goes through
// osk::StoreReference. The cast hides T, so the compiler cannot check that the value suits the
// field.
template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

// Flattens a command list into strings that can be compared. Callback commands get a placeholder
// in angle brackets; command.name is used just for the rest.
std::vector<std::string> ListNames(const char* className, uint16_t kind)
{
    SerializationCommandList list(kMemTempAlloc);
    EXPECT_TRUE(BuildSerializationCommands(GetClass(className), kind, list));
    std::vector<std::string> names;
    for (const SerializationCommand& command : list)
        names.push_back(command.beforeSerialize ? "<before>" : command.afterDeserialize ? "<after>" : command.name);
    return names;
}

class ScriptFieldRemapTest : public ScriptFieldTest
{
protected:
    osk::Object* WrapperOf(GameObject* object) { return Scripting::GetOrCreateScriptingWrapper(object).Get(); }

    static void Remap(osk::Object* object, RecordingFunctor& functor, bool writeBack,
                      uint32_t options = kTransferNoOptions)
    {
        // With the default options this is the references-only pass; kTransferFileReferences gives
        // the full one, which also visits plain arrays.
        PPtrRemapTransfer transfer(&functor, writeBack, options);
        EXPECT_TRUE(TransferScriptObjectFields(transfer, object, object->klass));
    }
};

TEST_F(ScriptFieldRemapTest, TheReferencesOnlyListsKeepOnlyFieldsThatCanHoldEngineObjects)
{
    // The struct and list of plain values, the curve and the plain fields go; the nested class
    // stays for the reference it may hold.
    EXPECT_EQ(ListNames("Holder", kTransferKindRemapReferencesOnly),
              (std::vector<std::string>{"m_Target", "m_Reference", "m_SameReference", "m_Child", "m_Next"}));
    const std::vector<std::string> all = ListNames("Holder", kTransferKindRemapAll);
    EXPECT_EQ(all, ListNames("Holder", kTransferKindBinaryWrite));
    // The callbacks stay in the references-only list even though m_Value, the plain field between
    // them, is dropped.
    EXPECT_EQ(ListNames("Callbacks", kTransferKindRemapReferencesOnly),
              (std::vector<std::string>{"<before>", "<after>"}));
    EXPECT_EQ(ListNames("Callbacks", kTransferKindRemapAll), (std::vector<std::string>{"<before>", "m_Value"}));
}

TEST_F(ScriptFieldRemapTest, ReferencesOfACloneAreRemappedInTheFieldsAndInObjectsHeldByReference)
{
    GameObject* original = CreateEngineObject<GameObject>();
    GameObject* clone = CreateEngineObject<GameObject>();
    HolderObject* holder = New<HolderObject>("Holder");
    Store(&holder->m_Target, WrapperOf(original));
    osk::Class* extra = GetClass("Payload")->nestedClasses.at(0);
    PayloadObject* held = static_cast<PayloadObject*>(Scripting::NewObject(extra).Get());
    Store(&held->m_Owner, WrapperOf(original));
    Store(&holder->m_Reference, held);
    // Two fields hold one object. Walking it once per field would add a third record to the log
    // below.
    Store(&holder->m_SameReference, held);

    RecordingFunctor functor;
    functor.mapping[original->GetInstanceID()] = clone->GetInstanceID();
    Remap(holder, functor, true);
    // Collecting before the checks shows that the references stored by the pass survive a
    // collection.
    osk::Collect();

    EXPECT_EQ(holder->m_Target, WrapperOf(clone));
    EXPECT_EQ(held->m_Owner, WrapperOf(clone));
    // The field first; the held object once, under the registry's meta flag.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {{original->GetInstanceID(), 0u},
                                                                {original->GetInstanceID(), kMetaHideInEditor}};
    EXPECT_EQ(functor.seen, expected);
    // Plain arrays are not visited by the references-only pass.
    EXPECT_EQ(holder->m_Floats, nullptr);
}

TEST_F(ScriptFieldRemapTest, WithoutWriteBackTheResultsAreIgnoredAndNullPresentsZero)
{
    GameObject* original = CreateEngineObject<GameObject>();
    GameObject* other = CreateEngineObject<GameObject>();
    HolderObject* holder = New<HolderObject>("Holder");
    Store(&holder->m_Target, WrapperOf(original));
    RecordingFunctor functor;
    // The mapping exists, so an unchanged m_Target can only mean that the answer was dropped.
    functor.mapping[original->GetInstanceID()] = other->GetInstanceID();
    Remap(holder, functor, false);
    EXPECT_EQ(holder->m_Target, WrapperOf(original));

    // m_Target is null here and comes first in the command list, so the first record is the one
    // for a null reference.
    HolderObject* empty = New<HolderObject>("Holder");
    RecordingFunctor zero;
    Remap(empty, zero, false);
    ASSERT_FALSE(zero.seen.empty());
    EXPECT_EQ(zero.seen.front().first, 0);
}

TEST_F(ScriptFieldRemapTest, NullArraysGetAnEmptyArrayOnlyFromAFullPassThatWritesBack)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    RecordingFunctor functor;
    // The pass without write-back must run first: the second one fills m_Ints on the same object,
    // after which a null check would prove nothing.
    Remap(simple, functor, false, kTransferFileReferences);
    EXPECT_EQ(simple->m_Ints, nullptr);
    Remap(simple, functor, true, kTransferFileReferences);
    ASSERT_NE(simple->m_Ints, nullptr);
    EXPECT_EQ(simple->m_Ints->length, 0u);
}

TEST_F(ScriptFieldRemapTest, AfterDeserializeRunsOnlyWhenWritingBack)
{
    struct Case
    {
        bool writeBack;
        uint32_t options;
        int before;
        int after;
    };
    // The callback before serialization depends on the options alone, the one after it on
    // write-back alone. The last row shows this: kTransferNoScriptCallbacks stops the first, yet
    // the second still runs.
    const Case cases[] = {
        {false, kTransferNoOptions, 1, 0},
        {true, kTransferNoOptions, 1, 1},
        {true, kTransferNoScriptCallbacks, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.writeBack);
        // A new object for each row starts both counters at zero.
        CallbacksObject* object = New<CallbacksObject>("Callbacks");
        RecordingFunctor functor;
        Remap(object, functor, c.writeBack, c.options);
        EXPECT_EQ(object->m_Before, c.before);
        EXPECT_EQ(object->m_After, c.after);
    }
}
} // namespace
