// The execution-order table: awake groups and orders by class, the order of an object (a script
// host's from its script, others' from their class), and sorting instance IDs by it.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ExecutionOrderTest : public BehaviourSceneTest
{
protected:
    void TearDown() override
    {
        // The engine's table is shared: put Transform back as this build registers it.
        GetExecutionOrderManager().SetClassOrders(TypeOf<Transform>(), m_TransformGroup, 0);
        BehaviourSceneTest::TearDown();
    }
    int m_TransformGroup = GetExecutionOrderManager().GetAwakeGroup(TypeOf<Transform>());
};
} // namespace

TEST_F(ExecutionOrderTest, ClassesKeepTheirAwakeGroupAndOrder)
{
    ExecutionOrderManager manager;
    manager.Initialize(0);
    const TypeRecord* gameObject = TypeOf<GameObject>();
    const TypeRecord* transform = TypeOf<Transform>();
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeGroup, manager.GetAwakeGroup(gameObject));

    manager.SetClassOrders(gameObject, 7, -20);
    EXPECT_EQ(7, manager.GetAwakeGroup(gameObject));
    // The table grew past the classes it was made for; classes in between stay unset.
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeGroup, manager.GetAwakeGroup(transform));

    TypeRecord unregistered = TEVRA_UNREGISTERED_TYPE_RECORD;
    manager.SetClassOrders(&unregistered, 3, 1);
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeGroup, manager.GetAwakeGroup(&unregistered));
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeGroup, manager.GetAwakeGroup(nullptr));

    LogCapture capture;
    manager.SetClassOrders(gameObject, 22, 5);
    EXPECT_TRUE(capture.Contains("Awake group 22 of class GameObject does not exist"));
    EXPECT_EQ(7, manager.GetAwakeGroup(gameObject));

    manager.Clear();
    EXPECT_EQ(ExecutionOrderManager::kNoAwakeGroup, manager.GetAwakeGroup(gameObject));
}

TEST_F(ExecutionOrderTest, ScriptsOrderTheirBehavioursAndClassesTheirOtherObjects)
{
    GameObject& go = MakeGameObject("Ordered");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder", -50));
    Transform* transform = go.QueryComponent<Transform>();
    ASSERT_NE(nullptr, transform);
    ExecutionOrderManager& orders = GetExecutionOrderManager();

    EXPECT_EQ(-50, orders.GetExecutionOrder(behaviour.GetInstanceID()));
    EXPECT_EQ(0, orders.GetExecutionOrder(go.GetInstanceID()));
    EXPECT_EQ(0, orders.GetExecutionOrder(transform->GetInstanceID()));

    orders.SetClassOrders(TypeOf<Transform>(), ExecutionOrderManager::kNoAwakeGroup, -100);
    std::vector<int32_t> ids = {go.GetInstanceID(), behaviour.GetInstanceID(), transform->GetInstanceID()};
    std::sort(ids.begin(), ids.end(), &ExecutionOrderManager::Compare);
    const std::vector<int32_t> expected = {transform->GetInstanceID(), behaviour.GetInstanceID(), go.GetInstanceID()};
    EXPECT_EQ(expected, ids);

    // A non-host object takes the given class's order; a script host keeps its script's.
    EXPECT_EQ(-100, orders.GetExecutionOrderForType(go.GetInstanceID(), TypeOf<Transform>()));
    EXPECT_EQ(-50, orders.GetExecutionOrderForType(behaviour.GetInstanceID(), TypeOf<Transform>()));
}

TEST_F(ExecutionOrderTest, AnIDThatDoesNotResolveHasOrderZero)
{
    GameObject& go = MakeGameObject("Gone");
    ScriptBehaviour& behaviour = AddScript(go, Script("Recorder", -50));
    const int32_t id = behaviour.GetInstanceID();
    DestroySingleObject(&behaviour);
    TakeLog();
    EXPECT_EQ(0, GetExecutionOrderManager().GetExecutionOrder(id));
    EXPECT_EQ(0, GetExecutionOrderManager().GetExecutionOrderForType(id, TypeOf<Transform>()));
    EXPECT_EQ(0, GetExecutionOrderManager().GetExecutionOrder(0));
}

TEST_F(ExecutionOrderTest, ABehaviourNotAwakeYetTakesItsScriptsOrder)
{
    // As read from a file and queued for its awake: the script is named, no cache is bound.
    ScriptBehaviour* behaviour = NewObjectUnregistered<ScriptBehaviour>();
    Object::AllocateInstanceIDAndRegister(behaviour);
    behaviour->GetManagedReference().SetScriptInstanceIDRaw(Script("Recorder", -50).GetInstanceID());
    ASSERT_EQ(nullptr, behaviour->GetManagedReference().GetCache());
    EXPECT_EQ(-50, GetExecutionOrderManager().GetExecutionOrder(behaviour->GetInstanceID()));
    behaviour->GetManagedReference().SetScriptInstanceIDRaw(0);
    EXPECT_EQ(0, GetExecutionOrderManager().GetExecutionOrder(behaviour->GetInstanceID()));
    DestroySingleObject(behaviour);
}
