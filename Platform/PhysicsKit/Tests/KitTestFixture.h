#pragma once
// A kit brought up over test adapters: an allocator that counts outstanding blocks, an error
// callback that records reports, and dispatchers that run tasks inline or on a thread of their
// own.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxTask.h"

class CountingAllocator : public physx::PxAllocatorCallback
{
public:
    void* allocate(unsigned long size, const char*, const char*, int) override
    {
        ++outstanding;
        return std::aligned_alloc(16, (size + 15) & ~15ul);
    }
    void deallocate(void* pointer) override
    {
        --outstanding;
        std::free(pointer);
    }
    std::atomic<int> outstanding{0};
};

class RecordingErrors : public physx::PxErrorCallback
{
public:
    struct Report
    {
        physx::PxErrorCode::Enum code;
        std::string message;
    };
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char*, int) override
    {
        reports.push_back({code, message});
    }
    std::vector<Report> reports;
};

// Runs every task at once on the submitting thread.
class InlineDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override
    {
        ++submitted;
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 1; }
    int submitted = 0;
};

// Runs every task on a new thread; the threads are joined by Join (or the destructor).
class ThreadDispatcher : public physx::PxCpuDispatcher
{
public:
    ~ThreadDispatcher() override { Join(); }
    void submitTask(physx::PxBaseTask& task) override
    {
        threads.emplace_back(
            [&task]
            {
                task.run();
                task.release();
            });
    }
    uint32_t getWorkerCount() const override { return 2; }
    void Join()
    {
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
    }
    std::vector<std::thread> threads;
};

// A completion that only records that it ran.
class FlagTask : public physx::PxLightCpuTask
{
public:
    void run() override { ran.store(true); }
    const char* getName() const override { return "flag"; }
    std::atomic<bool> ran{false};
};

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = physx::PxCreateFoundation(physx::PX_FOUNDATION_VERSION, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics =
            physx::PxCreatePhysics(physx::PX_PHYSICS_VERSION, *foundation, physx::PxTolerancesScale(), false, nullptr);
        ASSERT_NE(nullptr, physics);
    }

    void TearDown() override
    {
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
        EXPECT_EQ(0, allocator.outstanding.load()) << "kit memory left behind";
    }

    physx::PxScene* MakeScene(physx::PxCpuDispatcher& dispatcher, physx::PxSimulationFilterShader shader)
    {
        physx::PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = physx::PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = shader;
        desc.cpuDispatcher = &dispatcher;
        return physics->createScene(desc);
    }

    CountingAllocator allocator;
    RecordingErrors errors;
    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
};
