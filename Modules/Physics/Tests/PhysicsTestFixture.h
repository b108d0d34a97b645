#pragma once
// The physics module started with the engine's object model for each test and shut down after
// it, so that the kit's own tests (which bring up a kit of their own) can run in the same
// process; a physics manager sits in its context slot.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

// Records every log entry (text, mode, file, line, object) while alive.
class LogEntryRecorder
{
public:
    struct Entry
    {
        std::string message;
        int32_t mode;
        std::string file;
        int32_t line;
        int32_t instanceID;
    };
    LogEntryRecorder()
    {
        s_Current = this;
        GlobalCallbacks::Get().logMessage.Register(&Record);
    }
    ~LogEntryRecorder()
    {
        GlobalCallbacks::Get().logMessage.Unregister(&Record);
        s_Current = nullptr;
    }
    std::vector<Entry> entries;

private:
    static void Record(const LogEntryData& entry, LogType, bool)
    {
        if (s_Current != nullptr)
            s_Current->entries.push_back({entry.message, entry.mode, entry.file, entry.line, entry.instanceID});
    }
    static inline LogEntryRecorder* s_Current = nullptr;
};

class PhysicsModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        RegisterModule_Physics();
        InitializePhysicsModule();
        ASSERT_TRUE(IsPhysicsModuleReady());
    }
    void TearDown() override
    {
        m_Manager.Remove();
        CleanupPhysicsModule();
    }
    PhysicsManager& InstallManager() { return m_Manager.Install(); }

    TestManagerSlot<PhysicsManager> m_Manager{ManagerContext::kPhysicsManager};
};
