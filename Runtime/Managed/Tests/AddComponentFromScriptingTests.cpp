// AddComponent with a script type, through the scripting host's own answers to the object model:
// a behaviour class gets its script asset (made at run time when it has none) and a scripted
// behaviour that runs its messages; the refusals are logged with their exact texts.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Managed/ComponentScriptingSupport.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Gives a test its own scripting support and puts the former one back afterwards. Game objects
// made here are listed apart from those of the base fixture, because TearDown must destroy them
// before it destroys the scripts that AddComponent made for them.
class AddComponentFromScriptingTest : public BehaviourSceneTest
{
protected:
    void SetUp() override
    {
        BehaviourSceneTest::SetUp();
        m_Previous = GetComponentScriptingSupport();
        // The slot is emptied before the install, so the support under test does not start with
        // the former one in place; TearDown restores the pointer kept in m_Previous.
        SetComponentScriptingSupport(nullptr);
        InstallComponentScriptingSupport();
    }
    void TearDown() override
    {
        // The behaviours first, then the scripts made for them.
        for (int32_t id : m_GameObjects)
        {
            // Ids are kept instead of pointers, so an object that is already gone resolves to null
            // and is skipped.
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        }
        // Scripts made at run time were never recorded by the fixture, so they are found through
        // the manager's list. This needs m_Manager, so the base TearDown comes last.
        for (const PPtr<ScriptAsset>& script : m_Manager->GetScripts())
        {
            if (Object* object = Object::IDToPointer(script.GetInstanceID()))
                DestroySingleObject(object);
        }
        RemoveComponentScriptingSupport();
        SetComponentScriptingSupport(m_Previous);
        BehaviourSceneTest::TearDown();
    }

    // Used in place of the base MakeGameObject, whose objects would live until the base TearDown,
    // after their scripts had been destroyed.
    GameObject& Make(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    static ScriptingClassPtr TestClass(const char* name)
    {
        return managertests::FindTestClass(behaviourtests::kImage, behaviourtests::kNamespace, name);
    }
    // AddComponentFromScripting takes the type object that a script would pass, not the class
    // itself.
    static ScriptingObjectPtr TypeObject(ScriptingClassPtr klass)
    {
        return ScriptingObjectPtr(osk::GetTypeObject(klass));
    }

    IComponentScriptingSupport* m_Previous = nullptr;
    std::vector<int32_t> m_GameObjects;
};

TEST_F(AddComponentFromScriptingTest, ABehaviourClassWithoutScriptGetsOneMadeOnceAndRunsItsMessages)
{
    ScriptingClassPtr recorder = TestClass("Recorder");
    ASSERT_NE(recorder, nullptr);
    // The class must start without a script, otherwise the count below would not grow by exactly
    // one.
    ASSERT_EQ(FindScriptForClass(m_Manager->GetScripts(), recorder), nullptr);
    const size_t scriptsBefore = m_Manager->GetScripts().size();

    GameObject& first = Make("A");
    ScriptingObjectPtr added = AddComponentFromScripting(first, TypeObject(recorder));
    ASSERT_NE(added, SCRIPTING_NULL);
    // The wrapper must be of the class asked for, not merely of its ScriptBehaviour base.
    EXPECT_EQ(Scripting::GetObjectClass(added), recorder);
    // Goes from the script object back to the native component through the cached pointer; the
    // next checks tie that component to the game object and to the new script.
    ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(Scripting::GetCachedPtrFromScriptingWrapper(added));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(first.QueryComponent<ScriptBehaviour>(), behaviour);
    ScriptAsset* script = FindScriptForClass(m_Manager->GetScripts(), recorder);
    ASSERT_NE(script, nullptr) << "a script asset is made for the class";
    EXPECT_EQ(script->GetInstanceID(), behaviour->GetManagedReference().GetScriptInstanceID());
    EXPECT_EQ(scriptsBefore + 1, m_Manager->GetScripts().size());
    // Both messages run inside the add itself, before a frame has passed. Start is missing here
    // because it waits for RunFrame below.
    EXPECT_EQ((std::vector<std::string>{"A.Awake", "A.OnEnable"}), TakeLog());

    GameObject& second = Make("B");
    ScriptingObjectPtr again = AddComponentFromScripting(second, TypeObject(recorder));
    ASSERT_NE(again, SCRIPTING_NULL);
    ScriptBehaviour* secondBehaviour =
        DynamicObjectCast<ScriptBehaviour>(Scripting::GetCachedPtrFromScriptingWrapper(again));
    ASSERT_NE(secondBehaviour, nullptr);
    EXPECT_EQ(script->GetInstanceID(), secondBehaviour->GetManagedReference().GetScriptInstanceID())
        << "the second add reuses the script";
    EXPECT_EQ(scriptsBefore + 1, m_Manager->GetScripts().size());
    // Drops B's own Awake and OnEnable, so that the next log holds only what the frame caused.
    TakeLog();

    RunFrame();
    const std::vector<std::string> frame = TakeLog();
    // Only presence is checked, so the order of A and B within the frame stays free.
    EXPECT_NE(std::find(frame.begin(), frame.end(), "A.Start"), frame.end());
    EXPECT_NE(std::find(frame.begin(), frame.end(), "B.Update"), frame.end());
}

TEST_F(AddComponentFromScriptingTest, RefusalsAreLoggedWithTheirTexts)
{
    struct Case
    {
        const char* className; // a class of the test image; null: the plain ScriptBehaviour
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "AddComponent with ScriptBehaviour is not allowed. Create a class that derives from ScriptBehaviour "
                  "and add it instead."},
        {"AbstractRecorder", "Can't add script behaviour AbstractRecorder. The script class can't be abstract!"},
        {"NotABehaviour", "AddComponent asking for \"NotABehaviour\" which is not a Tevra engine type."},
    };
    GameObject& target = Make("Target");
    for (const Case& c : cases)
    {
        // A null name picks the engine's own ScriptBehaviour, which lives outside the test
        // namespace and so cannot come from TestClass.
        ScriptingClassPtr klass =
            c.className != nullptr ? TestClass(c.className)
                                   : Scripting::GetClassFromName("TevraEngine.dll", "TevraEngine", "ScriptBehaviour");
        ASSERT_NE(klass, nullptr) << (c.className != nullptr ? c.className : "ScriptBehaviour");
        // A fresh capture for each case keeps a text logged by one case from satisfying the next.
        LogCapture capture;
        EXPECT_EQ(AddComponentFromScripting(target, TypeObject(klass)), SCRIPTING_NULL) << c.logged;
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
    }
    // The null type has no class to look up, so it is tested outside the table.
    LogCapture capture;
    EXPECT_EQ(AddComponentFromScripting(target, SCRIPTING_NULL), SCRIPTING_NULL);
    EXPECT_TRUE(capture.Contains("AddComponent asking for invalid type")) << capture.Text();
    // The one component is the Transform that Make gave the game object.
    EXPECT_EQ(target.GetComponentCount(), 1) << "nothing was added";
    EXPECT_TRUE(TakeLog().empty());
}
} // namespace
