/*
 * Tests adding components by script type through the resolved internal call. The fixture registers
 * TestScriptingSupport for the length of each test and puts the former support back afterwards, so
 * the object model asks this class about script classes. The tests compare the returned script
 * object with the native component behind it, and match refusals against the captured log.
 */
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/BindingTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"

using namespace bindingtests;

namespace
{
// What the scripting host tells the object model about scripts, reduced to these tests: scripts
// are hosted by BindingScriptHost, have no script assets, and get their instance on attachment.
class TestScriptingSupport : public IComponentScriptingSupport
{
public:
    // This answer is why the first test finds a BindingScriptHost on the target after adding a
    // script class.
    const TypeRecord* GetScriptBehaviourType() override { return BindingScriptHost::GetTypeStatic(); }
    Object* FindScriptAssetForClassName(const char*) override { return nullptr; }
    Object* FindScriptAssetForClass(ScriptingClassPtr) override { return nullptr; }
    ScriptingClassPtr GetScriptClassOfAsset(Object*) override { return nullptr; }
    const char* GetScriptAssetClassName(Object*) override { return ""; }
    int ValidateScriptClass(Object*) override { return 0; }
    // Null for every class, so the refusal in the second test does not come from a rule declared
    // by a script.
    ScriptingClassPtr GetDisallowMultipleClass(ScriptingClassPtr) override { return nullptr; }
    void GetRequiredClasses(ScriptingClassPtr, dynamic_array<ScriptingClassPtr>&) override {}
    const char* GetClassName(ScriptingClassPtr klass) override { return Scripting::GetClassName(klass); }
    const char* GetClassNamespace(ScriptingClassPtr klass) override { return Scripting::GetClassNamespace(klass); }
    core::string GetClassFullName(ScriptingClassPtr klass) override
    {
        // Namespace "A" and class "B" give "A.B".
        return core::string(GetClassNamespace(klass)) + "." + GetClassName(klass);
    }
    bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) override
    {
        // The equality test makes a class count as its own subclass, whatever ClassHasParent
        // answers for that case.
        return klass == base || Scripting::ClassHasParent(klass, base);
    }
    ScriptingClassPtr GetScriptClassOfObject(Object& host) override
    {
        // Reads the cached script object without creating one, so a host that has no instance yet
        // reports no script class.
        ScriptingObjectPtr instance = host.GetCachedScriptingObject();
        return instance != nullptr ? Scripting::GetObjectClass(instance) : nullptr;
    }
    ScriptingClassPtr GetScriptTypeOfEngineClass(const TypeRecord* type) override
    {
        return Scripting::GetScriptingClassForType(type);
    }
    void AttachScript(Component& component, Object*, ScriptingClassPtr scriptClass) override
    {
        // The new object is not kept here; its binding to the component is the link the first test
        // follows back to the host.
        Scripting::NewObjectBoundToNative(scriptClass, &component);
    }
    bool IsBeingDestroyed(Component&) override { return false; }
};

class AddScriptComponentTest : public BindingTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the support is swapped and torn down after it is
        // restored, so the swap lies entirely within its lifetime.
        BindingTest::SetUp();
        m_Previous = GetComponentScriptingSupport();
        SetComponentScriptingSupport(&m_Support);
    }
    void TearDown() override
    {
        // m_Support is registered by address and dies with the test object, so it must not stay
        // registered past this point.
        SetComponentScriptingSupport(m_Previous);
        BindingTest::TearDown();
    }

    TestScriptingSupport m_Support;
    IComponentScriptingSupport* m_Previous = nullptr;
};

// Follows the returned script object to its native host and checks that this is the very component
// the game object holds.
TEST_F(AddScriptComponentTest, AScriptClassIsAddedAsAScriptedBehaviourAndItsInstanceReturned)
{
    // The function is found by its script signature, so the pointer type given here has to match
    // the bound function by hand.
    auto add = Resolve<osk::Object* (*)(osk::Object*, osk::Object*)>(
        "TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    GameObject* target = MakeGameObject("Target");
    osk::Object* added = add(Wrap(target).Get(), TypeOf(ReceiverClass()).Get());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->klass, ReceiverClass());
    Object* host = Scripting::GetCachedPtrFromScriptingWrapper(added);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->Is<BindingScriptHost>());
    EXPECT_EQ(target->QueryComponent<BindingScriptHost>(), host);

    // The plain base class stays refused with the scripting host present.
    LogCapture capture;
    EXPECT_EQ(add(Wrap(target).Get(), TypeOf(CoreClass("ScriptBehaviour")).Get()), nullptr);
    EXPECT_TRUE(capture.Contains("AddComponent with ScriptBehaviour is not allowed."));
}

TEST_F(AddScriptComponentTest, ARefusalOfTheComponentRulesIsLogged)
{
    auto add = Resolve<osk::Object* (*)(osk::Object*, osk::Object*)>(
        "TevraEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    GameObject* target = MakeGameObject("Target");
    // This first add has to succeed, otherwise the next one would not be a duplicate.
    ASSERT_NE(add(Wrap(target).Get(), TypeOf(CoreClass("BindingProbe")).Get()), nullptr);
    // A second BindingProbe: one per game object.
    LogCapture capture;
    EXPECT_EQ(add(Wrap(target).Get(), TypeOf(CoreClass("BindingProbe")).Get()), nullptr);
    EXPECT_TRUE(capture.Contains("Can't add component 'BindingProbe' to Target because such a component is already "
                                 "added to the game object!"));
    // Two is the accepted probe plus the one component the target already had, so the refused add
    // left nothing behind.
    EXPECT_EQ(target->GetComponentCount(), 2);
}
} // namespace
