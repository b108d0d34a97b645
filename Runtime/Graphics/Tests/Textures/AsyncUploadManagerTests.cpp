/*
 * Drives an AsyncUploadManager through queueing, file reads, load and upload callbacks and changes
 * of its ring buffer. Tests queue commands whose callbacks record into objects the test owns, run
 * time-sliced updates, and then check those records together with handles, busy read slots and
 * ring capacity. Nothing is scheduled until an update has delivered the settings, so most tests
 * start with an update of zero milliseconds. A named pipe holds a reader in its open so that reads
 * in flight can be observed, and it has to be unblocked before those reads can finish. The last
 * test goes through the graphics device and the engine's own manager instead of the fixture's.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// What the callbacks of one command saw; the upload callback answers from a script of results
// (the last one repeats).
// Whether a thread of this process is inside an open call, as the reader of a pipe nobody writes
// is. False also where the threads' system calls cannot be read.
bool SomeThreadIsOpeningAFile()
{
    // With an error code, a directory that cannot be opened gives an empty iteration instead of an
    // exception, and the result is false.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        // For a blocked thread the text starts with the number of its system call. For a running
        // thread it is a word, so the extraction fails and the thread is skipped.
        std::ifstream in(task.path() / "syscall");
        long number = -1;
        if (in >> number && number == SYS_openat)
            return true;
    }
    return false;
}

// User data for a command's callbacks. The counters are atomic because a load callback can arrive
// while the test thread merely polls. The callbacks keep a raw pointer to the object, so it must
// neither move nor die while they can still run; the tests size their vectors once and never grow
// them.
struct Producer
{
    std::atomic<int> loads{0};
    // -1 means no load callback has run yet, which keeps that case apart from a reported failure
    // (0).
    std::atomic<int> loadSuccess{-1};
    std::atomic<int> uploads{0};
    std::vector<int> results{kAsyncUploadDone};
    std::string firstBytes;

    AsyncUploadCallbacks Callbacks() { return {&OnLoad, &OnUpload, this}; }

    static JobFence OnLoad(int success, const AsyncUploadCallbackData& data)
    {
        Producer& self = *static_cast<Producer*>(data.userData);
        // A command without a read, or a failed one, may bring no bytes, so the buffer is touched
        // only when four were read.
        if (success && data.buffer != nullptr && data.readSize >= 4)
            self.firstBytes.assign(static_cast<const char*>(data.buffer), 4);
        // The order matters: the bytes and the success value are stored before the count rises, so
        // a test that sees loads reach 1 can read both.
        self.loadSuccess.store(success);
        self.loads.fetch_add(1);
        return JobFence();
    }
    static int OnUpload(GfxDevice&, const AsyncUploadCallbackData& data)
    {
        Producer& self = *static_cast<Producer*>(data.userData);
        // The count before the increment is the index into the script. With three results, calls
        // 0, 1 and 2 take one each and call 3 gets the last again. The script must not be empty,
        // or size() - 1 would wrap around.
        const int call = self.uploads.fetch_add(1);
        return self.results[std::min<size_t>(call, self.results.size() - 1)];
    }
};

AsyncUploadSettings Settings(int bufferSizeMB, bool persistent = true)
{
    AsyncUploadSettings settings;
    settings.bufferSizeMB = bufferSizeMB;
    settings.persistentBuffer = persistent;
    return settings;
}

class AsyncUpload : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        CreateAsyncReadManager();
        // The process id keeps test processes that run at the same time out of each other's files.
        m_Folder = testing::TempDir() + "asyncupload-" + std::to_string(getpid()) + "/";
        mkdir(m_Folder.c_str(), 0777);
        m_Manager = new AsyncUploadManager();
    }
    void TearDown() override
    {
        // The manager goes before the pipe's writer and the folder because its destructor waits
        // for reads in flight, which may still use them. This is a no-op where a test has already
        // deleted the manager and cleared the pointer.
        delete m_Manager;
        if (m_Writer >= 0)
            close(m_Writer);
        // Each run writes megabytes of read fixtures; leaving them fills the temporary disk.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
        TextureDeviceTest::TearDown();
    }

    // A file of `size` bytes that starts with "DATA".
    std::string WriteFile(const std::string& name, size_t size)
    {
        const std::string path = m_Folder + name;
        // A size of 64 gives "DATA" and 60 fillers. A size below 4 would still give a 4-byte file,
        // since replace can lengthen the string.
        std::string bytes(size, 'x');
        bytes.replace(0, 4, "DATA");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A pipe whose first read holds the reader in its open until UnblockPipe.
    std::string MakePipe()
    {
        // A name of its own: the reader keeps the files it opened, a pipe's end included.
        static int s_Count = 0;
        m_Pipe = m_Folder + "pipe" + std::to_string(++s_Count);
        // mkfifo fails on a name that already exists.
        unlink(m_Pipe.c_str());
        EXPECT_EQ(0, mkfifo(m_Pipe.c_str(), 0666));
        return m_Pipe;
    }
    void UnblockPipe()
    {
        // Opening for reading and writing does not wait for a peer, whereas a non-blocking
        // write-only open fails while no reader has the pipe open. The descriptor stays open until
        // TearDown, so later opens of the same pipe do not block either.
        m_Writer = open(m_Pipe.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(m_Writer, 0);
        // Enough for the largest use of the pipe here, 32 reads of 16 bytes, which is 512.
        const std::string bytes(4096, 'p');
        ASSERT_EQ(ssize_t(bytes.size()), write(m_Writer, bytes.data(), bytes.size()));
    }
    // A slice of zero or less still delivers the settings and schedules commands, but runs no
    // upload callback.
    void Update(int sliceMs, const AsyncUploadSettings& settings = Settings(4))
    {
        m_Manager->TimeSlicedUpdate(GetGfxDevice(), sliceMs, settings);
    }
    // Updates until the handle is done (false after a generous time).
    bool UpdateUntilDone(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings = Settings(4))
    {
        // The updates are part of the wait: upload callbacks run only inside a slice, so polling
        // the handle alone would not bring it to an end.
        return threadtests::WaitUntil(
            [&]
            {
                Update(5, settings);
                return AsyncUploadManager::IsDone(handle);
            },
            20.0);
    }

    AsyncUploadManager* m_Manager = nullptr;
    std::string m_Folder;
    std::string m_Pipe;
    int m_Writer = -1;
};

TEST_F(AsyncUpload, NothingIsScheduledBeforeTheFirstUpdateDeliversTheBufferSize)
{
    const std::string path = WriteFile("a.bin", 64);
    Producer read, noRead;
    const AsyncUploadHandle withRead = m_Manager->QueueUploadCommand(path.c_str(), 0, 64, 0, read.Callbacks());
    const AsyncUploadHandle withoutRead = m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, noRead.Callbacks());
    EXPECT_EQ(1u, withRead.version);
    EXPECT_EQ(2, m_Manager->GetPendingCount());
    EXPECT_EQ(0, m_Manager->CountBusyReadSlots());
    EXPECT_EQ(0, read.loads.load() + noRead.loads.load());
    EXPECT_EQ(0, m_Manager->GetRingCapacity());

    ASSERT_TRUE(UpdateUntilDone(withRead));
    ASSERT_TRUE(UpdateUntilDone(withoutRead));
    EXPECT_EQ(1, read.loadSuccess.load());
    EXPECT_EQ("DATA", read.firstBytes);
    EXPECT_EQ(1, noRead.loadSuccess.load()) << "nothing to read counts as a completed read";
    EXPECT_EQ(1, read.uploads.load());
    EXPECT_EQ(0, m_Manager->GetPendingCount());
}

TEST_F(AsyncUpload, AReadOfSizeZeroUsesNoSlotAndThe33rdReadWaitsWithEverythingBehindIt)
{
    Update(0); // delivers the buffer size
    const std::string pipe = MakePipe();
    const std::string file = WriteFile("b.bin", 64);
    // Index 0 has no read, 1 to 32 read the pipe, 33 reads a file and 34 again has no read.
    std::vector<Producer> producers(35);
    std::vector<AsyncUploadHandle> handles;
    Producer& first = producers[0];
    handles.push_back(m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, first.Callbacks()));
    EXPECT_EQ(1, first.loads.load()) << "a command without a read starts its load at once";
    EXPECT_EQ(0, m_Manager->CountBusyReadSlots());
    for (int i = 1; i <= 32; ++i)
        handles.push_back(m_Manager->QueueUploadCommand(pipe.c_str(), 0, 16, 0, producers[i].Callbacks()));
    // The first read is stuck in the pipe's open, so none of the 32 can give its slot back.
    EXPECT_EQ(32, m_Manager->CountBusyReadSlots());
    Producer& waiting = producers[33];
    Producer& noReadBehind = producers[34];
    handles.push_back(m_Manager->QueueUploadCommand(file.c_str(), 0, 64, 0, waiting.Callbacks()));
    handles.push_back(m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, noReadBehind.Callbacks()));
    Update(5);
    EXPECT_EQ(0, waiting.loads.load());
    EXPECT_EQ(0, noReadBehind.loads.load()) << "commands start strictly in queue order";
    // 35 commands were queued and the update finished only the first, which leaves 32 on the pipe
    // and the two behind them.
    EXPECT_EQ(34, m_Manager->GetPendingCount());
    EXPECT_TRUE(AsyncUploadManager::IsDone(handles[0]));

    UnblockPipe();
    for (const AsyncUploadHandle& handle : handles)
        ASSERT_TRUE(UpdateUntilDone(handle));
    EXPECT_EQ(1, waiting.loadSuccess.load());
    EXPECT_EQ(1, noReadBehind.loadSuccess.load());
    EXPECT_EQ(0, m_Manager->CountBusyReadSlots());
}

TEST_F(AsyncUpload, ACommandLargerThanTheRingWaitsForItToEmptyThenGetsARingOfItsOwnThatIdleReleases)
{
    const std::string small = WriteFile("small.bin", 1 << 20);
    const std::string large = WriteFile("large.bin", 6 << 20);
    Update(0, Settings(4));
    Producer holder;
    // Two deferrals keep the 1 MB block alive over two slices, long enough to see the large
    // command wait.
    holder.results = {kAsyncUploadCallNextSlice, kAsyncUploadCallNextSlice, kAsyncUploadDone};
    const AsyncUploadHandle held = m_Manager->QueueUploadCommand(small.c_str(), 0, 1 << 20, 0, holder.Callbacks());
    // No update runs in this wait, so the read must have been started by the queueing call itself.
    ASSERT_TRUE(threadtests::WaitUntil([&] { return holder.loads.load() == 1; }, 20.0));
    EXPECT_EQ(4 << 20, m_Manager->GetRingCapacity());

    // The load callback may be seen before the read's slot is free. Only from zero busy slots does
    // the next check prove that the large command took none.
    ASSERT_TRUE(threadtests::WaitUntil([&] { return m_Manager->CountBusyReadSlots() == 0; }, 20.0));
    Producer big;
    const AsyncUploadHandle bigHandle = m_Manager->QueueUploadCommand(large.c_str(), 0, 6 << 20, 0, big.Callbacks());
    EXPECT_EQ(0, m_Manager->CountBusyReadSlots()) << "the ring holds a live block: the command waits";
    Update(5, Settings(4)); // first deferral
    EXPECT_EQ(1, holder.uploads.load()) << "a deferred command is not called again in the same slice";
    EXPECT_EQ(0, big.loads.load());
    EXPECT_EQ(4 << 20, m_Manager->GetRingCapacity());

    ASSERT_TRUE(UpdateUntilDone(held, Settings(4)));
    // Slices of zero let the large command load but not upload, so its block is still alive when
    // the capacity is checked.
    ASSERT_TRUE(threadtests::WaitUntil(
        [&]
        {
            Update(0, Settings(4));
            return big.loads.load() == 1;
        },
        20.0));
    // The ring is made for this one command: its 6291456 bytes plus 8, and not the configured 4
    // MB.
    EXPECT_EQ((6 << 20) + 8, m_Manager->GetRingCapacity());
    ASSERT_TRUE(UpdateUntilDone(bigHandle, Settings(4)));
    Update(0, Settings(4));
    EXPECT_EQ(0, m_Manager->GetRingCapacity()) << "an idle ring of another size goes even when persistent";

    Producer next;
    const AsyncUploadHandle nextHandle = m_Manager->QueueUploadCommand(small.c_str(), 0, 1024, 0, next.Callbacks());
    EXPECT_EQ(4 << 20, m_Manager->GetRingCapacity());
    ASSERT_TRUE(UpdateUntilDone(nextHandle, Settings(4)));
    Update(0, Settings(4));
    EXPECT_EQ(4 << 20, m_Manager->GetRingCapacity()) << "the configured persistent ring stays";
    Update(0, Settings(4, false));
    EXPECT_EQ(0, m_Manager->GetRingCapacity()) << "without the persistent flag an idle ring goes";
}

TEST_F(AsyncUpload, ASliceOfZeroRunsNoCallbackButMovesDeferredCommandsAndSchedules)
{
    Update(0);
    Producer again, later;
    again.results = {kAsyncUploadCallAgain, kAsyncUploadCallAgain, kAsyncUploadDone};
    later.results = {kAsyncUploadCallNextSlice, kAsyncUploadDone};
    const AsyncUploadHandle againHandle = m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, again.Callbacks());
    const AsyncUploadHandle laterHandle = m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, later.Callbacks());
    Update(0);
    Update(-3);
    EXPECT_EQ(0, again.uploads.load() + later.uploads.load());

    Update(1000);
    // The script is used up in one slice: two requests to be called again, then done. The other
    // command asked for the next slice and so ran once.
    EXPECT_EQ(3, again.uploads.load()) << "a command asking to be called again may run again in the slice";
    EXPECT_TRUE(AsyncUploadManager::IsDone(againHandle));
    EXPECT_EQ(1, later.uploads.load());
    EXPECT_FALSE(AsyncUploadManager::IsDone(laterHandle));
    Update(0); // moves nothing new: the deferred command already went back to the ready queue
    Update(1000);
    EXPECT_TRUE(AsyncUploadManager::IsDone(laterHandle));
}

TEST_F(AsyncUpload, AFailedReadReachesTheLoadCallbackAndCompletesWithoutAnUpload)
{
    LogCapture capture;
    Update(0);
    Producer producer;
    const std::string missing = m_Folder + "missing.bin";
    const AsyncUploadHandle handle = m_Manager->QueueUploadCommand(missing.c_str(), 0, 64, 0, producer.Callbacks());
    ASSERT_TRUE(UpdateUntilDone(handle));
    // The initial value was -1, so 0 shows that the load callback did run and was told of the
    // failure.
    EXPECT_EQ(0, producer.loadSuccess.load());
    EXPECT_EQ(0, producer.uploads.load());
    EXPECT_EQ(0, m_Manager->GetPendingCount());
    EXPECT_EQ(0, m_Manager->CountBusyReadSlots());
}

// Larger than any upload buffer can be: the command fails with an error instead of holding the
// queue (and whoever waits on it) for ever, and the command behind it still runs.
TEST_F(AsyncUpload, ACommandNoBufferCanHoldFailsAndTheNextOneRuns)
{
    LogCapture capture;
    Update(0);
    Producer producer;
    const std::string path = WriteFile("small.bin", 64);
    // The size is 2 GiB, 2147483648 bytes. The file exists, so the failure comes from the size and
    // not from a missing file.
    const AsyncUploadHandle huge = m_Manager->QueueUploadCommand(path.c_str(), 0, 0x80000000u, 0, producer.Callbacks());
    const AsyncUploadHandle next = m_Manager->QueueUploadCommand(path.c_str(), 0, 64, 0, producer.Callbacks());
    ASSERT_TRUE(UpdateUntilDone(huge));
    ASSERT_TRUE(UpdateUntilDone(next));
    EXPECT_TRUE(capture.Contains("do not fit an upload buffer; the upload fails")) << capture.Text();
    EXPECT_EQ(1, producer.loadSuccess.load()) << "only the second command loads";
    EXPECT_EQ(0, m_Manager->GetPendingCount());
}

TEST_F(AsyncUpload, AHandleStaysDoneAfterItsRecordServesALaterCommand)
{
    Update(0);
    Producer one, two;
    const AsyncUploadHandle first = m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, one.Callbacks());
    Update(100);
    ASSERT_TRUE(AsyncUploadManager::IsDone(first));
    // The only result repeats, so this command stays pending for the checks below.
    two.results = {kAsyncUploadCallNextSlice};
    const AsyncUploadHandle second = m_Manager->QueueUploadCommand(nullptr, 0, 0, 0, two.Callbacks());
    EXPECT_EQ(first.command, second.command) << "the record was reused";
    // Both handles name the same record, and only the version tells the finished use from the
    // pending one.
    EXPECT_EQ(first.version + 1, second.version);
    EXPECT_TRUE(AsyncUploadManager::IsDone(first));
    EXPECT_FALSE(AsyncUploadManager::IsDone(second));
    EXPECT_TRUE(AsyncUploadManager::IsDone(AsyncUploadHandle())) << "no command: nothing pending";
}

TEST_F(AsyncUpload, ExtraSpaceFollowsTheReadBytesInTheSameBlock)
{
    const std::string path = WriteFile("c.bin", 100);
    Update(0);
    struct Seen
    {
        std::atomic<long> gap{-1};
        std::atomic<uint32_t> extra{0};
    } seen;
    // The lambda captures nothing so that it can serve as a plain callback, and reaches its state
    // through the user data. The upload callback is null, and the command still completes.
    AsyncUploadCallbacks callbacks = {[](int, const AsyncUploadCallbackData& data)
                                      {
                                          Seen& s = *static_cast<Seen*>(data.userData);
                                          s.gap =
                                              static_cast<char*>(data.extraBuffer) - static_cast<char*>(data.buffer);
                                          s.extra = data.extraSize;
                                          return JobFence();
                                      },
                                      nullptr, &seen};
    const AsyncUploadHandle handle = m_Manager->QueueUploadCommand(path.c_str(), 0, 100, 50, callbacks);
    ASSERT_TRUE(UpdateUntilDone(handle));
    // The extra space starts right behind the 100 bytes read, with no padding in between.
    EXPECT_EQ(100, seen.gap.load());
    EXPECT_EQ(50u, seen.extra.load());
}

// Reads still in flight when the manager goes complete first (as failures for the ones never
// started), so no completion reaches freed slots.
TEST_F(AsyncUpload, DestructionWaitsForTheReadsInFlight)
{
    Update(0);
    const std::string pipe = MakePipe();
    std::vector<Producer> producers(3);
    for (Producer& producer : producers)
        m_Manager->QueueUploadCommand(pipe.c_str(), 0, 16, 0, producer.Callbacks());
    ASSERT_EQ(3, m_Manager->CountBusyReadSlots());
    // The read thread must be held in the pipe's open before the manager goes; on a loaded machine
    // it may not have reached it yet (where system calls cannot be read, a pause stands in).
    if (!threadtests::WaitUntil(&SomeThreadIsOpeningAFile, 5.0))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::atomic<bool> destroyed{false};
    // The delete blocks until the held read ends, so it runs on a thread of its own while this one
    // unblocks the pipe.
    std::thread destroyer(
        [&]
        {
            delete m_Manager;
            destroyed = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load()) << "the first read is still held in its open";
    UnblockPipe();
    destroyer.join();
    // TearDown deletes the manager too, so the pointer must be cleared.
    m_Manager = nullptr;
    // Each command gets exactly one load callback, cancelled or not, so a producer can count on
    // hearing the outcome.
    for (Producer& producer : producers)
        EXPECT_EQ(1, producer.loads.load());
    EXPECT_EQ(0, producers[2].loadSuccess.load()) << "a read never started is cancelled";
}

TEST_F(AsyncUpload, TheDeviceRunsTheUpdateAndTheWaitThroughTheManager)
{
    AsyncUploadManager* engineManager = GetAsyncUploadManagerPtr();
    if (engineManager == nullptr)
        GTEST_SKIP() << "no engine manager in this runtime";
    Producer producer;
    // This delivers the buffer size to the engine's manager, which the fixture's own updates do
    // not reach.
    GetGfxDevice().AsyncUploadTimeSlicedUpdate(0, Settings(4));
    const AsyncUploadHandle handle = engineManager->QueueUploadCommand(nullptr, 0, 0, 0, producer.Callbacks());
    GetGfxDevice().WaitOnAsyncUpload(handle, Settings(4));
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    // The test ran no slice with time in it, so the upload callback must have run inside the wait.
    EXPECT_EQ(1, producer.uploads.load());
}
} // namespace
