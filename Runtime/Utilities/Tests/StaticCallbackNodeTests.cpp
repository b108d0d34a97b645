/*
 * Covers lists of start-up and shutdown callbacks. A start-up walk runs the nodes that are not yet
 * initialised by ascending order value and marks them; a shutdown walk runs the cleanups in
 * reverse and clears the marks. Nodes are linked into the list directly and belong to the caller,
 * so most tests build a private list with local nodes and unregister them before leaving. The
 * callbacks write to a log, which is compared with the expected sequence. One node at namespace
 * scope checks the global list.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/StaticCallbackNode.h"
#include <string>
#include <vector>

namespace
{
// Records "init:<name>" / "cleanup:<name>" for every callback, in call order.
struct CallLog
{
    std::vector<std::string> calls;
};

// Passed as user data to both callbacks. The list holds only a pointer to it, so it must live as
// long as a walk may reach its node.
struct NamedNode
{
    CallLog* log;
    const char* name;
};

void RecordInit(void* userData)
{
    NamedNode* node = static_cast<NamedNode*>(userData);
    node->log->calls.push_back(std::string("init:") + node->name);
}

void RecordCleanup(void* userData)
{
    NamedNode* node = static_cast<NamedNode*>(userData);
    node->log->calls.push_back(std::string("cleanup:") + node->name);
}

// Proves that the test runtime ran the global start-up walk before any test.
int s_GlobalInitCount = 0;
void CountGlobalInit(void*)
{
    ++s_GlobalInitCount;
}
// Its construction is what registers it; no test does so by hand.
StaticCallbackNode s_GlobalNode(CountGlobalInit, nullptr, 0);
} // namespace

TEST(StaticCallbackNode, GlobalStartupWalkRanBeforeTests)
{
    EXPECT_EQ(1, s_GlobalInitCount);
    EXPECT_TRUE(s_GlobalNode.initialised);
    RunStartupCallbacks(); // a second walk does not run a node twice
    EXPECT_EQ(1, s_GlobalInitCount);
}

TEST(StaticCallbackNode, StartupAscendingTiesByAddressShutdownInExactReverse)
{
    CallLog log;
    StaticCallbackNode nodes[4];
    NamedNode names[4] = {{&log, "a"}, {&log, "b"}, {&log, "c"}, {&log, "d"}};
    // Gives b (-1), then c and d (both 0), then a (1). The tie goes to c because nodes[2] lies at
    // a lower address than nodes[3].
    const int orders[4] = {1, -1, 0, 0};
    StaticCallbackList list;
    // Registered so that the list order (newest first) differs from the address order of the
    // two nodes of order 0.
    for (int i : {2, 3, 0, 1})
        list.Register(&nodes[i], RecordInit, RecordCleanup, orders[i], &names[i]);

    list.RunStartup();
    // Ties are reversed as well: d is cleaned up before c, so a node goes before those that were
    // started ahead of it.
    list.RunShutdown();
    const std::vector<std::string> expected = {"init:b",    "init:c",    "init:d",    "init:a",
                                               "cleanup:a", "cleanup:d", "cleanup:c", "cleanup:b"};
    EXPECT_EQ(expected, log.calls);
    // The list was declared last and is destroyed first, so the nodes are unlinked while it still
    // exists.
    for (StaticCallbackNode& node : nodes)
        list.Unregister(&node);
}

TEST(StaticCallbackNode, NodeWithoutInitStillGetsItsCleanup)
{
    CallLog log;
    NamedNode name{&log, "x"};
    StaticCallbackNode node;
    StaticCallbackList list;
    list.Register(&node, nullptr, RecordCleanup, 0, &name);

    list.RunShutdown(); // before start-up: not initialised, so no cleanup
    EXPECT_TRUE(log.calls.empty());
    list.RunStartup();
    // The mark is set although there was no init callback to run, and it is what lets the cleanup
    // run below.
    EXPECT_TRUE(node.initialised);
    list.RunShutdown();
    EXPECT_EQ(std::vector<std::string>{"cleanup:x"}, log.calls);
    EXPECT_FALSE(node.initialised);
    list.RunShutdown(); // cleanup runs once per start-up
    EXPECT_EQ(1u, log.calls.size());
    list.Unregister(&node);
}

TEST(StaticCallbackNode, LateNodeRunsAtNextWalkAndEarlierNodesDoNotRunAgain)
{
    CallLog log;
    NamedNode first{&log, "first"}, late{&log, "late"};
    StaticCallbackNode firstNode, lateNode;
    StaticCallbackList list;
    list.Register(&firstNode, RecordInit, nullptr, 5, &first);
    list.RunStartup();
    // Order -5 sorts before 5, yet this node logs second: the order value ranks nodes within one
    // walk and does not bring back a walk that is over.
    list.Register(&lateNode, RecordInit, nullptr, -5, &late);
    list.RunStartup();
    EXPECT_EQ((std::vector<std::string>{"init:first", "init:late"}), log.calls);
    list.Unregister(&firstNode);
    list.Unregister(&lateNode);
}

TEST(StaticCallbackNode, UnregisterKeepsTheRestOfTheListWhole)
{
    // Unlink the head, a middle node and the tail in turn; the others still run.
    for (int removed = 0; removed < 3; ++removed)
    {
        CallLog log;
        NamedNode names[3] = {{&log, "0"}, {&log, "1"}, {&log, "2"}};
        StaticCallbackNode nodes[3];
        StaticCallbackList list;
        // The order value equals the index, so the expected log is simply the indices left,
        // ascending.
        for (int i = 0; i < 3; ++i)
            list.Register(&nodes[i], RecordInit, nullptr, i, &names[i]);
        // With the newest node at the head, the passes unlink the tail (0), the middle node (1)
        // and the head (2).
        list.Unregister(&nodes[removed]);
        EXPECT_FALSE(nodes[removed].IsRegistered());
        list.Unregister(&nodes[removed]); // unlinking twice is harmless
        list.RunStartup();
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i)
            if (i != removed)
                expected.push_back(std::string("init:") + names[i].name);
        EXPECT_EQ(expected, log.calls) << "removed node " << removed;
        // This includes the node already removed, which is allowed; afterwards the head must be
        // null.
        for (StaticCallbackNode& node : nodes)
            list.Unregister(&node);
        EXPECT_EQ(nullptr, list.GetHead());
    }
}

TEST(StaticCallbackNode, RegisteringALinkedNodeAgainDoesNotDuplicateIt)
{
    CallLog log;
    NamedNode name{&log, "n"};
    StaticCallbackNode node;
    StaticCallbackList list;
    list.Register(&node, RecordInit, nullptr, 0, &name);
    // The second call keeps the single link and takes over the new order, 3. Linking the node
    // again would make it its own neighbour, which the null next pointer rules out.
    list.Register(&node, RecordInit, nullptr, 3, &name);
    EXPECT_EQ(&node, list.GetHead());
    EXPECT_EQ(nullptr, node.next);
    list.RunStartup();
    EXPECT_EQ(1u, log.calls.size());
    EXPECT_EQ(3, node.order);
    list.Unregister(&node);
}

TEST(StaticCallbackNode, DestroyedNodeLeavesItsList)
{
    CallLog log;
    NamedNode name{&log, "kept"};
    StaticCallbackList list;
    StaticCallbackNode kept;
    list.Register(&kept, RecordInit, nullptr, 0, &name);
    {
        // Registered last, so it is the head when it is destroyed at the closing brace. Its
        // destructor must move the head back to the kept node and clear that node's previous
        // pointer, or the next walk would follow a dead address.
        StaticCallbackNode temporary;
        list.Register(&temporary, RecordInit, nullptr, 0, &name);
    }
    EXPECT_EQ(&kept, list.GetHead());
    EXPECT_EQ(nullptr, kept.previous);
    list.RunStartup();
    EXPECT_EQ(1u, log.calls.size());
    list.Unregister(&kept);
}
