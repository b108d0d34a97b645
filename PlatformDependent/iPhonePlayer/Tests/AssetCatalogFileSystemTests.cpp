#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
class AssetCatalogTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        ASSERT_EQ(0, mkdir(PathOf("Assets").c_str(), 0755));
        ASSERT_EQ(0, mkdir(PathOf("Assets/sounds").c_str(), 0755));
        WriteFile("Assets/a", "0123456789abcdefghij");
        WriteFile("Assets/sounds/click", "click");
        WriteFile("Assets/empty", "");
        WriteFile("secret", "outside the assets");
        m_Handler = std::make_unique<AssetCatalogFileSystemHandler>("res:", PathOf("Assets").c_str());
    }

    // An entry bound to the handler without routing.
    FileEntry EntryFor(const char* path) { return FileEntry(path, m_Handler.get()); }

    std::string ReadAll(const char* path)
    {
        FileEntry entry = EntryFor(path);
        if (!m_Handler->Open(entry, kFileOpenRead, 0))
            return "<not opened>";
        std::string bytes(m_Handler->Size(entry), '\0');
        uint64_t count = 0;
        EXPECT_TRUE(m_Handler->Read(entry, bytes.size(), bytes.data(), &count));
        EXPECT_EQ(bytes.size(), count);
        EXPECT_TRUE(m_Handler->Close(entry));
        return bytes;
    }

    std::unique_ptr<AssetCatalogFileSystemHandler> m_Handler;
};
} // namespace

TEST_F(AssetCatalogTest, NamesAfterThePrefixAndItsSlashesServeTheSameAsset)
{
    for (const char* path : {"res:a", "res:/a", "res://a"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ("0123456789abcdefghij", ReadAll(path));
        FileEntry entry = EntryFor(path);
        EXPECT_TRUE(m_Handler->Exists(entry));
        EXPECT_EQ(20u, m_Handler->Size(entry));
    }
    EXPECT_EQ("click", ReadAll("res:sounds/click"));
    EXPECT_EQ("", ReadAll("res:empty"));
}

TEST_F(AssetCatalogTest, NamesLeavingTheAssetsFolderAreRefusedBeforeAnyFileOpens)
{
    for (const char* path : {"res:../secret", "res:sounds/../../secret", "res:..", "res:/../secret", "res:", "res:///"})
    {
        SCOPED_TRACE(path);
        LogCapture capture;
        FileEntry entry = EntryFor(path);
        EXPECT_FALSE(m_Handler->Open(entry, kFileOpenRead, 0));
        EXPECT_EQ(nullptr, entry.GetHandlerData());
        EXPECT_FALSE(m_Handler->Exists(entry));
        EXPECT_EQ(0u, m_Handler->Size(entry));
        EXPECT_TRUE(capture.Contains("Asset catalog")) << capture.Text();
    }
    // A ".." inside a longer component is an ordinary name.
    WriteFile("Assets/a..b", "dots");
    EXPECT_EQ("dots", ReadAll("res:a..b"));
}

TEST_F(AssetCatalogTest, MissingAssetsFoldersAndWriteModesAreNotOpened)
{
    struct Case
    {
        const char* path;
        FileOpenMode mode;
    };
    for (const Case& c :
         {Case{"res:missing", kFileOpenRead}, Case{"res:sounds", kFileOpenRead}, Case{"res:a", kFileOpenWrite},
          Case{"res:a", kFileOpenReadWrite}, Case{"res:a", kFileOpenAppend}})
    {
        SCOPED_TRACE(c.path);
        FileEntry entry = EntryFor(c.path);
        EXPECT_FALSE(m_Handler->Open(entry, c.mode, 0));
        EXPECT_EQ(nullptr, entry.GetHandlerData());
    }
    FileEntry missing = EntryFor("res:missing");
    EXPECT_FALSE(m_Handler->Exists(missing));
    EXPECT_EQ(0u, m_Handler->Size(missing));
    FileEntry folder = EntryFor("res:sounds");
    EXPECT_FALSE(m_Handler->Exists(folder));
}

TEST_F(AssetCatalogTest, ReadsStopAtTheEndAndMoveThePosition)
{
    FileEntry entry = EntryFor("res:a");
    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    char buffer[128] = {};
    uint64_t count = 99;

    // 100 bytes at L - 10: the last 10, position at L.
    EXPECT_TRUE(m_Handler->ReadAt(entry, 10, 100, buffer, &count));
    EXPECT_EQ(10u, count);
    EXPECT_EQ("abcdefghij", std::string(buffer, 10));
    EXPECT_EQ(20u, m_Handler->Position(entry));

    // At the length: nothing, and true.
    EXPECT_TRUE(m_Handler->ReadAt(entry, 20, 5, buffer, &count));
    EXPECT_EQ(0u, count);
    // Past the length: nothing, true, position moved to the requested one.
    EXPECT_TRUE(m_Handler->ReadAt(entry, 30, 5, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(30u, m_Handler->Position(entry));

    // Read continues from the position.
    ASSERT_TRUE(m_Handler->Seek(entry, 3, kFileOriginBegin));
    EXPECT_TRUE(m_Handler->Read(entry, 4, buffer, &count));
    EXPECT_EQ("3456", std::string(buffer, 4));
    EXPECT_EQ(7u, m_Handler->Position(entry));
    EXPECT_TRUE(m_Handler->Close(entry));
}

TEST_F(AssetCatalogTest, SeeksWithinTheLengthOnly)
{
    struct Case
    {
        uint64_t start;
        int64_t offset;
        int32_t origin;
        bool succeeds;
        uint64_t position;
    };
    const Case cases[] = {
        {5, 0, kFileOriginEnd, true, 20},      // the end itself is allowed
        {5, 20, kFileOriginEnd, true, 0},      // back to the start
        {5, 21, kFileOriginEnd, false, 5},     // before the start
        {5, -6, kFileOriginCurrent, false, 5}, // passes the start
        {5, -5, kFileOriginCurrent, true, 0},  {5, 15, kFileOriginCurrent, true, 20},
        {5, 16, kFileOriginCurrent, false, 5}, {5, 21, kFileOriginBegin, false, 5},
        {5, -1, kFileOriginBegin, false, 5},   {5, 12, 0, true, 0}, // an unknown origin moves to 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        FileEntry entry = EntryFor("res:a");
        ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
        ASSERT_TRUE(m_Handler->Seek(entry, int64_t(c.start), kFileOriginBegin));
        EXPECT_EQ(c.succeeds, m_Handler->Seek(entry, c.offset, FileOrigin(c.origin)));
        EXPECT_EQ(c.position, m_Handler->Position(entry));
        EXPECT_TRUE(m_Handler->Close(entry));
    }
}

TEST_F(AssetCatalogTest, ClosedEntriesAndReadOnlyOperationsAnswerAsTheInterfaceSays)
{
    FileEntry entry = EntryFor("res:a");
    char buffer[4];
    uint64_t count = 7;
    EXPECT_FALSE(m_Handler->ReadAt(entry, 0, 4, buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(m_Handler->Seek(entry, 0, kFileOriginBegin));
    EXPECT_FALSE(m_Handler->Close(entry));
    EXPECT_EQ(0u, m_Handler->Position(entry));

    ASSERT_TRUE(m_Handler->Open(entry, kFileOpenRead, 0));
    EXPECT_FALSE(m_Handler->Write(entry, 4, "abcd", &count));
    EXPECT_FALSE(m_Handler->WriteAt(entry, 0, 4, "abcd", &count));
    EXPECT_FALSE(m_Handler->SetLength(entry, 0));
    EXPECT_TRUE(m_Handler->Lock(entry, kFileLockExclusive));
    EXPECT_FALSE(m_Handler->Delete(entry, false));
    EXPECT_FALSE(m_Handler->CreateDirectory(entry));
    EXPECT_FALSE(m_Handler->IsDirectory(entry));
    EXPECT_TRUE(m_Handler->Close(entry));
    EXPECT_EQ("0123456789abcdefghij", ReadAll("res:a"));
}

TEST_F(AssetCatalogTest, OnlyPathsStartingWithThePrefixAreServed)
{
    EXPECT_TRUE(m_Handler->CanHandle("res:a"));
    EXPECT_TRUE(m_Handler->IsAbsolutePath("res:"));
    for (const char* path : {"re:a", "resa", "Res:a", "/res:a", "data/res:a", ""})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_Handler->CanHandle(path));
    }
    EXPECT_EQ("res:/x", std::string(m_Handler->ToAbsolutePath("x").c_str()));
    EXPECT_STREQ("AssetCatalog", m_Handler->GetName());
}

TEST_F(AssetCatalogTest, MountedHandlerServesResPathsThroughTheVirtualFileSystem)
{
    VirtualFileSystem& files = GetVirtualFileSystem();
    ASSERT_TRUE(files.MountHandler(m_Handler.get()));
    {
        FileEntry entry("res:sounds/click");
        EXPECT_EQ(m_Handler.get(), entry.GetHandler());
        EXPECT_TRUE(entry.Exists());
        EXPECT_EQ(5u, entry.Size());
        EXPECT_TRUE(files.IsAbsolutePath("res:sounds/click"));
        FileEntry other(PathOf("Assets/a").c_str());
        EXPECT_NE(m_Handler.get(), other.GetHandler());
    }
    EXPECT_TRUE(files.UnmountHandler(m_Handler.get()));
    FileEntry after("res:sounds/click");
    EXPECT_NE(m_Handler.get(), after.GetHandler());
}
