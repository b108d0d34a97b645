/*
 * Checks how paths are routed to handlers, made absolute and enumerated, and how the current
 * folder, the player data archive and the process-wide file system behave. Tests that build their
 * own VirtualFileSystem can mount freely, because its handler list dies with it. Entries and
 * accessors made from a bare path route through the process's file system instead, so those tests
 * mount their fakes there and must take them off again. The current folder and the archive factory
 * are process globals too: tests that change them restore them, or later tests in the same run
 * would see the leftovers.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
// Copies by length, so the text is not cut at an embedded zero byte, and gives gtest a std::string
// it can compare and print.
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Mounts handlers into the process's file system for one test and unmounts them afterwards.
class MountedHandlers
{
public:
    // Also runs when a failed ASSERT leaves the test early. The handlers must still be alive here,
    // so this object has to be declared after them: locals are destroyed in reverse order.
    ~MountedHandlers()
    {
        for (FileSystemHandler* handler : m_Handlers)
            GetVirtualFileSystem().UnmountHandler(handler);
    }
    bool Mount(FileSystemHandler* handler)
    {
        // Recorded before the mount is tried. A handler that was refused is harmless in the list,
        // since unmounting one that is not mounted just returns false.
        m_Handlers.push_back(handler);
        return GetVirtualFileSystem().MountHandler(handler);
    }

private:
    std::vector<FileSystemHandler*> m_Handlers;
};

// Restores the current folder when the test ends.
class CurrentFolderGuard
{
public:
    // The folder is saved on construction, so the guard must come before the test's first
    // SetCurrentFolder.
    CurrentFolderGuard() : m_Saved(Str(VirtualFileSystem::GetCurrentFolder())) {}
    ~CurrentFolderGuard() { VirtualFileSystem::SetCurrentFolder(m_Saved.c_str()); }

private:
    std::string m_Saved;
};
} // namespace

TEST(VirtualFileSystem, RoutesToTheLastMountedHandlerThatClaimsThePath)
{
    VirtualFileSystem fileSystem(kMemFile);
    FileSystemHandler* local = fileSystem.GetLocalHandler();
    EXPECT_EQ(local, fileSystem.GetRootHandler());
    EXPECT_EQ(local, fileSystem.FindHandler("/any/path"));
    EXPECT_EQ(local, fileSystem.FindHandler("mem:/file")); // the memory handler is not mounted
    EXPECT_EQ(nullptr, fileSystem.GetArchiveHandler());

    FakeFileSystemHandler assets("res:", "Assets");
    FakeFileSystemHandler wide("res:", "Wide");
    FakeFileSystemHandler other("other:");
    EXPECT_FALSE(fileSystem.MountHandler(nullptr));
    EXPECT_TRUE(fileSystem.MountHandler(&assets));
    EXPECT_FALSE(fileSystem.MountHandler(&assets)); // once only
    EXPECT_TRUE(fileSystem.MountHandler(&other));
    EXPECT_EQ(&assets, fileSystem.FindHandler("res:icon"));
    EXPECT_EQ(&other, fileSystem.FindHandler("other:x"));
    // The prefix is not at the start of this path, so no mounted handler claims it and the root
    // handler answers.
    EXPECT_EQ(local, fileSystem.FindHandler("/res:icon"));

    // Both handlers claim "res:". The list is now assets, other, wide and is searched from the
    // back, so wide wins until it is unmounted.
    EXPECT_TRUE(fileSystem.MountHandler(&wide));
    EXPECT_EQ(&wide, fileSystem.FindHandler("res:icon")); // newest first

    EXPECT_TRUE(fileSystem.UnmountHandler(&wide));
    EXPECT_FALSE(fileSystem.UnmountHandler(&wide));
    EXPECT_EQ(&assets, fileSystem.FindHandler("res:icon"));
    EXPECT_TRUE(fileSystem.UnmountHandler(&assets));
    // The remaining handler keeps serving its paths.
    EXPECT_EQ(&other, fileSystem.FindHandler("other:x"));
    EXPECT_EQ(local, fileSystem.FindHandler("res:icon"));
    EXPECT_TRUE(fileSystem.UnmountHandler(&other));
    // Mounting the same handler twice left a single copy: it is gone after one unmount.
    EXPECT_EQ(local, fileSystem.FindHandler("other:x"));
}

TEST(VirtualFileSystem, EntriesAndAccessorsReachTheMountedHandler)
{
    FakeFileSystemHandler assets("res:");
    assets.AddFile("res:greeting", "hello");
    MountedHandlers mounted;
    ASSERT_TRUE(mounted.Mount(&assets));

    FileEntry entry("res:greeting");
    EXPECT_EQ(&assets, entry.GetHandler());
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(5u, entry.Size());
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("res:greeting", kFileOpenRead));
    char buffer[8] = {};
    uint64_t count = 0;
    // Asking for 8 bytes of a 5 byte file succeeds. The shortfall shows only in count, which is 5,
    // so callers must use count and not the requested size.
    EXPECT_TRUE(accessor.Read(8, buffer, &count));
    EXPECT_EQ("hello", std::string(buffer, count));
    EXPECT_TRUE(accessor.Close());

    // The default bodies: not supported, with the error in the entry.
    EXPECT_FALSE(assets.IsSymLink(entry));
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.GetError());
    // Clears the error left by IsSymLink. Otherwise the check after GetFileLocation would pass
    // even if that call set nothing.
    entry.SetError(kFileSystemErrorNone);
    core::string where;
    uint64_t offset = 0;
    uint64_t size = 0;
    EXPECT_FALSE(entry.GetFileLocation(where, offset, size));
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.GetError());
    EXPECT_EQ(0, assets.GetLastModified(entry));
    EXPECT_FALSE(entry.SetAttributes(1, 1));
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_EQ(nullptr, assets.LastPathComponent("res:a/b"));
    const FileSystemReservedValue reserved = assets.ReservedValue(entry);
    // The OR of the four words is zero only if each of them is zero.
    EXPECT_EQ(0u, reserved.words[0] | reserved.words[1] | reserved.words[2] | reserved.words[3]);
    // DeleteRecursive gives the deletion's own answer.
    EXPECT_FALSE(assets.DeleteRecursive(entry));
    EXPECT_EQ(1, assets.m_Deletes);
}

TEST(VirtualFileSystem, AbsolutePaths)
{
    CurrentFolderGuard guard;
    VirtualFileSystem& fileSystem = GetVirtualFileSystem();
    EXPECT_TRUE(fileSystem.IsAbsolutePath("/x"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath("x"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath("~/x"));
    EXPECT_FALSE(fileSystem.IsAbsolutePath(nullptr));
    EXPECT_EQ("/abs/path", Str(fileSystem.ToAbsolutePath("/abs/path")));

    // Relative paths join the current folder; without one, the working directory.
    VirtualFileSystem::SetCurrentFolder("");
    char cwd[1040];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    EXPECT_EQ(std::string(cwd) + "/rel/x", Str(fileSystem.ToAbsolutePath("rel/x")));
    VirtualFileSystem::SetCurrentFolder("/data/folder/");
    // The folder already ends in a slash, and the join does not add a second one.
    EXPECT_EQ("/data/folder/rel/x", Str(fileSystem.ToAbsolutePath("rel/x")));
    EXPECT_EQ("/data/folder/", Str(GetCurrentDirectory()));

    LocalFileSystemPosix& local = static_cast<LocalFileSystemPosix&>(*fileSystem.GetLocalHandler());
    // The expected text is built from the handler's own home folder, so the result does not depend
    // on the account that runs the test.
    EXPECT_EQ(Str(local.GetHomeFolder()) + "/notes", Str(fileSystem.ToAbsolutePath("~/notes")));
    LocalFileSystemPosix injected(core::string("/home/tester"));
    EXPECT_EQ("/home/tester/notes", Str(injected.ToAbsolutePath("~/notes")));
    // The tilde is replaced by the home folder and the rest is appended as it stands, with no
    // separator put in: "~file" becomes "/home/tester" followed by "file".
    EXPECT_EQ("/home/testerfile", Str(injected.ToAbsolutePath("~file")));

    // A mounted handler that finds the path absolute keeps it; one that resolves relative paths
    // gives its own form.
    FakeFileSystemHandler assets("res:");
    MountedHandlers mounted;
    ASSERT_TRUE(mounted.Mount(&assets));
    EXPECT_TRUE(fileSystem.IsAbsolutePath("res:x"));
    EXPECT_EQ("res:x", Str(fileSystem.ToAbsolutePath("res:x")));
    // The fake neither finds "y" absolute nor resolves relative paths yet, so the local handler
    // joins it to the current folder set above.
    EXPECT_EQ("/data/folder/y", Str(fileSystem.ToAbsolutePath("y")));
    assets.m_ResolvesRelativePaths = true;
    EXPECT_EQ("res:y", Str(fileSystem.ToAbsolutePath("y")));
}

TEST(VirtualFileSystem, CurrentFolder)
{
    CurrentFolderGuard guard;
    VirtualFileSystem::SetCurrentFolder("/first");
    EXPECT_EQ("/first", Str(VirtualFileSystem::SetCurrentFolder("C:\\second")));
    EXPECT_EQ("C:\\second", Str(VirtualFileSystem::GetCurrentFolder())); // not converted

    // As long as the whole buffer, which makes it the shortest text that is refused: the
    // terminating zero needs one more byte.
    const std::string tooLong(kFileSystemMaxPath, 'x');
    LogCapture capture;
    // A refused call also returns the folder in force, so the return value alone does not tell
    // success from failure.
    EXPECT_EQ("C:\\second", Str(VirtualFileSystem::SetCurrentFolder(tooLong.c_str())));
    EXPECT_TRUE(capture.Contains("Current folder is too long")) << capture.Text();
    EXPECT_EQ("C:\\second", Str(VirtualFileSystem::GetCurrentFolder()));
}

TEST(VirtualFileSystem, EnumerateTakesThePathAsGiven)
{
    FakeFileSystemHandler assets("res:");
    assets.AddFile("res:dir/a", "1");
    assets.AddFile("res:dir\\b", "2");
    assets.AddFile("res:dirt/c", "3");
    MountedHandlers mounted;
    ASSERT_TRUE(mounted.Mount(&assets));
    FileSystemEntryList list(kMemTempAlloc);
    // Only "res:dir/a" lies in the folder. "res:dir\b" keeps its backslash and does not match, and
    // "res:dirt/c" merely shares the leading letters.
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate("res:dir", list, false));
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("res:dir/a", list[0].path);

    // An entry converts its separators; the enumeration did not.
    EXPECT_STREQ("res:dir/b", FileEntry("res:dir\\b").GetPath());

    // This overload builds a FileEntry from each path found, and each entry is routed anew, which
    // is how it arrives at the mounted fake.
    dynamic_array<FileEntry> entries(kMemTempAlloc);
    ASSERT_TRUE(GetVirtualFileSystem().Enumerate("res:dir", entries, false));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(&assets, entries[0].GetHandler());
}

namespace
{
// Stands in for the archive module through static functions, because the factory holds plain
// function pointers that carry no object. What the tests set or inspect therefore lives in
// function-local statics shared by the whole run. Created follows one handler at a time: Create
// overwrites it and Destroy sets it to null, which lets a test see that the file system gave its
// handler back.
struct FakeArchives
{
    static FakeFileSystemHandler*& Created()
    {
        static FakeFileSystemHandler* s_Created = nullptr;
        return s_Created;
    }
    static bool& MountSucceeds()
    {
        static bool s_Succeeds = true;
        return s_Succeeds;
    }
    static std::string& MountFolder()
    {
        static std::string s_Folder;
        return s_Folder;
    }
    static FileSystemHandler* Create(MemLabelId, const char* mountFolder)
    {
        MountFolder() = mountFolder;
        Created() = new FakeFileSystemHandler("", "Archive");
        return Created();
    }
    static void Destroy(FileSystemHandler* handler, MemLabelId)
    {
        delete handler;
        Created() = nullptr;
    }
    static bool Mount(FileSystemHandler* handler, const char*)
    {
        // The file is added whatever MountSucceeds says; the flag only decides the answer given to
        // the installer.
        static_cast<FakeFileSystemHandler*>(handler)->AddFile("/packed/file", "packed");
        return MountSucceeds();
    }
};

// Must outlive the file systems that use it: they keep the pointer and call destroy through it in
// their destructor.
const ArchiveFileSystemFactory kFakeArchiveFactory = {&FakeArchives::Create, &FakeArchives::Destroy,
                                                      &FakeArchives::Mount};

class InstallPlayerDataArchiveTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        VirtualFileSystem::SetArchiveFileSystemFactory(&kFakeArchiveFactory);
        // Reset for each test, as the flag is static and one test leaves it false.
        FakeArchives::MountSucceeds() = true;
    }
    void TearDown() override
    {
        // Brings back the regular factory, also after a test that set it to null. File systems
        // made in the test body are already gone by now.
        VirtualFileSystem::SetArchiveFileSystemFactory(&kArchiveFileSystemFactory);
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(InstallPlayerDataArchiveTest, MissingArchiveFailsSilently)
{
    VirtualFileSystem fileSystem(kMemFile);
    LogCapture capture;
    // The archive file was never written, so the call returns before it logs, asks the factory for
    // a handler or touches the root handler.
    EXPECT_FALSE(fileSystem.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
    EXPECT_EQ("", capture.Text());
    EXPECT_EQ(fileSystem.GetLocalHandler(), fileSystem.GetRootHandler());
    EXPECT_EQ(nullptr, FakeArchives::Created());
}

TEST_F(InstallPlayerDataArchiveTest, InstalledArchiveIsAskedBeforeTheLocalFileSystem)
{
    WriteFile("data.tevra3d", "archive");
    {
        VirtualFileSystem fileSystem(kMemFile);
        LogCapture capture;
        ASSERT_TRUE(fileSystem.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
        EXPECT_TRUE(capture.Contains("Loading player data from " + PathOf("data.tevra3d"))) << capture.Text();
        EXPECT_EQ(m_Root, FakeArchives::MountFolder());
        FileSystemHandler* root = fileSystem.GetRootHandler();
        EXPECT_STREQ("Chain", root->GetName());
        EXPECT_EQ(FakeArchives::Created(), fileSystem.GetArchiveHandler());
        // With nothing mounted, every path goes to the root handler, which is now the chain.
        EXPECT_EQ(root, fileSystem.FindHandler(PathOf("data.tevra3d").c_str()));

        // Served from the archive, and local files still fall through.
        FileEntry packed("/packed/file", root);
        EXPECT_TRUE(packed.Exists());
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(packed, kFileOpenRead));
        // After the open, the accessor's entry names the archive handler itself and not the chain
        // it was opened through.
        EXPECT_EQ(FakeArchives::Created(), accessor.GetEntry().GetHandler());
        accessor.Close();
        FileEntry local(PathOf("data.tevra3d").c_str(), root);
        EXPECT_TRUE(local.Exists());
        // The 7 bytes of "archive" written at the top of the test, read through the chain from the
        // local file system.
        EXPECT_EQ(7u, local.Size());

        // A second installation reuses the archive handler and the chain.
        FileSystemHandler* archive = fileSystem.GetArchiveHandler();
        ASSERT_TRUE(fileSystem.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
        EXPECT_EQ(archive, fileSystem.GetArchiveHandler());
        EXPECT_EQ(root, fileSystem.GetRootHandler());
    }
    EXPECT_EQ(nullptr, FakeArchives::Created()); // destroyed with the file system
}

TEST_F(InstallPlayerDataArchiveTest, ArchiveThatCannotBeMountedIsReported)
{
    WriteFile("data.tevra3d", "broken");
    // The handler is still created; only mounting the archive into it fails.
    FakeArchives::MountSucceeds() = false;
    VirtualFileSystem fileSystem(kMemFile);
    LogCapture capture;
    EXPECT_FALSE(fileSystem.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
    EXPECT_TRUE(capture.Contains("Failed to install Player data archive: " + PathOf("data.tevra3d") + "!"))
        << capture.Text();

    // Without an archive module nothing can be mounted either.
    VirtualFileSystem::SetArchiveFileSystemFactory(nullptr);
    // A new object is needed here. The first one already holds an archive handler and would reuse
    // it without looking at the factory again.
    VirtualFileSystem bare(kMemFile);
    capture.Clear();
    EXPECT_FALSE(bare.InstallPlayerDataArchive(m_Root.c_str(), PathOf("data.tevra3d").c_str()));
    EXPECT_TRUE(capture.Contains("Failed to install Player data archive")) << capture.Text();
    // No handler was created, so no chain was built and the root is still the local handler.
    EXPECT_EQ(bare.GetLocalHandler(), bare.GetRootHandler());
}

// Three readers route without pause while the main thread changes the handler list. The "a:"
// handler stays mounted throughout and "/local" belongs to no fake, so both answers must stay
// constant however the threads interleave. An atomic counter collects the mismatches, and the main
// thread checks it once the readers have ended.
TEST(VirtualFileSystem, RoutingWhileHandlersMountAndUnmount)
{
    VirtualFileSystem fileSystem(kMemFile);
    FakeFileSystemHandler handlers[4] = {FakeFileSystemHandler("a:"), FakeFileSystemHandler("b:"),
                                         FakeFileSystemHandler("c:"), FakeFileSystemHandler("d:")};
    ASSERT_TRUE(fileSystem.MountHandler(&handlers[0]));
    std::atomic<bool> stop{false};
    std::atomic<int> misrouted{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    if (fileSystem.FindHandler("a:file") != &handlers[0])
                        ++misrouted;
                    if (fileSystem.FindHandler("/local") != fileSystem.GetLocalHandler())
                        ++misrouted;
                }
            });
    }
    for (int round = 0; round < 2000; ++round)
    {
        // Cycles through handlers 1, 2 and 3: rounds 0, 1, 2 and 3 use "b:", "c:", "d:" and "b:"
        // again. Handler 0 is never touched.
        FakeFileSystemHandler& handler = handlers[1 + round % 3];
        // EXPECT and not ASSERT: an early return would destroy threads that were not joined, and
        // that terminates the process.
        EXPECT_TRUE(fileSystem.MountHandler(&handler));
        EXPECT_TRUE(fileSystem.UnmountHandler(&handler));
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misrouted.load());
}

TEST(VirtualFileSystem, SingletonLifecycle)
{
    // Code that runs before the runtime start-up gets one created on first use.
    VirtualFileSystem& first = GetVirtualFileSystem();
    EXPECT_EQ(&first, GetVirtualFileSystemIfExists());
    CreateVirtualFileSystem(); // a second creation keeps the one there is
    EXPECT_EQ(&first, GetVirtualFileSystemIfExists());
    EXPECT_EQ(first.GetLocalHandler(), &GetLocalFileSystemHandler());

    // The reference first dangles from here on and must not be used again.
    DestroyVirtualFileSystem();
    EXPECT_EQ(nullptr, GetVirtualFileSystemIfExists());
    DestroyVirtualFileSystem(); // nothing left to destroy
    // Also leaves a file system in place for the tests that run after this one.
    CreateVirtualFileSystem();
    ASSERT_NE(nullptr, GetVirtualFileSystemIfExists());
    // An entry made from a path alone finds the new object's local handler, so routing does not
    // hold on to the destroyed one.
    EXPECT_EQ(GetVirtualFileSystemIfExists()->GetLocalHandler(), FileEntry("/x").GetHandler());
}
