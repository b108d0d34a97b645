/*
 * Brackets each test with two reads of the null device's violation count and turns a non-zero
 * second read into a test failure.
 */
#include "Runtime/Testing/GfxThreadCheckListener.h"
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
class GfxThreadCheckListener : public testing::EmptyTestEventListener
{
public:
    // The value is dropped: the call is made so that violations from before the test are not
    // charged to it.
    void OnTestStart(const testing::TestInfo&) override { NullGfxDevice::TakeThreadViolationCount(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        // The test is still the current one here, so the failure counts against it.
        const uint64_t violations = NullGfxDevice::TakeThreadViolationCount();
        if (violations != 0)
            ADD_FAILURE() << violations
                          << " graphics device call(s) came from a thread that did not own the device (see the "
                             "NullGfxDevice errors above)";
    }
};
} // namespace

void InstallGfxThreadCheckListener()
{
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // Ahead of the printer, so that a failure found at the end of a test is printed with it.
    testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    // The listener list takes ownership and deletes the listener.
    listeners.Append(new GfxThreadCheckListener());
    if (printer != nullptr)
        listeners.Append(printer);
}
