/*
 * Tests how identifier requests read, share and report their values. Most tests replace the fetch
 * function and the clock, so read counts and ages are exact and no real time passes. Those
 * replacements work through the file-level variables below, so a test that counts reads resets the
 * counter first.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "PlatformDependent/iPhonePlayer/AdvertisingIdentifierRequest.h"
#include "PlatformDependent/iPhonePlayer/DeviceIdentifiers.h"

namespace
{
// Each notification adds one entry to all three vectors, so the size of any of them is the number
// of notifications, and equal indexes belong together.
struct RecordingListener : AdvertisingIdentifierListener
{
    void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                 const core::string& errorText) override
    {
        identifiers.emplace_back(identifier.c_str(), identifier.size());
        tracking.push_back(trackingEnabled);
        errors.emplace_back(errorText.c_str(), errorText.size());
    }
    std::vector<std::string> identifiers;
    std::vector<bool> tracking;
    std::vector<std::string> errors;
};

int s_Fetches = 0;
double s_Now = 0.0;
AdvertisingIdentifierRequest* s_Nested = nullptr;
RecordingListener* s_NestedListener = nullptr;

bool CountingFetch(AdvertisingIdentifierRequest& request)
{
    ++s_Fetches;
    const std::string id = "id-" + std::to_string(s_Fetches);
    // Number and flag change with each read, so a test can tell which read a listener was given:
    // the first gives "id-1" with tracking on, the second "id-2" with tracking off.
    request.SetIdentifier(id.c_str(), s_Fetches % 2 == 1);
    return true;
}

// Fetches while another request on the same record is made, as a second thread would.
bool NestedFetch(AdvertisingIdentifierRequest& request)
{
    ++s_Fetches;
    // Set before the nested request, which is expected to be answered with these values while this
    // fetch is still running.
    request.SetIdentifier("nested", true);
    s_Nested->Request(s_NestedListener);
    return true;
}

bool FailingFetch(AdvertisingIdentifierRequest& request)
{
    // The error text is expected to reach the listener even though the fetch returns false.
    request.SetIdentifier("", false, "service unavailable");
    return false;
}

double FakeTime()
{
    return s_Now;
}
} // namespace

TEST(AdvertisingIdentifierRequest, EachRequestReadsAndNotifiesItsListenerOnce)
{
    s_Fetches = 0;
    s_Now = 1.0;
    AdvertisingIdentifierRequest request(&CountingFetch, &FakeTime);
    RecordingListener first;
    RecordingListener second;
    EXPECT_TRUE(request.Request(&first));
    EXPECT_TRUE(request.Request(&second));
    EXPECT_EQ(2, s_Fetches);
    ASSERT_EQ(1u, first.identifiers.size());
    ASSERT_EQ(1u, second.identifiers.size());
    EXPECT_EQ("id-1", first.identifiers[0]);
    EXPECT_TRUE(first.tracking[0]);
    EXPECT_EQ("id-2", second.identifiers[0]);
    EXPECT_FALSE(second.tracking[0]);
    EXPECT_EQ(AdvertisingIdentifierRequest::kStateAvailable, request.GetState());
    EXPECT_TRUE(request.Request(nullptr)); // no listener: still reads
    EXPECT_EQ(3, s_Fetches);
}

TEST(AdvertisingIdentifierRequest, RequestWhilePendingUsesTheHeldValues)
{
    s_Fetches = 0;
    s_Now = 5.0;
    AdvertisingIdentifierRequest request(&NestedFetch, &FakeTime);
    RecordingListener outer;
    RecordingListener inner;
    // Both pointers must be in place before the outer request, because NestedFetch uses them in
    // the middle of it.
    s_Nested = &request;
    s_NestedListener = &inner;
    EXPECT_TRUE(request.Request(&outer));
    EXPECT_EQ(1, s_Fetches); // the nested request did not read again
    ASSERT_EQ(1u, inner.identifiers.size());
    EXPECT_EQ("nested", inner.identifiers[0]);
    ASSERT_EQ(1u, outer.identifiers.size());
    EXPECT_EQ("nested", outer.identifiers[0]);
}

TEST(AdvertisingIdentifierRequest, PendingRequestOlderThanTwoMinutesIsReadAgain)
{
    s_Fetches = 0;
    // The lambda needs no captures, since the counter and the clock are file-level variables.
    AdvertisingIdentifierRequest request(
        [](AdvertisingIdentifierRequest& r)
        {
            ++s_Fetches;
            if (s_Fetches == 1)
            {
                // Moves the clock from 0 to 121 seconds, just past the 120-second limit. The
                // nested request therefore reads again; that second read sees a count of 2 and
                // skips this branch, which ends the recursion.
                s_Now += 121.0; // the first read hangs for more than two minutes
                r.Request(nullptr);
            }
            r.SetIdentifier("x", false);
            return true;
        },
        &FakeTime);
    s_Now = 0.0;
    RecordingListener listener;
    EXPECT_TRUE(request.Request(&listener));
    EXPECT_EQ(2, s_Fetches);
    // Two reads but one notification, because the nested request passed no listener.
    EXPECT_EQ(1u, listener.identifiers.size());
}

TEST(AdvertisingIdentifierRequest, UnavailableServiceReportsFalse)
{
    AdvertisingIdentifierRequest request(&FailingFetch, &FakeTime);
    RecordingListener listener;
    EXPECT_FALSE(request.Request(&listener));
    ASSERT_EQ(1u, listener.errors.size());
    EXPECT_EQ("service unavailable", listener.errors[0]);
    EXPECT_EQ(AdvertisingIdentifierRequest::kStateUnavailable, request.GetState());
}

TEST(AdvertisingIdentifierRequest, ConcurrentRequestsNotifyEveryListenerOnce)
{
    // Uses the platform's fetch function because the counting ones change a plain int, which
    // several threads must not do at once. FakeTime only reads its variable, and nothing writes it
    // during this test.
    AdvertisingIdentifierRequest request(&FetchAdvertisingIdentifier, &FakeTime);
    RecordingListener listeners[8];
    std::vector<std::thread> threads;
    for (RecordingListener& listener : listeners)
        threads.emplace_back(
            [&request, &listener]
            {
                // Requests without a listener create contention: eight threads make 51 requests
                // each, 408 in all, of which eight carry a listener.
                for (int i = 0; i < 50; ++i)
                    request.Request(nullptr);
                request.Request(&listener);
            });
    // All threads are joined before the listeners are checked, so the vectors are not read while a
    // request may still be adding to them.
    for (std::thread& thread : threads)
        thread.join();
    for (const RecordingListener& listener : listeners)
        EXPECT_EQ(1u, listener.identifiers.size());
}

TEST(AdvertisingIdentifierRequest, PlatformAnswerOnThisPlatform)
{
    AdvertisingIdentifierRequest& request = GetAdvertisingIdentifierRequest();
    // Repeated calls must give the same object, since its state is shared by all callers.
    EXPECT_EQ(&request, &GetAdvertisingIdentifierRequest());
    RecordingListener listener;
    // The read counts as successful here although the identifier is empty and tracking is off.
    EXPECT_TRUE(request.Request(&listener));
    ASSERT_EQ(1u, listener.identifiers.size());
    EXPECT_EQ("", listener.identifiers[0]);
    EXPECT_FALSE(listener.tracking[0]);
}
