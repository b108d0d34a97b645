/*
 * Registers the environment from a namespace-scope initializer, so no test has to start the object
 * model itself; the accessor at the end only forwards to the global persistent manager.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include <gtest/gtest.h>
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
class ObjectModelTestEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { StopObjectModelForTests(); }
};

// gtest owns and deletes the environment.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
} // namespace

PersistentManager& GetTestPersistentManager()
{
    return GetPersistentManager();
}
