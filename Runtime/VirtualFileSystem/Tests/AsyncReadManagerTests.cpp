/*
 * Checks AsyncReadManagerThreaded on disk files and on files in a mounted memory file system. The
 * fixture writes a file whose bytes follow from their positions; a test fills in AsyncReadCommand
 * objects, passes them to Request or RequestSync, and learns the outcome by polling the status or
 * through a callback that reports to a CompletionLog. A command, its buffers and its userData must
 * stay in place until that outcome arrives. Expected failures are also looked up in the captured
 * log. One test works with the process-wide manager and restores its presence or absence
 * afterwards.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/Tests/MemoryFileSystemTestMount.h"

namespace
{
// The bytes of the test file: byte i is (i * 7 + i / 251) & 0xff, so ranges are recognisable.
uint8_t ByteAt(uint64_t position)
{
    // Position * 7 alone would repeat every 256 bytes. The division breaks that up: position 0
    // gives 0, while position 256 gives 1792 + 1, which is 1 after masking, so a read shifted by
    // 256 bytes is noticed.
    return static_cast<uint8_t>((position * 7 + position / 251) & 0xff);
}

// buffer[0] is compared with the byte at file position offset, so correct bytes from the wrong
// place fail as well.
bool HoldsFileBytes(const uint8_t* buffer, uint64_t offset, uint64_t size)
{
    for (uint64_t i = 0; i < size; ++i)
    {
        if (buffer[i] != ByteAt(offset + i))
            return false;
    }
    return true;
}

// Waits until a command without callback leaves the in-progress status (false after 10 s).
bool WaitForStatus(const AsyncReadCommand& command)
{
    // A steady clock keeps the wait at ten seconds even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (command.GetStatus() == AsyncReadCommand::kStatusInProgress)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Records completions in order; each callback signals once.
struct CompletionLog
{
    // Guards completions while callbacks append to it. Tests read the vector without the mutex
    // once no more callbacks are due.
    std::mutex mutex;
    std::vector<std::pair<int, AsyncReadCommand::Status>> completions; // (tag, status)
    PlatformSemaphore done;
    CompletionLog() { done.Create(); }

    static void Callback(AsyncReadCommand& command, AsyncReadCommand::Status status);
    // Takes one signal for each expected completion. The timeout applies to each signal, so many
    // slow reads in a row do not add up to a failure.
    bool WaitFor(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (!done.WaitForSignal(10000))
                return false;
        }
        return true;
    }
};

// userData of a logged command.
struct Tagged
{
    CompletionLog* log;
    int tag;
};

void CompletionLog::Callback(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    // userData has to point to a Tagged that lives until the callback has run; a command with
    // other userData must not use this callback.
    const Tagged* tagged = static_cast<const Tagged*>(command.userData);
    {
        std::lock_guard<std::mutex> lock(tagged->log->mutex);
        tagged->log->completions.emplace_back(tagged->tag, status);
    }
    // Signalled after the entry is stored and the mutex released, so a test woken by WaitFor finds
    // the entry in place.
    tagged->log->done.Signal();
}

// Gives each test its own data.bin of patterned bytes and a helper that builds commands for it.
// The base SetUp runs first because WriteFile and PathOf work in the temporary folder.
class AsyncReadManagerTest : public TemporaryFolderTest
{
protected:
    static const uint64_t kFileSize = 100000;

    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        std::string content(kFileSize, '\0');
        for (uint64_t i = 0; i < kFileSize; ++i)
            content[i] = static_cast<char>(ByteAt(i));
        WriteFile("data.bin", content);
        m_Path = core::string(PathOf("data.bin").c_str());
    }

    // Sets only the single range and the path. Priority, callback, userData and ranges keep their
    // defaults until a test changes them.
    AsyncReadCommand Command(uint64_t offset, uint64_t size, void* buffer) const
    {
        AsyncReadCommand command;
        command.path = m_Path;
        command.offset = offset;
        command.size = size;
        command.buffer = buffer;
        return command;
    }

    core::string m_Path;
};
} // namespace

TEST_F(AsyncReadManagerTest, QueuedCommandsCompleteInOrderWithTheirBytes)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    const int kCount = 40;
    CompletionLog log;
    // The vectors get their full size before any request and are not resized later: commands hold
    // pointers into tags and buffers, and the manager works on the command objects themselves.
    std::vector<Tagged> tags(kCount);
    std::vector<std::vector<uint8_t>> buffers(kCount);
    std::vector<AsyncReadCommand> commands(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        // Starts lie 2311 bytes apart and each read takes 7000 bytes, so neighbouring ranges
        // overlap. The last one ends at 39 * 2311 + 7000 = 97129, inside the 100000 bytes of the
        // file.
        const uint64_t offset = static_cast<uint64_t>(i) * 2311;
        buffers[i].resize(7000);
        commands[i] = Command(offset, buffers[i].size(), buffers[i].data());
        tags[i] = {&log, i};
        commands[i].userData = &tags[i];
        commands[i].callback = &CompletionLog::Callback;
    }
    for (AsyncReadCommand& command : commands)
    {
        manager.Request(command);
    }
    ASSERT_TRUE(log.WaitFor(kCount));
    ASSERT_EQ(static_cast<size_t>(kCount), log.completions.size());
    for (int i = 0; i < kCount; ++i)
    {
        // All commands have the same priority, so they must complete in the order of the requests.
        EXPECT_EQ(i, log.completions[i].first);
        EXPECT_EQ(AsyncReadCommand::kStatusDone, log.completions[i].second);
        EXPECT_TRUE(HoldsFileBytes(buffers[i].data(), commands[i].offset, commands[i].size)) << i;
    }
}

TEST_F(AsyncReadManagerTest, StatusIsPublishedWhenNoCallbackIsGiven)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    std::vector<uint8_t> buffer(kFileSize);
    AsyncReadCommand whole = Command(0, kFileSize, buffer.data());
    manager.Request(whole);
    ASSERT_TRUE(WaitForStatus(whole));
    EXPECT_EQ(AsyncReadCommand::kStatusDone, whole.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(buffer.data(), 0, kFileSize));

    // Reading no bytes succeeds even with a null buffer. A null buffer with a size above 0 is an
    // error, which the test of failing reads covers.
    AsyncReadCommand empty = Command(500, 0, nullptr);
    manager.Request(empty);
    ASSERT_TRUE(WaitForStatus(empty));
    EXPECT_EQ(AsyncReadCommand::kStatusDone, empty.GetStatus());
}

// Callers on several threads queue at once; each thread polls its own commands.
TEST_F(AsyncReadManagerTest, CommandsFromSeveralThreadsAllComplete)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    const int kThreads = 4;
    const int kPerThread = 30;
    // One slot for each thread, so the threads count without a lock. The main thread reads the
    // slots after joining them all.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                // These live in the thread's own function, so the second loop has to wait for each
                // command before they are destroyed.
                std::vector<AsyncReadCommand> commands(kPerThread);
                std::vector<std::vector<uint8_t>> buffers(kPerThread);
                for (int i = 0; i < kPerThread; ++i)
                {
                    buffers[i].resize(1000 + 37 * i);
                    // The farthest range, with t = 3 and i = 29, starts at 62929 and takes 2073
                    // bytes. It ends at 65002, so every read fits the file.
                    commands[i] =
                        Command(static_cast<uint64_t>(t * 20000 + i * 101), buffers[i].size(), buffers[i].data());
                    // Commands 3, 10, 17 and 24 of each thread go in with priority, so both kinds
                    // are queued side by side.
                    commands[i].priority = (i % 7 == 3) ? 1 : 0;
                    manager.Request(commands[i]);
                }
                for (int i = 0; i < kPerThread; ++i)
                {
                    if (!WaitForStatus(commands[i]) || commands[i].GetStatus() != AsyncReadCommand::kStatusDone ||
                        !HoldsFileBytes(buffers[i].data(), commands[i].offset, commands[i].size))
                        ++failures[t];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[t]) << t;
}

TEST_F(AsyncReadManagerTest, MissingFilesAndReadsPastTheEndFailWithALogEntry)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    uint8_t buffer[64];
    {
        // Each case has its own capture, so a message from one case cannot satisfy the check of
        // another.
        LogCapture capture;
        AsyncReadCommand missing = Command(0, 16, buffer);
        missing.path = core::string(PathOf("missing.bin").c_str());
        manager.Request(missing);
        ASSERT_TRUE(WaitForStatus(missing));
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, missing.GetStatus());
        // The log is searched as soon as the status has changed, so the worker must write the
        // message before it publishes the status.
        EXPECT_TRUE(capture.Contains("Could not open file " + PathOf("missing.bin") + " for read"));
    }
    {
        LogCapture capture;
        // The read starts at 99990, ten bytes before the end, and asks for 64. The command fails,
        // yet the ten bytes that exist are delivered to the buffer, as the last check of this case
        // shows.
        AsyncReadCommand pastEnd = Command(kFileSize - 10, 64, buffer);
        manager.Request(pastEnd);
        ASSERT_TRUE(WaitForStatus(pastEnd));
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, pastEnd.GetStatus());
        EXPECT_TRUE(capture.Contains("Could not read 64 bytes at offset 99990 from file " + PathOf("data.bin") +
                                     ": 10 bytes were read"));
        EXPECT_TRUE(HoldsFileBytes(buffer, kFileSize - 10, 10));
    }
    {
        LogCapture capture;
        AsyncReadCommand noBuffer = Command(0, 16, nullptr);
        manager.Request(noBuffer);
        ASSERT_TRUE(WaitForStatus(noBuffer));
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, noBuffer.GetStatus());
        EXPECT_TRUE(capture.Contains("has no destination"));
    }
    {
        // The synchronous path reports the same way.
        LogCapture capture;
        // kFileSize is the position just after the last byte, so not even one byte can be read
        // here.
        AsyncReadCommand pastEnd = Command(kFileSize, 1, buffer);
        manager.RequestSync(pastEnd);
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, pastEnd.GetStatus());
        EXPECT_TRUE(capture.Contains("Could not read 1 bytes"));
        AsyncReadCommand missing = Command(0, 1, buffer);
        missing.path = core::string(PathOf("missing.bin").c_str());
        manager.RequestSync(missing);
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, missing.GetStatus());
    }
}

TEST_F(AsyncReadManagerTest, CancelledCommandFailsWithoutReading)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    uint8_t buffer[16];
    // The first 16 bytes of the file run from 0 to 105, so none equals 0xee and a read of even one
    // byte would be noticed.
    memset(buffer, 0xee, sizeof(buffer));
    AsyncReadCommand command = Command(0, sizeof(buffer), buffer);
    // Cancelled before it is queued, so Request must keep the cancellation when it prepares the
    // command.
    command.Cancel();
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusFailed, command.GetStatus());
    for (uint8_t byte : buffer)
        EXPECT_EQ(0xee, byte);
}

TEST_F(AsyncReadManagerTest, AShortRangeFailsTheCommandAndSkipsTheRest)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    uint8_t first[10], second[10], third[10];
    memset(third, 0xee, sizeof(third));
    // The middle range starts 5 bytes before the end and asks for 10, so it comes up short. The
    // third range is readable by itself and stays untouched only if the worker stops at the first
    // short one.
    AsyncReadCommand::Range ranges[3] = {
        {first, 100, sizeof(first)},
        {second, kFileSize - 5, sizeof(second)},
        {third, 200, sizeof(third)},
    };
    // The command's own offset, size and buffer stay empty here; with rangeCount set, the queued
    // read takes its work from the ranges.
    AsyncReadCommand command = Command(0, 0, nullptr);
    command.ranges = ranges;
    command.rangeCount = 3;
    LogCapture capture;
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusFailed, command.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(first, 100, sizeof(first)));
    EXPECT_TRUE(HoldsFileBytes(second, kFileSize - 5, 5));
    for (uint8_t byte : third)
        EXPECT_EQ(0xee, byte);

    // All ranges whole: done.
    ranges[1].offset = 5000;
    // The same command is queued again while its status is still failed. Request has to set it
    // back to in progress before returning, or WaitForStatus would end at once on the old result.
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(second, 5000, sizeof(second)));
    EXPECT_TRUE(HoldsFileBytes(third, 200, sizeof(third)));

    // Ranges counted but not given.
    command.ranges = nullptr;
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusFailed, command.GetStatus());
}

// The worker is held inside the first command's callback while ten normal commands and one
// priority command queue up behind it.
TEST_F(AsyncReadManagerTest, APriorityCommandRunsAsSoonAsTheCurrentReadFinishes)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    struct Gate
    {
        PlatformSemaphore entered;
        PlatformSemaphore release;
    } gate;
    gate.entered.Create();
    gate.release.Create();

    CompletionLog log;
    uint8_t buffer[12][8];
    AsyncReadCommand blocker = Command(0, 8, buffer[0]);
    blocker.userData = &gate;
    blocker.callback = [](AsyncReadCommand& command, AsyncReadCommand::Status)
    {
        Gate* held = static_cast<Gate*>(command.userData);
        held->entered.Signal();
        held->release.WaitForSignal(-1);
    };
    manager.Request(blocker);
    // The worker must be inside the callback before anything else is queued. Otherwise it could
    // take commands one by one as they arrive, and the order below would depend on timing.
    ASSERT_TRUE(gate.entered.WaitForSignal(10000));

    std::vector<AsyncReadCommand> commands(11);
    std::vector<Tagged> tags(11);
    for (int i = 0; i < 11; ++i)
    {
        // Row 0 of buffer belongs to the blocker, hence i + 1.
        commands[i] = Command(static_cast<uint64_t>(i) * 8, 8, buffer[i + 1]);
        tags[i] = {&log, i};
        commands[i].userData = &tags[i];
        commands[i].callback = &CompletionLog::Callback;
        // The command queued last is the only one with priority. The completions must therefore
        // read 10, 0, 1 and so on up to 9.
        commands[i].priority = i == 10 ? 1 : 0;
        manager.Request(commands[i]);
    }
    gate.release.Signal();
    ASSERT_TRUE(log.WaitFor(11));
    ASSERT_EQ(11u, log.completions.size());
    EXPECT_EQ(10, log.completions[0].first);
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(i - 1, log.completions[i].first);
}

TEST_F(AsyncReadManagerTest, SynchronousRequestsReadOnlyTheSingleRangeOnTheCallersThread)
{
    AsyncReadManagerThreaded manager(kMemFile); // no worker needed
    uint8_t single[20], ranged[20];
    memset(ranged, 0xee, sizeof(ranged));
    // A range that RequestSync has to ignore. The first 20 bytes of the file run from 0 to 133, so
    // any of them written into ranged would replace an 0xee visibly.
    AsyncReadCommand::Range range = {ranged, 0, sizeof(ranged)};
    AsyncReadCommand command = Command(300, sizeof(single), single);
    command.ranges = &range;
    command.rangeCount = 1;
    // Set beforehand, so the done status checked below can only come from RequestSync.
    command.SetStatus(AsyncReadCommand::kStatusInProgress);
    manager.RequestSync(command);
    EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(single, 300, sizeof(single)));
    for (uint8_t byte : ranged)
        EXPECT_EQ(0xee, byte);

    // A default-constructed id stands for no thread, so the comparison fails if the callback never
    // ran. It is read right after RequestSync, which must thus have run the callback before
    // returning.
    std::thread::id calledOn;
    command.userData = &calledOn;
    command.callback = [](AsyncReadCommand& done, AsyncReadCommand::Status status)
    {
        EXPECT_EQ(AsyncReadCommand::kStatusDone, status);
        *static_cast<std::thread::id*>(done.userData) = std::this_thread::get_id();
    };
    manager.RequestSync(command);
    EXPECT_EQ(std::this_thread::get_id(), calledOn);
}

// Commands still waiting when the manager stops complete as failed, so that no owner waits for
// good; later requests fail at once.
TEST_F(AsyncReadManagerTest, CommandsStillQueuedAtShutdownFail)
{
    CompletionLog log;
    Tagged tag = {&log, 7};
    uint8_t buffer[3][8];
    AsyncReadCommand polled = Command(0, 8, buffer[0]);
    AsyncReadCommand called = Command(8, 8, buffer[1]);
    called.userData = &tag;
    called.callback = &CompletionLog::Callback;
    {
        // Never started, so nothing takes the commands.
        AsyncReadManagerThreaded manager(kMemFile);
        manager.Request(polled);
        manager.Request(called);
        EXPECT_EQ(AsyncReadCommand::kStatusInProgress, polled.GetStatus());
        LogCapture capture;
        manager.Stop();
        EXPECT_TRUE(capture.Contains("2 asynchronous reads were still queued"));
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, polled.GetStatus());
        // Read without WaitFor, because Stop has to run the callbacks of the commands it fails
        // before it returns.
        ASSERT_EQ(1u, log.completions.size());
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, log.completions[0].second);

        // Checked without waiting: once the manager has stopped, Request must set the failed
        // status before it returns.
        AsyncReadCommand late = Command(0, 8, buffer[2]);
        capture.Clear();
        manager.Request(late);
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, late.GetStatus());
        EXPECT_TRUE(capture.Contains("after the read manager stopped"));
        // Stopping is final; the same manager cannot be started again.
        EXPECT_FALSE(manager.Start());
    }

    // A started manager reads everything it was given before it stops.
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    std::vector<AsyncReadCommand> commands(50);
    // The 8-byte pieces lie end to end both in the file and in this vector, so one comparison of
    // 400 bytes covers all 50 commands.
    std::vector<uint8_t> bytes(50 * 8);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        commands[i] = Command(i * 8, 8, &bytes[i * 8]);
        manager.Request(commands[i]);
    }
    // commands and bytes are declared after the manager and so are destroyed before it. Stopping
    // here finishes the reads while their targets still exist.
    manager.Stop();
    for (const AsyncReadCommand& command : commands)
        EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(bytes.data(), 0, bytes.size()));
}

// The process's reader steps aside for a test of its whole lifetime and is there again after it,
// as it was: a test that started the engine earlier in the run left one.
class ProcessReadManagerSetAside
{
public:
    // m_Had is read before the body destroys the manager; the destructor has no other way to know
    // that there was one.
    ProcessReadManagerSetAside() : m_Had(GetAsyncReadManager() != nullptr)
    {
        if (m_Had)
            DestroyAsyncReadManager();
    }
    // Restores whether a manager exists, not the same object: one that is gone is created anew,
    // one that the test left behind is destroyed, and otherwise nothing changes. As a destructor
    // it also runs when a failed ASSERT leaves the test early.
    ~ProcessReadManagerSetAside()
    {
        const bool has = GetAsyncReadManager() != nullptr;
        if (m_Had && !has)
            CreateAsyncReadManager();
        else if (!m_Had && has)
            DestroyAsyncReadManager();
    }
    // A copy would run the restoring step a second time.
    ProcessReadManagerSetAside(const ProcessReadManagerSetAside&) = delete;
    ProcessReadManagerSetAside& operator=(const ProcessReadManagerSetAside&) = delete;

private:
    bool m_Had;
};

TEST_F(AsyncReadManagerTest, TheProcessManagerServesTheFreeFunctions)
{
    // Has to come first, since the next block expects a process without a read manager.
    ProcessReadManagerSetAside setAside;
    uint8_t buffer[32];
    {
        LogCapture capture;
        AsyncReadCommand early = Command(0, 32, buffer);
        AsyncReadRequest(early);
        EXPECT_EQ(AsyncReadCommand::kStatusFailed, early.GetStatus());
        EXPECT_TRUE(capture.Contains("without a read manager"));
    }
    CreateAsyncReadManager();
    AsyncReadManagerThreaded* manager = GetAsyncReadManager();
    ASSERT_NE(nullptr, manager);
    // CreateAsyncReadManager also starts the manager, whereas one constructed directly needs a
    // call to Start.
    EXPECT_TRUE(manager->IsStarted());
    CreateAsyncReadManager(); // once only
    EXPECT_EQ(manager, GetAsyncReadManager());

    AsyncReadCommand command = Command(1000, 32, buffer);
    AsyncReadRequest(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(buffer, 1000, 32));

    // Reads a different range into the same buffer. Byte 1000 is 91 and byte 2000 is 183, so what
    // the first read left there would not pass the check.
    AsyncReadCommand sync = Command(2000, 32, buffer);
    AsyncReadRequestSync(sync);
    EXPECT_EQ(AsyncReadCommand::kStatusDone, sync.GetStatus());
    EXPECT_TRUE(HoldsFileBytes(buffer, 2000, 32));
    AsyncReadCloseCachedFile(m_Path);

    DestroyAsyncReadManager();
    EXPECT_EQ(nullptr, GetAsyncReadManager());
}

// The process's file system may be destroyed and made anew while a read manager lives (tests do,
// and a shutdown may): the files the caches hold through its handlers are closed first, and the
// next read of the path opens it through the new file system.
TEST_F(AsyncReadManagerTest, DestroyingTheFileSystemClosesTheFilesCachedThroughItsHandlers)
{
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    uint8_t buffer[32];
    // One queued read and one synchronous read, so that the cache behind each path holds the file
    // before the file system is destroyed.
    AsyncReadCommand queued = Command(100, 32, buffer);
    manager.Request(queued);
    ASSERT_TRUE(WaitForStatus(queued));
    AsyncReadCommand sync = Command(100, 32, buffer);
    manager.RequestSync(sync);
    ASSERT_EQ(AsyncReadCommand::kStatusDone, sync.GetStatus());

    // The manager keeps running here, so destroying the file system must itself get the cached
    // files closed.
    DestroyVirtualFileSystem();
    CreateVirtualFileSystem();
    // A new file under the same name: a file still open from before would read the old bytes.
    ASSERT_EQ(0, unlink(m_Path.c_str()));
    WriteFile("data.bin", std::string(64, 'n'));
    // Either path could hold on to its old file by itself, so the new one is read through both.
    for (bool worker : {true, false})
    {
        // Cleared in each round, so the synchronous read cannot pass on the bytes the worker left.
        // The range from 16 to 48 lies within the 64 bytes of the new file.
        std::memset(buffer, 0, sizeof(buffer));
        AsyncReadCommand after = Command(16, 32, buffer);
        if (worker)
        {
            manager.Request(after);
            ASSERT_TRUE(WaitForStatus(after));
        }
        else
            manager.RequestSync(after);
        EXPECT_EQ(AsyncReadCommand::kStatusDone, after.GetStatus()) << worker;
        EXPECT_EQ(std::string(32, 'n'), std::string(reinterpret_cast<const char*>(buffer), 32)) << worker;
    }
    manager.Stop();
}

// Reads of memory files: the caches keep them open until told to close them.
TEST(AsyncReadManager, ReadsMemoryFilesAndClosesCachedFilesOnRequest)
{
    // Declared before the manager, so it is destroyed after it and the mount lasts as long as the
    // caches may hold files from it.
    MountedMemoryFileSystem mount;
    ASSERT_TRUE(mount.IsMounted());
    ASSERT_TRUE(MountedMemoryFileSystem::WriteFile("mem:/Streams/Music.resS", "0123456789"));
    AsyncReadManagerThreaded manager(kMemFile);
    ASSERT_TRUE(manager.Start());
    const core::string path("mem:/Streams/Music.resS");

    char buffer[4];
    AsyncReadCommand command;
    command.path = path;
    command.buffer = buffer;
    command.offset = 3;
    command.size = 4;
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_EQ("3456", std::string(buffer, 4));
    // The command may be changed now because its first read has completed; changing it while it is
    // queued would alter a read in progress.
    command.offset = 6;
    // Goes through the synchronous path, so its cache opens the file as well. Offset 6 with 4
    // bytes ends exactly at the end of the ten-byte file.
    manager.RequestSync(command);
    EXPECT_EQ(AsyncReadCommand::kStatusDone, command.GetStatus());
    EXPECT_EQ("6789", std::string(buffer, 4));

    // Both caches hold the file open for reading.
    EXPECT_EQ(MemoryFileSystem::kNodeOpenForRead, mount.Handler().GetNodeState("mem:/streams/music.ress"));
    // The node must be closed as soon as this returns, so the one call has to close the worker's
    // file as well as the synchronous one.
    manager.CloseCachedFile(path);
    EXPECT_EQ(MemoryFileSystem::kNodeClosed, mount.Handler().GetNodeState("mem:/streams/music.ress"));

    // Read again after the close: opened anew.
    command.offset = 0;
    manager.Request(command);
    ASSERT_TRUE(WaitForStatus(command));
    EXPECT_EQ("0123", std::string(buffer, 4));
    manager.Stop();
}
