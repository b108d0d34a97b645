/*
 * Tests the queue that carries messages to scripts, with the script side replaced by fakes. A test
 * queues entries with Enqueue and drains them with SendMessage, which looks up the object by path,
 * converts the argument through the hooks and passes the result to FakeScripting::Send. Send
 * records a Delivery, and the tests check those records and the captured log. The hooks are plain
 * functions, so they reach the fixture's data through FakeScripting::Current(), which must be set
 * before a drain. The fixture installs the hooks in SetUp and puts the earlier ones back in
 * TearDown.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/GameCode/SendMessageQueue.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Script values of these tests: what the hooks were asked to make.
struct FakeValue
{
    // Names the hook that made the value ("int", "float", "string" or "array") and so tells which
    // of the fields below is filled in.
    std::string kind;
    int32_t integer = 0;
    float single = 0.0f;
    std::string text;
    // For arrays; a null entry is an element that was none or was cut off by the depth limit.
    std::vector<FakeValue*> elements;
};

// One successful Send. The pointers are not owned: the object belongs to the scene and the value
// to FakeScripting::values.
struct Delivery
{
    GameObject* gameObject;
    std::string method;
    FakeValue* value;
};

struct FakeScripting
{
    // A deque keeps the addresses of earlier values when it grows. Those addresses are handed out
    // as script pointers and stored in arrays and deliveries.
    std::deque<FakeValue> values;
    std::vector<Delivery> deliveries;
    std::vector<std::string> receivers; // methods some script has
    // Runs inside Send, after the delivery is recorded, so a test can act in the middle of a
    // drain.
    std::function<void()> duringDelivery;

    // Returns a reference to the pointer, so the fixture assigns through it. The hooks dereference
    // it unchecked and need it set while they are installed.
    static FakeScripting*& Current()
    {
        static FakeScripting* current = nullptr;
        return current;
    }
    static FakeValue* Make(const char* kind)
    {
        FakeValue& value = Current()->values.emplace_back();
        value.kind = kind;
        return &value;
    }
    // The result is no real script object. It merely carries the address until Value casts it
    // back, so nothing may read it as an osk::Object.
    static ScriptingObjectPtr Ptr(FakeValue* value) { return reinterpret_cast<osk::Object*>(value); }
    static FakeValue* Value(ScriptingObjectPtr value) { return reinterpret_cast<FakeValue*>(value.Get()); }

    // The object is not looked at: each object has the same receivers here. False means that no
    // receiver has this name, which the drain reports in the log.
    static bool Send(GameObject* gameObject, const char* method, ScriptingObjectPtr value)
    {
        FakeScripting& self = *Current();
        for (const std::string& receiver : self.receivers)
        {
            if (receiver == method)
            {
                // Recorded before duringDelivery runs, so the callback already counts this
                // delivery: during the first one the size is 1.
                self.deliveries.push_back({gameObject, method, Value(value)});
                if (self.duringDelivery)
                    self.duringDelivery();
                return true;
            }
        }
        return false;
    }
    static ScriptingObjectPtr Integer(int32_t v)
    {
        FakeValue* value = Make("int");
        value->integer = v;
        return Ptr(value);
    }
    static ScriptingObjectPtr Single(float v)
    {
        FakeValue* value = Make("float");
        value->single = v;
        return Ptr(value);
    }
    static ScriptingObjectPtr String(const char* bytes, size_t length)
    {
        FakeValue* value = Make("string");
        // Copies by length, so zero bytes inside the text are kept.
        value->text.assign(bytes, length);
        return Ptr(value);
    }
    static ScriptingObjectPtr Array(size_t count)
    {
        FakeValue* value = Make("array");
        // Slots start as null, so an element that is never set and one set to null look the same
        // to the tests.
        value->elements.resize(count, nullptr);
        return Ptr(value);
    }
    static void SetElement(ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element)
    {
        // at() throws on an index outside the array, so a wrong index ends the test instead of
        // writing past the elements.
        Value(array)->elements.at(index) = Value(element);
    }
};

// The scene of these tests: a root "Menu" with a child "Score", found by their paths.
class SendMessageQueueTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        // Read before the fakes are installed, as these are the hooks TearDown has to put back.
        m_SavedHooks = GetSendMessageHooks();
        FakeScripting::Current() = &m_Scripting;
        SetSendMessageHooks(SendMessageHooks{&FakeScripting::Send, &FakeScripting::Integer, &FakeScripting::Single,
                                             &FakeScripting::String, &FakeScripting::Array,
                                             &FakeScripting::SetElement});
        m_Target = &MakeGameObject("Menu");
        m_Other = &MakeGameObject("Score");
        Parent(*m_Other, *m_Target);
        m_Scripting.receivers = {"Ping", "SetScore"};
    }
    void TearDown() override
    {
        // The hooks go first: a fake called after Current() is null would dereference it.
        SetSendMessageHooks(m_SavedHooks);
        FakeScripting::Current() = nullptr;
        GameObjectTestBase::TearDown();
    }

    // An array chain `depth` levels deep (the outer array is level 1) ending in an integer.
    SendMessageArgument Nested(int depth)
    {
        // Sized in one step, since the arrays point into this vector and growing it later would
        // leave them dangling. For depth 3, slot 2 holds the integer 99, slot 1 an array of slot 2
        // and slot 0 an array of slot 1. The depth must be at least 1, and the result is good
        // until the next call of Nested.
        m_Chain.assign(static_cast<size_t>(depth), SendMessageArgument::None());
        m_Chain[static_cast<size_t>(depth - 1)] = SendMessageArgument::Integer(99);
        for (int level = depth - 1; level >= 1; --level)
            m_Chain[static_cast<size_t>(level - 1)] =
                SendMessageArgument::Array(&m_Chain[static_cast<size_t>(level)], 1);
        return m_Chain[0];
    }

    SendMessageHooks m_SavedHooks;
    FakeScripting m_Scripting;
    // A queue of the test's own, so entries don't mix with those of the shared queue that
    // GetSendMessageQueue returns.
    SendMessageQueue m_Queue;
    GameObject* m_Target = nullptr;
    GameObject* m_Other = nullptr;
    // Storage behind the arrays that Nested returns; it has to stay unchanged until Enqueue has
    // copied them.
    std::vector<SendMessageArgument> m_Chain;
};
} // namespace

TEST_F(SendMessageQueueTest, AnEmptyQueueProducesNoOutput)
{
    LogCapture capture;
    SendMessage(m_Queue);
    SendMessage(GetSendMessageQueue());
    EXPECT_EQ("", capture.Text());
    EXPECT_TRUE(m_Scripting.deliveries.empty());
    EXPECT_EQ(0u, GetSendMessageQueue().GetCount());
}

TEST_F(SendMessageQueueTest, EntriesAreDeliveredInOrderWithTheirConvertedArguments)
{
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(-5));
    m_Queue.Enqueue("Menu/Score", "SetScore", SendMessageArgument::Float(2.5f));
    // A zero in the middle and no terminator at the end: code that looked for a terminator would
    // stop at "hi" or read past the array.
    const char text[] = {'h', 'i', 0, 'x'};
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::String(text, 4));
    SendMessageArgument elements[] = {SendMessageArgument::Integer(1), SendMessageArgument::None(),
                                      SendMessageArgument::String("ab", 2)};
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Array(elements, 3));
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::None());
    EXPECT_EQ(5u, m_Queue.GetCount());

    LogCapture capture;
    SendMessage(m_Queue);
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(0u, m_Queue.GetCount());
    const std::vector<Delivery>& d = m_Scripting.deliveries;
    // An assertion and not an expectation, because the lines below index the deliveries and would
    // read past the end if one were missing.
    ASSERT_EQ(5u, d.size());
    EXPECT_EQ(m_Target, d[0].gameObject);
    EXPECT_EQ("Ping", d[0].method);
    ASSERT_NE(nullptr, d[0].value);
    EXPECT_EQ("int", d[0].value->kind);
    EXPECT_EQ(-5, d[0].value->integer);
    EXPECT_EQ(m_Other, d[1].gameObject);
    EXPECT_EQ("SetScore", d[1].method);
    EXPECT_EQ("float", d[1].value->kind);
    EXPECT_EQ(2.5f, d[1].value->single);
    EXPECT_EQ("string", d[2].value->kind);
    EXPECT_EQ(std::string(text, 4), d[2].value->text) << "the length counts, not a terminator";
    ASSERT_EQ("array", d[3].value->kind);
    ASSERT_EQ(3u, d[3].value->elements.size());
    EXPECT_EQ(1, d[3].value->elements[0]->integer);
    // A none argument becomes null without any hook making a value, both as an array element and
    // as the whole argument of the last entry.
    EXPECT_EQ(nullptr, d[3].value->elements[1]);
    EXPECT_EQ("ab", d[3].value->elements[2]->text);
    EXPECT_EQ(nullptr, d[4].value);
}

TEST_F(SendMessageQueueTest, TheQueueOwnsCopiesOfWhatWasQueued)
{
    std::string path = "/Menu";
    std::string method = "Ping";
    char text[] = "abc";
    SendMessageArgument element = SendMessageArgument::String(text, 3);
    m_Queue.Enqueue(path.c_str(), method.c_str(), SendMessageArgument::Array(&element, 1));
    // Each source is changed between queueing and draining. An entry that still pointed at them
    // would look for "/Gone", or call "Gone", which has no receiver, or carry "Xbc" or the integer
    // 0.
    path = "/Gone";
    method = "Gone";
    text[0] = 'X';
    element = SendMessageArgument::Integer(0);
    SendMessage(m_Queue);
    ASSERT_EQ(1u, m_Scripting.deliveries.size());
    EXPECT_EQ(m_Target, m_Scripting.deliveries[0].gameObject);
    EXPECT_EQ("abc", m_Scripting.deliveries[0].value->elements.at(0)->text);
}

TEST_F(SendMessageQueueTest, MissingObjectsAndReceiversAreReportedAndSkipped)
{
    m_Queue.Enqueue("/Missing", "Ping", SendMessageArgument::Integer(1));
    m_Queue.Enqueue("/Menu", "Nope", SendMessageArgument::Integer(2));
    // Null path and method are taken as empty strings, hence the two spaces in the third expected
    // message.
    m_Queue.Enqueue(nullptr, nullptr, SendMessageArgument::None());
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(3));
    LogCapture capture;
    SendMessage(m_Queue);
    EXPECT_EQ("SendMessage: object /Missing not found!\n"
              "SendMessage: object /Menu does not have receiver for function Nope!\n"
              "SendMessage: object  not found!\n",
              capture.Text());
    // The failures before it don't stop the drain: the last entry still arrives, and the failed
    // ones are not kept for another try.
    ASSERT_EQ(1u, m_Scripting.deliveries.size());
    EXPECT_EQ(3, m_Scripting.deliveries[0].value->integer);
    EXPECT_EQ(0u, m_Queue.GetCount());
}

TEST_F(SendMessageQueueTest, ValuesNestedDeeperThanTenLevelsArriveAsNull)
{
    struct Case
    {
        int depth;
        bool innermostDelivered;
    };
    // The outermost value is level 1. At depth 10 the integer sits on level 10 and arrives. At
    // depth 11 it sits on level 11 and becomes null. At depth 40 level 11 is another array, and
    // that becomes null too.
    for (const Case c : {Case{10, true}, Case{11, false}, Case{40, false}})
    {
        m_Scripting.deliveries.clear();
        m_Queue.Enqueue("/Menu", "Ping", Nested(c.depth));
        SendMessage(m_Queue);
        ASSERT_EQ(1u, m_Scripting.deliveries.size());
        FakeValue* value = m_Scripting.deliveries[0].value;
        // Walks down the arrays that must exist. Depth 10 takes 9 steps and ends on the integer;
        // depths 11 and 40 take 10 steps and end on level 11, which has to be null.
        for (int level = 1; level < std::min(c.depth, 11); ++level)
        {
            ASSERT_NE(nullptr, value) << "level " << level << " of " << c.depth;
            ASSERT_EQ("array", value->kind);
            ASSERT_EQ(1u, value->elements.size());
            value = value->elements[0];
        }
        if (c.innermostDelivered)
        {
            ASSERT_NE(nullptr, value);
            EXPECT_EQ(99, value->integer);
        }
        else
            EXPECT_EQ(nullptr, value) << "level 11 of " << c.depth;
    }
}

TEST_F(SendMessageQueueTest, ArgumentsThatDoNotHoldTogetherAreQueuedAsNone)
{
    SendMessageArgument element = SendMessageArgument::Integer(1);
    // In turn: a negative count, a count without elements, a count one above the limit, a length
    // without text and a negative length. The third has a single real element behind it, so it
    // must be refused before its elements are read.
    const SendMessageArgument bad[] = {
        SendMessageArgument::Array(&element, -1),
        SendMessageArgument::Array(nullptr, 3),
        SendMessageArgument::Array(&element, kMaxSendMessageArrayLength + 1),
        SendMessageArgument::String(nullptr, 5),
        SendMessageArgument::String("abc", -2),
    };
    {
        LogCapture capture;
        for (const SendMessageArgument& argument : bad)
            m_Queue.Enqueue("/Menu", "Ping", argument);
        EXPECT_TRUE(capture.Contains("is refused")) << capture.Text();
    }
    SendMessageArgument unknown = SendMessageArgument::Integer(4);
    unknown.kind = 77;
    m_Queue.Enqueue("/Menu", "Ping", unknown);
    SendMessage(m_Queue);
    // Five refused arguments plus the unknown kind. Refusing an argument doesn't drop its entry:
    // the method is still called, with null.
    ASSERT_EQ(6u, m_Scripting.deliveries.size());
    for (const Delivery& delivery : m_Scripting.deliveries)
        EXPECT_EQ(nullptr, delivery.value);
}

TEST_F(SendMessageQueueTest, EntriesQueuedDuringTheDrainWaitForTheNextOne)
{
    m_Scripting.duringDelivery = [this]()
    {
        // Queues one more entry during the first delivery alone. Without the condition the second
        // drain would queue another, and the final count would be 1 instead of 0.
        if (m_Scripting.deliveries.size() == 1)
            m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(2));
    };
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(1));
    SendMessage(m_Queue);
    ASSERT_EQ(1u, m_Scripting.deliveries.size());
    // The new entry is still waiting: the first drain delivered what was queued when it began and
    // left this one for the next.
    EXPECT_EQ(1u, m_Queue.GetCount());
    SendMessage(m_Queue);
    ASSERT_EQ(2u, m_Scripting.deliveries.size());
    EXPECT_EQ(2, m_Scripting.deliveries[1].value->integer);
    EXPECT_EQ(0u, m_Queue.GetCount());
}

TEST_F(SendMessageQueueTest, EntriesComeFromAnyThread)
{
    const int kPerThread = 500;
    auto producer = [this](int first)
    {
        for (int i = 0; i < kPerThread; ++i)
            m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(first + i));
    };
    // The ranges 0 to 499 and 100000 to 100499 don't overlap, so a delivered number tells which
    // thread queued it.
    std::thread a(producer, 0);
    std::thread b(producer, 100000);
    // Both threads must have finished before the count is read and the queue drained; otherwise
    // entries could still be arriving.
    a.join();
    b.join();
    EXPECT_EQ(static_cast<size_t>(2 * kPerThread), m_Queue.GetCount());
    SendMessage(m_Queue);
    ASSERT_EQ(static_cast<size_t>(2 * kPerThread), m_Scripting.deliveries.size());
    // Each producer's entries keep their order.
    int lastA = -1, lastB = 99999;
    for (const Delivery& delivery : m_Scripting.deliveries)
    {
        // Picks the counter of the producer this entry came from. Each counter starts one below
        // its first number, so the check for last + 1 finds lost, doubled and reordered entries,
        // while the two threads may interleave freely.
        int& last = delivery.value->integer < 100000 ? lastA : lastB;
        EXPECT_EQ(last + 1, delivery.value->integer);
        last = delivery.value->integer;
    }
}

TEST_F(SendMessageQueueTest, ObjectsAreFoundByTheirHierarchyPath)
{
    // Created inactive: the path "Menu/Hidden" is right, but the lookup does not find inactive
    // objects.
    GameObject& inactive = MakeGameObject("Hidden", false);
    Parent(inactive, *m_Target);
    struct Case
    {
        const char* path;
        GameObject* found;
    };
    // A leading slash ties the path to a root object. "Score" finds the child by its name, while
    // "/Score" finds nothing because Score is not a root. The empty path and a lone slash find
    // nothing either.
    const Case cases[] = {
        {"/Menu", m_Target},   {"Menu", m_Target},  {"Menu/Score", m_Other},  {"/Menu/Score", m_Other},
        {"Score", m_Other},    {"/Score", nullptr}, {"Menu/Hidden", nullptr}, {"Menu/Nope", nullptr},
        {"/Missing", nullptr}, {"", nullptr},       {"/", nullptr},
    };
    for (const Case& c : cases)
    {
        m_Scripting.deliveries.clear();
        m_Queue.Enqueue(c.path, "Ping", SendMessageArgument::Integer(1));
        // A new capture for each case, so the text compared below comes from this drain alone.
        LogCapture capture;
        SendMessage(m_Queue);
        if (c.found != nullptr)
        {
            EXPECT_EQ("", capture.Text()) << c.path;
            ASSERT_EQ(1u, m_Scripting.deliveries.size()) << c.path;
            EXPECT_EQ(c.found, m_Scripting.deliveries[0].gameObject) << c.path;
        }
        else
        {
            EXPECT_EQ(std::string("SendMessage: object ") + c.path + " not found!\n", capture.Text());
            EXPECT_TRUE(m_Scripting.deliveries.empty()) << c.path;
        }
    }
}

TEST_F(SendMessageQueueTest, WithoutTheScriptingHostFoundObjectsHaveNoReceiver)
{
    // Default hooks stand for a host that isn't there. The lookup by path still works, so the log
    // keeps "no receiver" for /Menu apart from "not found" for /Missing.
    SetSendMessageHooks(SendMessageHooks{});
    m_Queue.Enqueue("/Menu", "Ping", SendMessageArgument::Integer(1));
    m_Queue.Enqueue("/Missing", "Ping", SendMessageArgument::Integer(2));
    // With no hook to make the integer, the conversion gives null.
    EXPECT_EQ(nullptr, ConvertSendMessageArgument(SendMessageArgument::Integer(1)));
    LogCapture capture;
    SendMessage(m_Queue);
    EXPECT_EQ("SendMessage: object /Menu does not have receiver for function Ping!\n"
              "SendMessage: object /Missing not found!\n",
              capture.Text());
    EXPECT_EQ(0u, m_Queue.GetCount());
}
