/*
 * Checks the stored form of a behaviour that has no game object. One test generates a type tree
 * and compares the names, types and order of the top-level fields. The other writes a behaviour to
 * memory with Write, deletes it and reads the bytes into a second behaviour. That one must come
 * out with the same script and name, and with a script instance that stays the same through the
 * awake.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
class ScriptBehaviourStoredFormTest : public BehaviourSceneTest
{
protected:
    static std::vector<uint8_t> Write(Object& object)
    {
        BinaryWrite writer;
        object.VirtualTransfer(writer);
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }
};

TEST_F(ScriptBehaviourStoredFormTest, TheTreeHasTheBehaviourFieldsThenTheScriptAndTheOwnName)
{
    ScriptBehaviour* behaviour = NewObjectUnregistered<ScriptBehaviour>();
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    behaviour->VirtualTransfer(generate);
    std::vector<std::string> fields;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        // Level 1 holds the direct children of the root, which is node 0; deeper nodes, such as
        // the parts of a PPtr, stay out of the list.
        if (tree.GetNode(i).m_Level == 1)
            fields.push_back(std::string(tree.GetFieldName(i)) + " " + tree.GetTypeName(i));
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Enabled UInt8",
                                                "m_Script PPtr<ScriptAsset>", "m_Name string"}));
    EXPECT_STREQ("ScriptBehaviour", tree.GetTypeName(0));
    DeleteObjectWithoutUnregister(behaviour);
}

TEST_F(ScriptBehaviourStoredFormTest, ReadingTheScriptBindsTheInstanceThatTheAwakeKeeps)
{
    ScriptAsset& script = Script("StartOnly");
    ScriptBehaviour* source = NewObjectUnregistered<ScriptBehaviour>();
    source->GetManagedReference().SetScriptInstanceIDRaw(script.GetInstanceID());
    source->SetName("Settings asset");
    const std::vector<uint8_t> bytes = Write(*source);
    DeleteObjectWithoutUnregister(source);

    ScriptBehaviour* read = NewObjectUnregistered<ScriptBehaviour>();
    // The source was never registered, but this behaviour needs an instance ID because it is
    // awoken and then destroyed through DestroySingleObject.
    Object::AllocateInstanceIDAndRegister(read);
    BinaryRead reader(bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(script.GetInstanceID(), read->GetManagedReference().GetScriptInstanceID());
    EXPECT_STREQ("Settings asset", read->GetName()) << "without a game object the behaviour keeps its own name";
    // The instance is there to receive the stored script fields, before the behaviour awakes.
    ScriptingObjectPtr instance = read->GetManagedReference().GetInstance(*read);
    EXPECT_TRUE(instance != SCRIPTING_NULL);
    read->AwakeFromLoad(kAwakeFromLoadFromFile);
    // A different pointer here would mean that the awake had replaced the instance, losing the
    // script fields read into the first one.
    EXPECT_TRUE(read->GetManagedReference().GetInstance(*read) == instance);
    DestroySingleObject(read);
}
} // namespace
