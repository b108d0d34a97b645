/*
 * Pins how HandlerChain passes questions on to the handlers added to it. The first test fixes what
 * a chain without handlers answers. The others put the local file system and an in-memory archive
 * behind one chain, with real files in a temporary folder and archive files named by the same kind
 * of absolute path, so the content, size or counter shows who answered. A refusal from the archive
 * sends the question on to the local handler, while Enumerate gathers from both.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

TEST(HandlerChain, EmptyChainAnswersNothing)
{
    HandlerChain chain;
    FileEntry entry("/some/path", &chain);
    EXPECT_EQ(&chain, entry.GetHandler());
    EXPECT_EQ(&chain, entry.GetAccessor());
    EXPECT_STREQ("Chain", chain.GetName());

    char buffer[4];
    // Starts at 7 so that the 0 expected below proves that the chain wrote it.
    uint64_t count = 7;
    EXPECT_FALSE(chain.Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(chain.Read(entry, 4, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(chain.ReadAt(entry, 0, 4, buffer, &count));
    EXPECT_FALSE(chain.Write(entry, 4, buffer, &count));
    EXPECT_FALSE(chain.WriteAt(entry, 0, 4, buffer, &count));
    EXPECT_FALSE(chain.Seek(entry, 0, kFileOriginBegin));
    EXPECT_EQ(0u, chain.Position(entry));
    EXPECT_FALSE(chain.SetLength(entry, 0));
    EXPECT_TRUE(chain.Close(entry)); // the only true answer
    EXPECT_EQ(0u, chain.Size(entry));
    EXPECT_FALSE(chain.CanHandle("/x"));
    EXPECT_FALSE(chain.IsAbsolutePath("/x"));
    EXPECT_EQ("rel", std::string(chain.ToAbsolutePath("rel").c_str()));
    EXPECT_EQ(nullptr, chain.LastPathComponent("a/b"));
    EXPECT_FALSE(chain.Exists(entry));
    EXPECT_FALSE(chain.IsDirectory(entry));
    EXPECT_FALSE(chain.IsSymLink(entry));
    EXPECT_EQ(0, chain.GetLastModified(entry));
    EXPECT_FALSE(chain.Delete(entry, true));
    EXPECT_FALSE(chain.DeleteRecursive(entry));
    EXPECT_FALSE(chain.CreateDirectory(entry));
    EXPECT_FALSE(chain.Lock(entry, kFileLockExclusive));
    EXPECT_FALSE(chain.Touch(entry));
    EXPECT_FALSE(chain.ResolvesRelativePaths("x"));
    core::string parent;
    EXPECT_FALSE(chain.GetParentDirectory(entry, parent));
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    EXPECT_FALSE(chain.Enumerate(entry, list, false, total, 0));
    // Operations the chain does not forward keep the defaults.
    EXPECT_FALSE(chain.IsReadOnly(entry));
    // False alone would look the same as the answers above, so the error kept in the entry is
    // checked as well.
    EXPECT_EQ(kFileSystemErrorNotSupported, entry.GetError());
}

namespace
{
// The player's chain: the local file system, then an archive that is asked first.
class HandlerChainTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        m_Chain.Add(GetVirtualFileSystem().GetLocalHandler());
        // The order of the two calls is what the tests rest on: the handler added last is asked
        // first. Swapped, opening "both" would read "device copy".
        m_Chain.Add(&m_Archive);
    }
    FileEntry Entry(const std::string& name) { return FileEntry(PathOf(name).c_str(), &m_Chain); }

    // Declared before m_Chain, so it is destroyed after the chain that was given its address. The
    // prefix "/" makes it accept any path that starts with a slash.
    FakeFileSystemHandler m_Archive{"/", "Archive"};
    HandlerChain m_Chain;
};
} // namespace

TEST_F(HandlerChainTest, ArchiveIsAskedBeforeTheDevice)
{
    WriteFile("both", "device copy");
    WriteFile("device", "device only");
    m_Archive.AddFile(PathOf("both"), "archived");
    m_Archive.AddFile(PathOf("packed"), "packed only");

    FileAccessor accessor;
    char buffer[32] = {};
    uint64_t count = 0;
    ASSERT_TRUE(accessor.Open(Entry("both"), kFileOpenRead));
    EXPECT_EQ(&m_Archive, accessor.GetEntry().GetHandler()); // re-bound to the handler that opened it
    EXPECT_TRUE(accessor.Read(sizeof(buffer), buffer, &count));
    EXPECT_EQ("archived", std::string(buffer, count));
    EXPECT_TRUE(accessor.Close());
    // 8 is the length of "archived"; the device copy has 11 bytes, so the size too comes from the
    // archive.
    EXPECT_EQ(8u, Entry("both").Size());

    // The archive does not know this path and refuses the open, and the chain goes on to the local
    // handler.
    ASSERT_TRUE(accessor.Open(Entry("device"), kFileOpenRead));
    EXPECT_EQ(GetVirtualFileSystem().GetLocalHandler(), accessor.GetEntry().GetHandler());
    EXPECT_TRUE(accessor.Read(sizeof(buffer), buffer, &count));
    EXPECT_EQ("device only", std::string(buffer, count));
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(11u, Entry("device").Size());

    EXPECT_TRUE(Entry("packed").Exists());
    EXPECT_TRUE(Entry("device").Exists());
    EXPECT_FALSE(Entry("neither").Exists());
    EXPECT_FALSE(accessor.Open(Entry("neither"), kFileOpenRead));
    EXPECT_TRUE(accessor.Close());
}

TEST_F(HandlerChainTest, DeleteFallsThroughToTheDeviceWithTheRealAnswer)
{
    WriteFile("both", "device copy");
    m_Archive.AddFile(PathOf("both"), "archived");
    FileEntry both = Entry("both");
    EXPECT_TRUE(both.Delete(false));
    EXPECT_EQ(1, m_Archive.m_Deletes); // asked first, refused
    EXPECT_FALSE(PathExists("both"));
    EXPECT_TRUE(both.Exists()); // still in the archive

    FileEntry missing = Entry("missing");
    // No handler has this path; together with the true answer for the tree below, it shows that
    // the chain returns what the handlers say and not a constant.
    EXPECT_FALSE(m_Chain.DeleteRecursive(missing));
    MakeFolder("tree");
    // Makes the folder non-empty, so removing the folder alone would not be enough.
    WriteFile("tree/file", "x");
    FileEntry tree = Entry("tree");
    EXPECT_TRUE(m_Chain.DeleteRecursive(tree));
    EXPECT_FALSE(PathExists("tree"));
}

TEST_F(HandlerChainTest, EveryHandlerEnumeratesIntoOneList)
{
    MakeFolder("dir");
    WriteFile("dir/local", "x");
    // The archive needs no folder of its own: its Enumerate picks the stored paths that begin with
    // the folder's path and a slash.
    m_Archive.AddFile(PathOf("dir/archived"), "y");
    FileEntry dir = Entry("dir");
    FileSystemEntryList list(kMemTempAlloc);
    uint64_t total = 0;
    ASSERT_TRUE(m_Chain.Enumerate(dir, list, false, total, 0));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(PathOf("dir/archived"), list[0].path); // the archive's first
    EXPECT_EQ(PathOf("dir/local"), list[1].path);

    // Questions answered by the handler that has the path.
    EXPECT_TRUE(m_Chain.IsDirectory(dir));
    EXPECT_GT(m_Chain.GetLastModified(dir), 0);
    FileEntry archived = Entry("dir/archived");
    // This path exists only in memory, so there is nothing on disk for the local handler to find,
    // and the archive answers false for any path.
    EXPECT_FALSE(m_Chain.IsDirectory(archived));
    EXPECT_TRUE(m_Chain.CanHandle("/anything"));
    EXPECT_TRUE(m_Chain.IsAbsolutePath("/x"));
    // The first handler whose answer differs from the path gives the absolute form.
    EXPECT_EQ("/rel", std::string(m_Chain.ToAbsolutePath("rel").c_str()));
    core::string parent;
    EXPECT_TRUE(m_Chain.GetParentDirectory(archived, parent));
    EXPECT_EQ(PathOf("dir"), parent.c_str());
    EXPECT_STREQ("archived", m_Chain.LastPathComponent(archived.GetPath()));
}
