/*
 * Test components log what happens to them in one process-wide list of events, which tests read
 * back as "what:name:value" strings to check which operations ran and in which order. Overrides of
 * engine callbacks call the base version first where they have one to extend, then log, then run
 * the test's hook if one is set. GameObjectTestBase empties the log around each test and destroys
 * what was tracked by instance ID. Message callbacks and component rules are installed by
 * InitComponentTestClasses, which has to run before tests that rely on either.
 */
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include <chrono>
#include <thread>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/ComponentRequirement.h"

// The list is built on the first call and lives until the program ends. Callers get the list
// itself, so a reference or iterator into it may become invalid as soon as a component logs
// another event.
std::vector<ComponentEvent>& GetComponentEvents()
{
    static std::vector<ComponentEvent> events;
    return events;
}

std::vector<std::string> ComponentEventStrings(const char* what)
{
    std::vector<std::string> result;
    for (const ComponentEvent& event : GetComponentEvents())
    {
        // Kinds are compared by text, not by pointer, and null lets each event through. An "Awake"
        // event for a component named "A" with value 1 becomes "Awake:A:1"; the instance ID is
        // left out.
        if (what == nullptr || event.what == what)
            result.push_back(event.what + ":" + event.name + ":" + std::to_string(event.value));
    }
    return result;
}

namespace
{
// Both texts are copied into the event, so an entry stays readable after its component is gone.
void RecordEvent(const char* what, const std::string& name, int value, int32_t instanceID)
{
    GetComponentEvents().push_back(ComponentEvent{what, name, value, instanceID});
}
} // namespace

// --- TestComponent ---

TestComponent::TestComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
TestComponent::~TestComponent()
{
    // Destructor events carry instance ID 0, so they can be matched to a component only by its
    // test name. A TestDerivedComponent logs here too, through its base destructor.
    RecordEvent("Destructor", m_TestName, 0, 0);
}

void TestComponent::Reset()
{
    Super::Reset();
    ++m_Resets;
}

void TestComponent::Record(const char* what, int value)
{
    RecordEvent(what, m_TestName, value, GetInstanceID());
}

void TestComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Events logged during the base call come before "Awake", and those logged by the hook come
    // after it. Nothing touches the component once the hook returns.
    Super::AwakeFromLoad(mode);
    Record("Awake", mode);
    // A copy: the hook may replace itself while it runs.
    if (std::function hook = onAwake)
        hook(*this);
}

void TestComponent::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Record("Deactivate", operation);
    // A copy: the hook may replace itself while it runs.
    if (std::function hook = onDeactivate)
        hook(*this);
}

void TestComponent::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    Record("WillDestroy", 0);
}

void TestComponent::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    // The mask is logged as a signed number: 5 shows as 5, but a mask with its top bit set shows
    // as negative.
    Record("SupportedMessagesDidChange", static_cast<int>(mask));
}

template <class TransferFunction>
void TestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the reference is transferred here. The test name, message mask, reset count and hooks
    // are not, so a pass through this function does not carry them over.
    transfer.Transfer(m_Reference, "m_Reference");
}

TestDerivedComponent::TestDerivedComponent(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
TestDerivedComponent::~TestDerivedComponent() = default;
template <class TransferFunction>
void TestDerivedComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// --- Classes for the component rules ---

#define TEST_COMPONENT_CLASS(ClassName, BaseName) \
    ClassName::ClassName(MemLabelId label, ObjectCreationMode mode) : BaseName(label, mode) {} \
    ClassName::~ClassName() = default; \
    template <class TransferFunction> \
    void ClassName::Transfer(TransferFunction& transfer) \
    { \
        Super::Transfer(transfer); \
    }

// The second argument must be the direct base, because the generated constructor initialises it by
// name. That is why TestConcreteA and TestConcreteB name TestAbstractComponent. None of these
// classes writes to the log.
TEST_COMPONENT_CLASS(TestMultiComponent, Component)
TEST_COMPONENT_CLASS(TestRequiresTransform, Component)
TEST_COMPONENT_CLASS(TestRequiresRequirer, Component)
TEST_COMPONENT_CLASS(TestRequiresMulti, Component)
TEST_COMPONENT_CLASS(TestAbstractComponent, Component)
TEST_COMPONENT_CLASS(TestConcreteA, TestAbstractComponent)
TEST_COMPONENT_CLASS(TestConcreteB, TestAbstractComponent)
TEST_COMPONENT_CLASS(TestRequiresAbstract, Component)
TEST_COMPONENT_CLASS(TestConflictA, Component)
TEST_COMPONENT_CLASS(TestConflictB, Component)

TestTransform::TestTransform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode) {}
TestTransform::~TestTransform() = default;
void TestTransform::OnTransformReplaced()
{
    // With no test name to give, the entry reads "TransformReplaced::0"; the instance ID tells
    // several transforms apart.
    RecordEvent("TransformReplaced", "", 0, GetInstanceID());
}
template <class TransferFunction>
void TestTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// --- TestBehaviour ---

TestBehaviour::TestBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
{
}

TestBehaviour::~TestBehaviour()
{
    RecordEvent("Destructor", m_TestName, 0, 0);
}

void TestBehaviour::Update()
{
    // The value is the execution order, so the log shows directly whether behaviours ran in sorted
    // order.
    RecordEvent("Update", m_TestName, m_ExecutionOrder, GetInstanceID());
    // A copy: the hook may replace itself while it runs.
    if (std::function hook = onUpdate)
        hook(*this);
}

void TestBehaviour::FixedUpdate()
{
    RecordEvent("FixedUpdate", m_TestName, m_ExecutionOrder, GetInstanceID());
}

void TestBehaviour::LateUpdate()
{
    RecordEvent("LateUpdate", m_TestName, m_ExecutionOrder, GetInstanceID());
}

void TestBehaviour::AddToManager()
{
    // Counts calls, not list memberships: one call joins three managers but adds 1.
    ++m_AddCount;
    // The behaviour is in three lists at once, so it needs a separate node for each. A later
    // change to m_ExecutionOrder alone does not call the managers again, though update events log
    // the new value at once.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, m_ExecutionOrder);
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, m_ExecutionOrder);
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, m_ExecutionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++m_RemoveCount;
    // Nodes unlink themselves without being given the order, so m_ExecutionOrder may have changed
    // since they were added.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void TestBehaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RecordEvent("Deactivate", m_TestName, operation, GetInstanceID());
}

void TestBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RecordEvent("Awake", m_TestName, mode, GetInstanceID());
}

template <class TransferFunction>
void TestBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

TestScriptBehaviour::TestScriptBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
TestScriptBehaviour::~TestScriptBehaviour() = default;
template <class TransferFunction>
void TestScriptBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// --- TestFenceComponent ---

int TestFenceComponent::s_Destroyed = 0;
// Both counters run on across tests, as neither the fixture nor this class resets them. The number
// in time can rise only together with s_Destroyed, so equal increases mean that no job was late.
int TestFenceComponent::s_JobsFinishedInTime = 0;

namespace
{
void LookUpUnderTheObjectTableLock(void*)
{
    // The result is dropped; what matters is whether the lookup can return while the destructor is
    // still running.
    Object::InstanceIDToObject(-1, true);
}
} // namespace

TestFenceComponent::TestFenceComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

TestFenceComponent::~TestFenceComponent()
{
    ++s_Destroyed;
    JobFence fence;
    // The job gets no pointer to this component, so it can outlast the destructor without reaching
    // into a destroyed object.
    ScheduleJob(fence, &LookUpUnderTheObjectTableLock, nullptr);
    // A steady clock keeps the two-second limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The fence is polled rather than synced, because a sync has no time limit here and could
    // block for good.
    while (!IsFenceDone(fence) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // When the job is stuck behind a lock this thread holds, waiting for it would never end:
    // the fence is then left to complete once the lock is released.
    if (IsFenceDone(fence))
    {
        ++s_JobsFinishedInTime;
        SyncFence(fence);
    }
}

template <class TransferFunction>
void TestFenceComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void GameObjectTestBase::SetUp()
{
    GetComponentEvents().clear();
}

void GameObjectTestBase::TearDown()
{
    // Objects go in reverse order of creation. Instance IDs are kept instead of pointers, so an
    // object that is already gone is found as null and skipped rather than reached through a
    // dangling pointer.
    for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
    {
        Object* object = Object::IDToPointer(*it);
        if (object == nullptr)
            continue;
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
        {
            // A game object whose destruction is already under way must not be destroyed a second
            // time.
            if (!gameObject->IsDestroying())
                DestroyObjectHighLevel(gameObject);
        }
        else
            DestroyObjectHighLevel(object);
    }
    m_Created.clear();
    // Cleared last, because the destruction above logs events of its own.
    GetComponentEvents().clear();
}

GameObject& GameObjectTestBase::MakeGameObject(const char* name, bool active)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", nullptr);
    Track(gameObject);
    return *gameObject;
}

GameObject& GameObjectTestBase::MakeBareGameObject(const char* name)
{
    // The list of component names holds nothing but its ending null, so not even a Transform is
    // added.
    GameObject* gameObject = CreateGameObject(name, nullptr);
    Track(gameObject);
    return *gameObject;
}

void GameObjectTestBase::Parent(GameObject& child, GameObject& parent)
{
    // Both game objects need a transform, since the child's is dereferenced. A failed ASSERT_TRUE
    // leaves only this helper: the test is marked as failed, but its remaining lines still run.
    ASSERT_TRUE(child.QueryTransform()->SetParent(parent.QueryTransform()));
}

void GameObjectTestBase::Track(Object* object)
{
    if (object != nullptr)
        m_Created.push_back(object->GetInstanceID());
}

bool ObjectExists(int32_t instanceID)
{
    // ID 0 counts as no object and is never looked up, so the ID from a "Destructor" event gives
    // false.
    return instanceID != 0 && Object::IDToPointer(instanceID) != nullptr;
}

void SetTestName(Component* component, const char* name)
{
    // Derived classes match as well. Components of other classes are left as they are, which lets
    // Add call this for whatever type it created.
    if (TestComponent* test = DynamicObjectCast<TestComponent>(component))
        test->m_TestName = name;
    else if (TestBehaviour* behaviour = DynamicObjectCast<TestBehaviour>(component))
        behaviour->m_TestName = name;
}

// Each class needs a number of its own. The gap between 930112 and 930114 is not free:
// TestScriptBehaviour takes 930113 at the end of the list.
IMPLEMENT_OBJECT_CLASS(TestComponent, 930100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestComponent)
IMPLEMENT_OBJECT_CLASS(TestDerivedComponent, 930101, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestDerivedComponent)
IMPLEMENT_OBJECT_CLASS(TestMultiComponent, 930102, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestMultiComponent)
IMPLEMENT_OBJECT_CLASS(TestRequiresTransform, 930103, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestRequiresTransform)
IMPLEMENT_OBJECT_CLASS(TestRequiresRequirer, 930104, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestRequiresRequirer)
IMPLEMENT_OBJECT_CLASS(TestAbstractComponent, 930105, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(TestAbstractComponent)
IMPLEMENT_OBJECT_CLASS(TestConcreteA, 930106, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestConcreteA)
IMPLEMENT_OBJECT_CLASS(TestConcreteB, 930107, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestConcreteB)
IMPLEMENT_OBJECT_CLASS(TestRequiresAbstract, 930108, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestRequiresAbstract)
IMPLEMENT_OBJECT_CLASS(TestConflictA, 930109, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestConflictA)
IMPLEMENT_OBJECT_CLASS(TestConflictB, 930110, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestConflictB)
IMPLEMENT_OBJECT_CLASS(TestTransform, 930111, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestTransform)
IMPLEMENT_OBJECT_CLASS(TestBehaviour, 930112, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestBehaviour)
IMPLEMENT_OBJECT_CLASS(TestRequiresMulti, 930114, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestRequiresMulti)
IMPLEMENT_OBJECT_CLASS(TestFenceComponent, 930115, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(TestFenceComponent)
IMPLEMENT_OBJECT_CLASS_FULL(TestScriptBehaviour, 930113, kTypeNoFlags, "", nullptr, nullptr, nullptr,
                            kManagedObjectHostAttributes, 1)
IMPLEMENT_OBJECT_SERIALIZE(TestScriptBehaviour)

namespace
{
// These tables and s_TestRules are static because the rules are installed by address and must
// outlive the function that fills them.
ComponentRequirementPair s_TestRequirements[4];
ComponentRequirementPair s_TestConflicts[1];
const TypeRecord* s_TestAllowMultiple[4];
ComponentRuleDeclarations s_TestRules;

void OnTestMessage(Object* receiver, int messageID, MessageData& data)
{
    // The cast is unchecked and relies on this callback being registered for TestComponent only.
    TestComponent& component = *static_cast<TestComponent*>(receiver);
    const MessageIdentifier* message = GetMessageHandler().GetMessage(messageID);
    Object* argument = data.GetObject();
    // The value is the instance ID of the object sent along: 42 for an object with ID 42, or 0
    // when there is none.
    component.Record(message != nullptr ? message->name : "?", argument != nullptr ? argument->GetInstanceID() : 0);
    if (std::function hook = component.onMessage)
        hook(component);
}

// After the message registry is built: the test components receive the game-object and
// transform messages, and the test classes' component rules are declared.
void InitComponentTestClasses()
{
    MessageHandler& handler = GetMessageHandler();
    const MessageIdentifier* messages[] = {&kOnLayersChanged,          &kOnDidAddComponent,
                                           &kOnDidRemoveComponent,     &kOnBeforeTransformParentChanged,
                                           &kOnTransformParentChanged, &kOnTransformChildrenChanged};
    for (const MessageIdentifier* message : messages)
        handler.RegisterMessageCallback(TypeOf<TestComponent>(), *message, &OnTestMessage, message->parameterType);
    // Built after the loop so that the table takes in all six registrations.
    handler.BuildSupportTable();

    // In each pair the first type is the one that requires the second. Requirements can chain:
    // TestRequiresRequirer needs TestRequiresTransform, which in turn needs Transform.
    s_TestRequirements[0] = {TypeOf<TestRequiresTransform>(), TypeOf<Transform>()};
    s_TestRequirements[1] = {TypeOf<TestRequiresRequirer>(), TypeOf<TestRequiresTransform>()};
    s_TestRequirements[2] = {TypeOf<TestRequiresAbstract>(), TypeOf<TestAbstractComponent>()};
    s_TestRequirements[3] = {TypeOf<TestRequiresMulti>(), TypeOf<TestMultiComponent>()};
    s_TestConflicts[0] = {TypeOf<TestConflictA>(), TypeOf<TestConflictB>()};
    s_TestAllowMultiple[0] = TypeOf<TestMultiComponent>();
    s_TestAllowMultiple[1] = TypeOf<TestComponent>();
    s_TestAllowMultiple[2] = TypeOf<TestBehaviour>();
    s_TestAllowMultiple[3] = TypeOf<TestScriptBehaviour>();
    // The counts 4, 1 and 4 must match the array sizes above; a new rule means changing both.
    s_TestRules = ComponentRuleDeclarations{s_TestRequirements, 4, s_TestConflicts, 1, s_TestAllowMultiple, 4};
    SetAdditionalComponentRules(&s_TestRules);
}

void CleanupComponentTestClasses()
{
    SetAdditionalComponentRules(nullptr);
}

ObjectModelTestStep s_ComponentTestStep(12, &InitComponentTestClasses, &CleanupComponentTestClasses);
} // namespace

void RestoreComponentTestRules()
{
    // Installs the tables as they stand without refilling them, so InitComponentTestClasses must
    // have run before.
    SetAdditionalComponentRules(&s_TestRules);
}
