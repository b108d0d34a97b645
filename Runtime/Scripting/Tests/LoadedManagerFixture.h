#pragma once
// A scripting manager woken on the test images (ManagerTestImages.h), in context slot 5 for the
// length of a test, on the object model of the test executable.
#include <gtest/gtest.h>
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class LoadedManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = MakeManager();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }

    // A manager holding the given assembly table (the test images by default), woken as the
    // loader wakes it.
    static ManagedCodeManager* MakeManager()
    {
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        managertests::GetTestAssemblies(names, types);
        return MakeManager(names, types);
    }
    static ManagedCodeManager* MakeManager(const dynamic_array<core::string>& names,
                                           const dynamic_array<int32_t>& types)
    {
        ManagedCodeManager* manager = CreateObjectFromCode<ManagedCodeManager>();
        manager->SetAssemblies(names, types);
        manager->AwakeFromLoad(kAwakeFromLoadFromFile);
        return manager;
    }

    ManagedCodeManager* m_Manager = nullptr;
};
