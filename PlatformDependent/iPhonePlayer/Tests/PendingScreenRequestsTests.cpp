// The screen requests deferred to the shell's repaint: each raised one runs once, in order.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The steps that ran, in order. The step functions take no arguments, so they report through this
// list, which SetUp empties.
std::vector<std::string> s_Steps;
void ShowKeyboard()
{
    s_Steps.push_back("keyboard");
}
void HomeIndicator()
{
    s_Steps.push_back("home indicator");
}
void DeferredEdges()
{
    s_Steps.push_back("deferred edges");
    // A step may ask again; that request waits for the next repaint.
    if (s_Steps.size() < 3)
        RaisePendingScreenRequest(kPendingDeferredEdgesUpdate);
}

class PendingScreenRequestsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Steps.clear();
        // Empty steps go in before the requests are applied, so leftover requests are cleared
        // without calling a function and s_Steps stays empty.
        SetPendingScreenRequestSteps(PendingScreenRequestSteps());
        TevraApplyPendingScreenRequests(); // none left from elsewhere
        PendingScreenRequestSteps steps;
        steps.showKeyboard = &ShowKeyboard;
        steps.homeIndicatorUpdate = &HomeIndicator;
        steps.deferredEdgesUpdate = &DeferredEdges;
        SetPendingScreenRequestSteps(steps);
    }
    void TearDown() override { SetPendingScreenRequestSteps(PendingScreenRequestSteps()); }
};
} // namespace

TEST_F(PendingScreenRequestsTest, RaisedRequestsRunOnceInTheirOrder)
{
    TevraApplyPendingScreenRequests();
    EXPECT_TRUE(s_Steps.empty()) << "nothing raised, nothing runs";

    // Raised in the opposite order to the one expected, which shows that the kind of request
    // decides the order and not the time of raising.
    RaisePendingScreenRequest(kPendingDeferredEdgesUpdate);
    RaisePendingScreenRequest(kPendingShowKeyboard);
    RaisePendingScreenRequest(kPendingShowKeyboard);
    RaisePendingScreenRequest(kPendingScreenRequestReserved);
    TevraApplyPendingScreenRequests();
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"keyboard", "deferred edges"}))
        << "the keyboard first, each once however often raised";
    EXPECT_TRUE(IsPendingScreenRequestRaised(kPendingDeferredEdgesUpdate)) << "raised again by its own step";
    EXPECT_FALSE(IsPendingScreenRequestRaised(kPendingScreenRequestReserved)) << "cleared without a step";

    TevraApplyPendingScreenRequests();
    // Finds nothing to run, because the step did not raise its request again the second time.
    TevraApplyPendingScreenRequests();
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"keyboard", "deferred edges", "deferred edges"}));
}

TEST_F(PendingScreenRequestsTest, UnknownRequestsAreRefused)
{
    LogCapture log;
    // The count is the first value past the valid ones, so 0 to 3 are accepted and both
    // neighbours, -1 and 4, are refused with a log message.
    for (int request : {-1, int(kPendingScreenRequestCount)})
        RaisePendingScreenRequest(request);
    EXPECT_TRUE(log.Contains("No pending screen request -1"));
    EXPECT_TRUE(log.Contains("No pending screen request 4"));
    TevraApplyPendingScreenRequests();
    EXPECT_TRUE(s_Steps.empty());
}
