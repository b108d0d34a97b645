// Change callbacks: registrations that leave their list on their own, notifications that a
// callback changing the list does not disturb, and the owner's going that detaches everyone.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Modules/Animation/ChangeCallbackList.h"

namespace
{
// Join registers the party's own address as user data, so a party must stay where it is while it
// is registered.
struct Party
{
    Party(const char* name_, std::vector<std::string>* calls_) : name(name_), calls(calls_) {}
    std::string name;
    std::vector<std::string>* calls = nullptr;
    ChangeCallback registration;
    std::function<void(Party&)> onCall;
};

// The call is noted before onCall runs, so a party that removes itself is still on record for that
// event.
void Called(void* userData, int event)
{
    Party& party = *static_cast<Party*>(userData);
    party.calls->push_back(party.name + ":" + std::to_string(event));
    if (party.onCall)
        party.onCall(party);
}

void Join(Party& party, ChangeCallbackList& list)
{
    party.registration.Assign(ChangeCallback(&list, &party, &Called));
}
} // namespace

TEST(ChangeCallbackList, ACallbackRemovingItselfOrAnotherSkipsAndRepeatsNothing)
{
    ChangeCallbackList list;
    std::vector<std::string> calls;
    Party a("a", &calls), b("b", &calls), c("c", &calls), d("d", &calls);
    for (Party* party : {&a, &b, &c, &d})
        Join(*party, list);
    b.onCall = [](Party& self) { self.registration.Assign(ChangeCallback()); };
    c.onCall = [&](Party&) { d.registration.Assign(ChangeCallback()); };
    list.Notify(0);
    EXPECT_EQ((std::vector<std::string>{"a:0", "b:0", "c:0"}), calls) << "d left before its turn";
    EXPECT_EQ(2u, list.size());
    calls.clear();
    // The first round left a and c. When c runs again, d is already detached, and clearing its
    // empty registration changes nothing.
    list.Notify(5);
    EXPECT_EQ((std::vector<std::string>{"a:5", "c:5"}), calls);
}

TEST(ChangeCallbackList, AssigningTheSameListAndUserDataKeepsOneRegistration)
{
    ChangeCallbackList list;
    std::vector<std::string> calls;
    Party a("a", &calls);
    Join(a, list);
    Join(a, list);
    // Assigning a registration to itself must neither drop it nor enter it twice.
    a.registration.Assign(a.registration);
    EXPECT_EQ(1u, list.size());
    ChangeCallbackList other;
    Join(a, other);
    EXPECT_EQ(0u, list.size()) << "moved";
    EXPECT_EQ(1u, other.size());
}

TEST(ChangeCallbackList, TheOwnersGoingCallsEveryoneWithTwoAndDetachesThem)
{
    std::vector<std::string> calls;
    Party a("a", &calls), c("c", &calls);
    // Kept on the heap so that a's callback can destroy it in the middle of the notification.
    auto b = std::make_unique<Party>("b", &calls);
    {
        ChangeCallbackList list;
        Join(a, list);
        Join(*b, list);
        Join(c, list);
        // A callback that destroys a later registration only takes it off the list.
        a.onCall = [&](Party&) { b.reset(); };
        list.NotifyAndDetach();
        EXPECT_EQ(0u, list.size());
    }
    // The first party, a, runs first and destroys b, so b never notes a call. The loop must go on
    // to c all the same.
    EXPECT_EQ((std::vector<std::string>{"a:2", "c:2"}), calls);
    // Both outlive the list. Their registrations must hold no pointer to it, since their
    // destructors run after it is gone.
    for (Party* party : {&a, &c})
    {
        EXPECT_EQ(nullptr, party->registration.GetList());
        EXPECT_EQ(nullptr, party->registration.GetUserData());
        EXPECT_EQ(nullptr, party->registration.GetFunction());
    }
}
