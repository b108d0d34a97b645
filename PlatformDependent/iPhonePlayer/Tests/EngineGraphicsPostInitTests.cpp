// The graphics half of the engine's initialisation runs each class's post-initialisation once.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
int s_PostInits = 0;
void CountPostInit()
{
    ++s_PostInits;
}
} // namespace

class GraphicsPostInitProbe : public Object
{
    DECLARE_OBJECT_CLASS(GraphicsPostInitProbe, Object)
public:
    GraphicsPostInitProbe(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

template <class TransferFunction>
void GraphicsPostInitProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GraphicsPostInitProbe, 938191, kTypeNoFlags, nullptr, &CountPostInit, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsPostInitProbe)

TEST(EngineGraphicsPostInit, ClassesAreSetUpOnceWhenTheGraphicsHalfRuns)
{
    // This fixture brings the engine up itself: the tests' shared object model goes first.
    StopObjectModelForTests();
    EngineInitializationOptions options;
    options.linkedClassModule = "Tests";
    // Counted from here: other tests of the process may have brought the graphics up before.
    const int before = s_PostInits;
    ASSERT_TRUE(InitializeEngineNoGraphics(options));
    EXPECT_EQ(s_PostInits, before) << "not before graphics";
    ASSERT_TRUE(InitializeEngineGraphics());
    ASSERT_TRUE(InitializeEngineGraphics());
    EXPECT_EQ(s_PostInits, before + 1) << "a second call does nothing";
    CleanupEngine();
}
