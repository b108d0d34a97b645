#pragma once
// Component classes that exist only in the objects tests. They record what the game object
// machinery does to them (awakes, deactivations, destruction, messages, update calls) in one
// shared log, and can run a test's hook from inside those operations.
//
// Rules declared for them (besides the engine's): TestRequiresTransform requires Transform;
// TestRequiresRequirer requires TestRequiresTransform; TestRequiresMulti requires
// TestMultiComponent; TestRequiresAbstract requires the abstract TestAbstractComponent
// (concrete: TestConcreteA, TestConcreteB); TestConflictA conflicts with TestConflictB (only A
// names B); TestMultiComponent, TestComponent, TestBehaviour and TestScriptBehaviour may appear
// several times (not TestDerivedComponent).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

struct ComponentEvent
{
    std::string what; // "Awake", "Deactivate", "WillDestroy", "Destructor", "Update", message names ...
    std::string name; // the component's test name
    int value;        // awake mode, deactivate operation, ...
    int32_t instanceID;
};

// The shared log; tests clear it in their set-up.
std::vector<ComponentEvent>& GetComponentEvents();
// "what:name:value" entries of the given kinds, in order.
std::vector<std::string> ComponentEventStrings(const char* what = nullptr);

class TestComponent : public Component
{
    DECLARE_OBJECT_CLASS(TestComponent, Component)

    TestComponent(MemLabelId label, ObjectCreationMode mode);
    ~TestComponent() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void WillDestroyComponent() override;
    uint32_t GetSupportedMessages() override { return m_SupportedMask; }
    void SupportedMessagesDidChange(uint32_t mask) override;

    void Record(const char* what, int value);

    std::string m_TestName;
    uint32_t m_SupportedMask = 0;
    int m_Resets = 0;
    PPtr<Object> m_Reference;
    // Run from inside the operation named, once per call.
    std::function<void(TestComponent&)> onAwake;
    std::function<void(TestComponent&)> onDeactivate;
    std::function<void(TestComponent&)> onMessage;
};

class TestDerivedComponent : public TestComponent
{
    DECLARE_OBJECT_CLASS(TestDerivedComponent, TestComponent)
    TestDerivedComponent(MemLabelId label, ObjectCreationMode mode);
    ~TestDerivedComponent() override;
};

class TestMultiComponent : public Component
{
    DECLARE_OBJECT_CLASS(TestMultiComponent, Component)
    TestMultiComponent(MemLabelId label, ObjectCreationMode mode);
    ~TestMultiComponent() override;
};

class TestRequiresTransform : public Component
{
    DECLARE_OBJECT_CLASS(TestRequiresTransform, Component)
    TestRequiresTransform(MemLabelId label, ObjectCreationMode mode);
    ~TestRequiresTransform() override;
};

class TestRequiresRequirer : public Component
{
    DECLARE_OBJECT_CLASS(TestRequiresRequirer, Component)
    TestRequiresRequirer(MemLabelId label, ObjectCreationMode mode);
    ~TestRequiresRequirer() override;
};

class TestRequiresMulti : public Component
{
    DECLARE_OBJECT_CLASS(TestRequiresMulti, Component)
    TestRequiresMulti(MemLabelId label, ObjectCreationMode mode);
    ~TestRequiresMulti() override;
};

class TestAbstractComponent : public Component
{
    DECLARE_OBJECT_CLASS(TestAbstractComponent, Component)
    TestAbstractComponent(MemLabelId label, ObjectCreationMode mode);
    ~TestAbstractComponent() override;
};

class TestConcreteA : public TestAbstractComponent
{
    DECLARE_OBJECT_CLASS(TestConcreteA, TestAbstractComponent)
    TestConcreteA(MemLabelId label, ObjectCreationMode mode);
    ~TestConcreteA() override;
};

class TestConcreteB : public TestAbstractComponent
{
    DECLARE_OBJECT_CLASS(TestConcreteB, TestAbstractComponent)
    TestConcreteB(MemLabelId label, ObjectCreationMode mode);
    ~TestConcreteB() override;
};

class TestRequiresAbstract : public Component
{
    DECLARE_OBJECT_CLASS(TestRequiresAbstract, Component)
    TestRequiresAbstract(MemLabelId label, ObjectCreationMode mode);
    ~TestRequiresAbstract() override;
};

class TestConflictA : public Component
{
    DECLARE_OBJECT_CLASS(TestConflictA, Component)
    TestConflictA(MemLabelId label, ObjectCreationMode mode);
    ~TestConflictA() override;
};

class TestConflictB : public Component
{
    DECLARE_OBJECT_CLASS(TestConflictB, Component)
    TestConflictB(MemLabelId label, ObjectCreationMode mode);
    ~TestConflictB() override;
};

// A transform class of its own, to replace and merge transforms of another class.
class TestTransform : public Transform
{
    DECLARE_OBJECT_CLASS(TestTransform, Transform)
    TestTransform(MemLabelId label, ObjectCreationMode mode);
    ~TestTransform() override;
    void OnTransformReplaced() override;
};

// Joins the three update managers with its execution order.
class TestBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour)

    TestBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~TestBehaviour() override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Deactivate(DeactivateOperation operation) override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::string m_TestName;
    int m_ExecutionOrder = 0;
    int m_AddCount = 0;
    int m_RemoveCount = 0;
    std::function<void(TestBehaviour&)> onUpdate;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

// Hosts a script (the script-host attribute); the scripting support of the tests answers for it.
class TestScriptBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestScriptBehaviour, Behaviour)

    TestScriptBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~TestScriptBehaviour() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    ScriptingClassPtr m_ScriptClass = nullptr;
    bool m_BeingDestroyed = false;
};

// Its destructor waits (up to two seconds, without running the job itself) for a job that looks
// an object up under the object-table lock, and records whether the job finished meanwhile.
class TestFenceComponent : public Component
{
    DECLARE_OBJECT_CLASS(TestFenceComponent, Component)
    TestFenceComponent(MemLabelId label, ObjectCreationMode mode);
    ~TestFenceComponent() override;

    static int s_Destroyed;
    static int s_JobsFinishedInTime;
};

// Installs the test classes' rule declarations again (after a test replaced them).
void RestoreComponentTestRules();

// Sets the test name of a TestComponent or TestBehaviour.
void SetTestName(Component* component, const char* name);

// Tests that make game objects: the events are cleared before each test, and every game object
// made through the fixture that still exists is destroyed afterwards.
class GameObjectTestBase : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform; inactive when asked.
    GameObject& MakeGameObject(const char* name, bool active = true);
    // A game object without any component.
    GameObject& MakeBareGameObject(const char* name);
    // Parents child under parent.
    void Parent(GameObject& child, GameObject& parent);
    // Adds a component through AddComponent; fails the test when it is refused.
    template <class T>
    T& Add(GameObject& gameObject, const char* testName = "")
    {
        core::string error;
        Component* component = AddComponent(gameObject, TypeOf<T>(), nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        SetTestName(component, testName);
        return *static_cast<T*>(component);
    }
    void Track(Object* object);

    std::vector<int32_t> m_Created;
};

// Whether an object with that instance ID still exists.
bool ObjectExists(int32_t instanceID);
