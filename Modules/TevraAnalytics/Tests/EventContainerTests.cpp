#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Modules/TevraAnalytics/EventContainer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Utilities/Word.h"

using TevraEngine::Analytics::ContainerEventList;
using TevraEngine::Analytics::EventContainer;

namespace
{
uint64_t EventContainerTestClock()
{
    return 1700000000123ull;
}

class EventContainerTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        EventContainer::SetIdClockForTests(&EventContainerTestClock);
        EventContainer::SetIdCounterForTests(7);
        m_Container.SetFolder(m_Root.c_str());
    }
    void TearDown() override
    {
        EventContainer::SetIdClockForTests(nullptr);
        TemporaryFolderTest::TearDown();
    }
    std::string FileOf(const char* file) const { return ReadFile(std::string(m_Container.GetName().c_str()) + "/" + file); }

    EventContainer m_Container;
    char m_Buffer[2048];
};
} // namespace

TEST_F(EventContainerTest, WritesTheFolderAndReadsItBack)
{
    const core::string header = "{\"userid\":\"u\"}";
    m_Container.SetSessionHeader(header);
    m_Container.AddEvent("{\"type\":\"a\"}", 1);
    m_Container.AddEvent("{\"type\":\"b\"}", 0);
    ASSERT_TRUE(m_Container.Save());
    EXPECT_FALSE(m_Container.IsModified());
    EXPECT_FALSE(m_Container.HeadersChanged());

    const uint32_t hash = XXH32(header.data(), header.size(), 0x8f37154b);
    EXPECT_EQ(FormatString("170000000000007.%08x", hash), m_Container.GetName());
    EXPECT_EQ(hash, m_Container.GetSessionKey());
    EXPECT_EQ("(s)|{\"userid\":\"u\"}\n(1){\"type\":\"a\"}\n{\"type\":\"b\"}\n", FileOf("e"));
    EXPECT_EQ(header.c_str(), FileOf("s"));
    EXPECT_EQ("2", FileOf("c"));
    EXPECT_EQ("<missing>", FileOf("g"));
    EXPECT_EQ("<missing>", FileOf("p"));

    EventContainer back;
    back.SetFolder(m_Root.c_str());
    ASSERT_TRUE(back.Load(m_Container.GetName(), m_Buffer, sizeof(m_Buffer)));
    const ContainerEventList& events = back.GetEvents();
    ASSERT_EQ(2u, events.Size());
    EXPECT_EQ("{\"type\":\"a\"}", events.texts[0]);
    EXPECT_EQ(1u, events.flags[0]);
    EXPECT_EQ("{\"type\":\"b\"}", events.texts[1]);
    EXPECT_EQ(0u, events.flags[1]);
    EXPECT_EQ(1u, events.flaggedCount);
    EXPECT_EQ(header, back.GetSessionHeader());
    EXPECT_EQ(header, events.sessionHeaderCopy);
    EXPECT_EQ(1700000000u, back.GetSeconds());
    EXPECT_EQ(7u, back.GetCounter());
    EXPECT_EQ(0u, back.GetPosition());
}

TEST_F(EventContainerTest, GroupHeaderPositionAndGrowingRewrites)
{
    m_Container.SetSessionHeader("{}");
    m_Container.SetGroupHeader("3|https://example.invalid/e");
    m_Container.AddEvent("{\"n\":1}", 0);
    ASSERT_TRUE(m_Container.Save());
    m_Container.AddEvent("{\"n\":2}", 4);
    m_Container.SetPosition(1);
    ASSERT_TRUE(m_Container.Save());
    EXPECT_EQ("3|https://example.invalid/e", FileOf("g"));
    EXPECT_EQ("1", FileOf("p"));
    EXPECT_EQ("(s)|{}\n(g)|3|https://example.invalid/e\n{\"n\":1}\n(4){\"n\":2}\n", FileOf("e"));
    m_Container.SetPosition(2);
    m_Container.SavePosition();
    EXPECT_EQ("2", FileOf("p"));

    EventContainer back;
    back.SetFolder(m_Root.c_str());
    ASSERT_TRUE(back.Load(m_Container.GetName(), m_Buffer, sizeof(m_Buffer)));
    EXPECT_EQ("3|https://example.invalid/e", back.GetGroupHeader());
    EXPECT_EQ(2u, back.GetPosition());
    EXPECT_EQ(2u, back.GetEventCount());
}

TEST(EventContainerLines, LineRules)
{
    struct LineCase
    {
        const char* line;
        size_t events;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {"", 0, 0, ""},
        {"(7)", 1, 7, ""},
        {"( 12){\"a\":1}", 1, 12, "{\"a\":1}"},
        {"(x){\"a\":1}", 1, 0, "(x){\"a\":1}"},
        {"(3", 1, 0, "(3"},
        {"()x", 1, 0, "()x"},
        {"not json", 1, 0, "not json"},
        {"(99999999999)e", 1, 4294967295u, "e"},
    };
    for (const LineCase& c : cases)
    {
        ContainerEventList events;
        TevraEngine::Analytics::ParseEventLine(c.line, events);
        ASSERT_EQ(c.events, events.Size()) << c.line;
        if (c.events == 0)
            continue;
        EXPECT_EQ(c.flags, events.flags[0]) << c.line;
        EXPECT_EQ(c.text, events.texts[0]) << c.line;
    }
    ContainerEventList headers;
    TevraEngine::Analytics::ParseEventLine("(s)|H", headers);
    TevraEngine::Analytics::ParseEventLine("(g)|2", headers);
    EXPECT_EQ(0u, headers.Size());
    EXPECT_EQ("H", headers.sessionHeaderCopy);
    EXPECT_EQ("2", headers.groupHeaderCopy);
}

TEST_F(EventContainerTest, LastLineWithoutNewlineIsLostAndBuffersSplitLines)
{
    MakeFolder("5.0");
    // Lines cut across the buffer's boundaries are joined before they are parsed.
    WriteFile("5.0/e", "(s)|{\"h\":1}\n{\"first\":1}\n(1){\"second\":2}\n{\"cut\":");
    EventContainer back;
    back.SetFolder(m_Root.c_str());
    char tiny[3];
    ASSERT_TRUE(back.Load("5.0", tiny, sizeof(tiny)));
    ASSERT_EQ(2u, back.GetEventCount());
    EXPECT_EQ("{\"second\":2}", back.GetEvents().texts[1]);
    EXPECT_EQ("{\"h\":1}", back.GetSessionHeader());
}

TEST_F(EventContainerTest, UnreadableFoldersRefuse)
{
    MakeFolder("9.0");
    EventContainer back;
    back.SetFolder(m_Root.c_str());
    EXPECT_FALSE(back.Load("9.0", m_Buffer, sizeof(m_Buffer)));
    EXPECT_FALSE(back.Load("missing", m_Buffer, sizeof(m_Buffer)));
    WriteFile("9.0/e", "");
    WriteFile("9.0/s", "{}");
    EXPECT_TRUE(back.Load("9.0", m_Buffer, sizeof(m_Buffer))); // the session header alone is enough
    EXPECT_EQ(0u, back.GetEventCount());
    WriteFile("9.0/e", "{}\n");
    WriteFile("9.0/s", "");
    EXPECT_FALSE(back.Load("9.0", nullptr, 0)); // no buffer reads no events
    EXPECT_EQ(9u, back.GetId());

    // A folder that cannot be created leaves the container modified for the next save.
    EventContainer orphan;
    orphan.SetFolder((m_Root + "/absent").c_str());
    orphan.AddEvent("{}", 0);
    EXPECT_FALSE(orphan.Save());
    EXPECT_TRUE(orphan.IsModified());
}

TEST(EventContainerNames, IdsAndExpiry)
{
    struct IdCase
    {
        const char* name;
        uint64_t id;
        uint32_t seconds;
        uint32_t counter;
    } cases[] = {
        {"170000000000007.abc", 170000000000007ull, 1700000000u, 7u},
        {"  +12345678.0", 12345678ull, 123u, 45678u},
        {"-5.0", 0, 0, 0},
        {"stray", 0, 0, 0},
    };
    for (const IdCase& c : cases)
    {
        uint64_t id = 1;
        uint32_t seconds = 1;
        uint32_t counter = 1;
        TevraEngine::Analytics::SplitContainerId(c.name, id, seconds, counter);
        EXPECT_EQ(c.id, id) << c.name;
        EXPECT_EQ(c.seconds, seconds) << c.name;
        EXPECT_EQ(c.counter, counter) << c.name;
    }
    const uint32_t now = 1700000000u;
    using TevraEngine::Analytics::IsContainerExpired;
    EXPECT_TRUE(IsContainerExpired(now - 2592000u, now, 2592000u));
    EXPECT_FALSE(IsContainerExpired(now - 2592000u + 1, now, 2592000u));
    EXPECT_FALSE(IsContainerExpired(now + 1, now, 2592000u));
    EXPECT_FALSE(IsContainerExpired(0, now, 2592000u));
    EXPECT_FALSE(IsContainerExpired(1, now, 0));

    EventContainer::SetIdCounterForTests(65535);
    EventContainer last;
    last.AssignId();
    EventContainer wrapped;
    wrapped.AssignId();
    EXPECT_EQ(65535u, last.GetCounter());
    EXPECT_EQ(0u, wrapped.GetCounter());
}

TEST_F(EventContainerTest, ListingSortsByNumberOnceEachAndDeletionKeepsLinkTargets)
{
    MakeFolder("20.aa");
    MakeFolder("3.bb");
    MakeFolder("20.cc");
    MakeFolder("100.00");
    MakeFolder("outside");
    WriteFile("outside/keep", "x");
    MakeFolder("archive");
    const std::string archive = PathOf("archive");
    for (const char* name : {"20.aa", "3.bb", "20.cc", "100.00"})
        ASSERT_EQ(0, rename(PathOf(name).c_str(), (archive + "/" + name).c_str()));
    ASSERT_EQ(0, symlink(PathOf("outside").c_str(), (archive + "/7.link").c_str()));

    const std::vector<core::string> names = TevraEngine::Analytics::ListArchivedContainerNames(archive.c_str());
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ("3.bb", names[0]);
    EXPECT_EQ("7.link", names[1]);
    EXPECT_EQ("20.aa", names[2]);
    EXPECT_EQ("100.00", names[3]);

    EXPECT_FALSE(TevraEngine::Analytics::HasDispatchedMarker(archive.c_str(), "3.bb"));
    EXPECT_TRUE(TevraEngine::Analytics::DeleteArchivedContainer(archive.c_str(), "3.bb"));
    EXPECT_FALSE(PathExists("archive/3.bb"));
    EXPECT_TRUE(TevraEngine::Analytics::DeleteArchivedContainer(archive.c_str(), "7.link"));
    EXPECT_FALSE(PathExists("archive/7.link"));
    EXPECT_EQ("x", ReadFile("outside/keep"));
    EXPECT_EQ("<missing>", ReadFile("outside/d"));
    EXPECT_FALSE(TevraEngine::Analytics::DeleteArchivedContainer(archive.c_str(), ".."));
    EXPECT_TRUE(PathExists("archive"));
}

namespace
{
// Runs the load on a thread of its own. A load still waiting after a long while is stuck on a
// pipe: opening the pipe's other end releases it, and false reports that it had to be released.
bool EventContainerTestLoadsWithoutWaiting(const std::function<void()>& load, const std::string& pipe)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread loader(
        [&]
        {
            load();
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            done.notify_all();
        });
    bool inTime;
    {
        std::unique_lock<std::mutex> lock(mutex);
        inTime = done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; });
    }
    if (!inTime && !pipe.empty())
        close(open(pipe.c_str(), O_RDWR | O_NONBLOCK));
    loader.join();
    return inTime;
}
} // namespace

// A container's files are read only as plain files of the folder itself: a pipe, a folder or a
// symbolic link in place of one is refused with a log line (a pipe would block the reader for
// good; a link would read what lies elsewhere) and left as it is.
TEST_F(EventContainerTest, FilesThatAreNotPlainFilesAreRefusedWithoutBlocking)
{
    enum Kind
    {
        kPipe,
        kFolder,
        kLink,
    };
    struct Case
    {
        const char* file;
        Kind kind;
        size_t events;
        uint64_t position;
    };
    // The container holds two events, position 1 and the session header in "s" and in "e" (either
    // serves when the other is refused).
    const Case cases[] = {
        {"e", kPipe, 0, 1}, {"s", kPipe, 2, 1}, {"p", kPipe, 2, 0}, {"e", kFolder, 0, 1},
        {"e", kLink, 0, 1}, {"s", kLink, 2, 1}, {"g", kLink, 2, 1}, {"p", kLink, 2, 0},
    };
    const char* const kindNames[] = {" as a pipe", " as a folder", " as a link"};
    // What a link points to: a readable file outside the archive whose content would show.
    MakeFolder("outside");
    WriteFile("outside/target", "(s)|{\"other\":1}\n{\"elsewhere\":1}\n");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + kindNames[c.kind]);
        MakeFolder("archive");
        EventContainer container;
        container.SetFolder(PathOf("archive").c_str());
        container.SetSessionHeader("{\"u\":1}");
        container.AddEvent("{\"a\":1}", 0);
        container.AddEvent("{\"b\":2}", 0);
        container.SetPosition(1);
        ASSERT_TRUE(container.Save());
        const std::string file = "archive/" + std::string(container.GetName().c_str()) + "/" + c.file;
        unlink(PathOf(file).c_str());
        if (c.kind == kPipe)
            ASSERT_EQ(0, mkfifo(PathOf(file).c_str(), 0600));
        else if (c.kind == kFolder)
            MakeFolder(file);
        else
            ASSERT_EQ(0, symlink(PathOf("outside/target").c_str(), PathOf(file).c_str()));

        LogCapture log;
        EventContainer back;
        back.SetFolder(PathOf("archive").c_str());
        bool loaded = false;
        EXPECT_TRUE(EventContainerTestLoadsWithoutWaiting(
            [&] { loaded = back.Load(container.GetName(), m_Buffer, sizeof(m_Buffer)); },
            c.kind == kPipe ? PathOf(file) : std::string()));
        EXPECT_TRUE(loaded);
        EXPECT_EQ(c.events, back.GetEventCount());
        EXPECT_EQ("{\"u\":1}", back.GetSessionHeader());
        EXPECT_EQ(c.position, back.GetPosition());
        EXPECT_EQ("", back.GetGroupHeader());
        EXPECT_TRUE(log.Contains("Refusing the analytics file")) << log.Text();
        EXPECT_TRUE(log.Contains(c.file)) << log.Text();

        struct stat status;
        ASSERT_EQ(0, lstat(PathOf(file).c_str(), &status));
        EXPECT_EQ(c.kind == kPipe ? S_IFIFO : c.kind == kFolder ? S_IFDIR : S_IFLNK, status.st_mode & S_IFMT);
        EXPECT_EQ("(s)|{\"other\":1}\n{\"elsewhere\":1}\n", ReadFile("outside/target"));
        ASSERT_EQ(0, system(("rm -rf '" + PathOf("archive") + "'").c_str()));
    }
}

// A container that is a symbolic link to a folder elsewhere is not read through.
TEST_F(EventContainerTest, AContainerThatIsALinkIsRefused)
{
    MakeFolder("outside");
    EventContainer elsewhere;
    elsewhere.SetFolder(PathOf("outside").c_str());
    elsewhere.SetSessionHeader("{\"u\":1}");
    elsewhere.AddEvent("{\"a\":1}", 0);
    ASSERT_TRUE(elsewhere.Save());
    MakeFolder("archive");
    const std::string link = "archive/" + std::string(elsewhere.GetName().c_str());
    ASSERT_EQ(0, symlink(PathOf("outside/" + std::string(elsewhere.GetName().c_str())).c_str(), PathOf(link).c_str()));

    LogCapture log;
    EventContainer back;
    back.SetFolder(PathOf("archive").c_str());
    EXPECT_FALSE(back.Load(elsewhere.GetName(), m_Buffer, sizeof(m_Buffer)));
    EXPECT_EQ(0u, back.GetEventCount());
    EXPECT_TRUE(log.Contains("is a symbolic link")) << log.Text();
    EXPECT_TRUE(PathExists(link));
    EXPECT_EQ("<missing>", ReadFile("outside/" + std::string(elsewhere.GetName().c_str()) + "/p"));
    EXPECT_EQ("<missing>", ReadFile("outside/" + std::string(elsewhere.GetName().c_str()) + "/d"));
}
