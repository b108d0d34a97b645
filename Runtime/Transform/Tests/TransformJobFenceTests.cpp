// Jobs that read and write a hierarchy's arrays while its fence is set, and main-thread
// transform operations that must wait for them first.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Tests/TransformTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformTestHelpers;

namespace
{
class TransformJobFenceTest : public GameObjectTestBase
{
};

// Reads every slot of the tree along the chain, many times over so that the main thread
// reaches its next operation while the job still runs, and adds the x of the positions.
struct SumJob
{
    TransformHierarchy* hierarchy;
    double sum;
    static void Run(void* data)
    {
        SumJob& job = *static_cast<SumJob*>(data);
        double sum = 0.0;
        for (int round = 0; round < 2000; ++round)
        {
            sum = 0.0;
            const TransformHierarchy& h = *job.hierarchy;
            int32_t slot = 0;
            for (int32_t n = h.deepCount[0]; n > 0; --n, slot = h.nextIndices[slot])
                sum += h.localTransforms[slot].position[0];
        }
        job.sum = sum;
    }
};

// Writes the x of every slot's position.
struct WriteJob
{
    TransformHierarchy* hierarchy;
    float value;
    static void Run(void* data)
    {
        WriteJob& job = *static_cast<WriteJob*>(data);
        TransformHierarchy& h = *job.hierarchy;
        int32_t slot = 0;
        for (int32_t n = h.deepCount[0]; n > 0; --n, slot = h.nextIndices[slot])
            h.localTransforms[slot].position[0] = job.value;
    }
};

template <class Job>
void ScheduleOn(Transform& transform, Job& job)
{
    // Completes whatever ran before, then hands the hierarchy to the job.
    TransformHierarchy* hierarchy = transform.GetTransformAccess().hierarchy;
    job.hierarchy = hierarchy;
    JobFence fence;
    ScheduleJob(fence, &Job::Run, &job);
    hierarchy->fence = fence;
}
} // namespace

TEST_F(TransformJobFenceTest, OperationsWaitForJobsOnTheirHierarchy)
{
    GameObject& root = MakeGameObject("Root");
    std::vector<GameObject*> children;
    for (int i = 0; i < 16; ++i)
    {
        GameObject& child = MakeGameObject("Child");
        Parent(child, root);
        children.push_back(&child);
    }
    GameObject& other = MakeGameObject("Other");
    GameObject& otherChild = MakeGameObject("OtherChild");
    Parent(otherChild, other);
    Transform& rootTransform = *root.QueryTransform();

    for (int iteration = 0; iteration < 20; ++iteration)
    {
        // Known values, then a reader; the setter must not touch the slot before the reader ends.
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->QueryTransform()->SetLocalPosition(Vector3f(static_cast<float>(i + iteration), 0.0f, 0.0f));
        rootTransform.SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
        double expected = 0.5;
        for (size_t i = 0; i < children.size(); ++i)
            expected += static_cast<double>(i + iteration);
        SumJob reader;
        ScheduleOn(rootTransform, reader);
        children[3]->QueryTransform()->SetLocalPosition(Vector3f(-100.0f, 0.0f, 0.0f));
        EXPECT_EQ(reader.sum, expected);
        EXPECT_FALSE(rootTransform.GetTransformHierarchy()->fence.HasGroup());

        // A writer; the reads after it see what it wrote.
        WriteJob writer;
        writer.value = static_cast<float>(iteration);
        ScheduleOn(rootTransform, writer);
        EXPECT_EQ(children[5]->QueryTransform()->GetLocalPosition().x, static_cast<float>(iteration));
        ScheduleOn(rootTransform, writer);
        EXPECT_EQ(children[7]->QueryTransform()->GetPosition().x, 2.0f * static_cast<float>(iteration));

        // Re-parenting into the busy tree (which may reallocate it) and out of it again.
        SumJob busy;
        ScheduleOn(rootTransform, busy);
        ASSERT_TRUE(otherChild.QueryTransform()->SetParent(&rootTransform));
        SumJob busyAgain;
        ScheduleOn(rootTransform, busyAgain);
        ASSERT_TRUE(otherChild.QueryTransform()->SetParent(other.QueryTransform()));
        ExpectHierarchyMatchesTree(rootTransform);

        // Destroying a root whose tree a job reads.
        GameObject& doomed = MakeGameObject("Doomed");
        GameObject& doomedChild = MakeGameObject("DoomedChild");
        Parent(doomedChild, doomed);
        SumJob doomedReader;
        ScheduleOn(*doomed.QueryTransform(), doomedReader);
        DestroyObjectHighLevel(&doomed);
        EXPECT_EQ(doomedReader.sum, 0.0);
    }
    ExpectHierarchyMatchesTree(*other.QueryTransform());
}
