// Navigation data written by DataBuilder: descriptions parsed into the engine's asset, the asset
// written as a serialized file in either byte order and read back through the engine, and bad
// descriptions named by their line.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
const char* const kDescription = "grid 2 3\n"
                                 "agent 0.4 0.5   # radius, climb\n"
                                 "tile 0 0 slope 0.1 0 hole 1 1\n"
                                 "tile 1 0 area 3\n"
                                 "link 1 0 1 9 0 1 radius 2 area 4 one-way\n";

class NavMeshDataFile : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
    }
};
} // namespace

TEST_F(NavMeshDataFile, DescriptionsRoundTripThroughTheAssetInBothByteOrders)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription(kDescription, contents, error)) << error;
    EXPECT_EQ(contents.settings.cellSize, 2.0f);
    EXPECT_EQ(contents.settings.tileSize, 3);
    EXPECT_EQ(contents.settings.agentRadius, 0.4f);
    ASSERT_EQ(contents.tiles.size(), 2u);
    ASSERT_EQ(contents.links.size(), 1u);
    EXPECT_EQ(contents.links[0].m_LinkDirection, 0u);
    EXPECT_EQ(contents.links[0].m_Radius, 2.0f);
    EXPECT_EQ(contents.links[0].m_Area, 4u);

    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        NavMeshDataContents written;
        ASSERT_TRUE(ParseNavMeshDescription(std::string(bigEndian ? "big-endian\n" : "") + kDescription, written, error));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteNavMeshDataAsset(written, bytes, error)) << error;
        const std::string path = PathOf(bigEndian ? "big.navdata" : "little.navdata");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        ASSERT_EQ(SerializedFile::kOpenSucceeded,
                  file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false, 0, 0,
                                       SerializedFile::kWholeStream));
        EXPECT_EQ(bigEndian, file->IsBigEndian());
        NavMeshData* read = CreateObjectFromCode<NavMeshData>();
        EXPECT_TRUE(file->ReadObject(kNavMeshDataLocalID, 1, true, nullptr, nullptr, *read));
        file->Release();
        ASSERT_EQ(2u, read->GetNavMeshTiles().size());
        for (size_t i = 0; i < 2; ++i)
        {
            const dynamic_array<uint8_t>& blob = read->GetNavMeshTiles()[i].m_MeshData;
            EXPECT_EQ(contents.tiles[i], std::vector<uint8_t>(blob.begin(), blob.end())) << "tiles come back native";
        }
        EXPECT_EQ(0.5f, read->GetNavMeshBuildSettings().agentClimb);
        EXPECT_EQ(2.0f, read->GetNavMeshBuildSettings().cellSize);
        ASSERT_EQ(1u, read->GetOffMeshLinks().size());
        EXPECT_EQ(Vector3f(9, 0, 1), read->GetOffMeshLinks()[0].m_End);
        EXPECT_EQ(4u, read->GetOffMeshLinks()[0].m_Area);

        std::ostringstream out, err;
        EXPECT_EQ(0, ReportNavMeshData(*read, bigEndian, path, out, err)) << err.str();
        EXPECT_NE(std::string::npos, out.str().find("navigation data: 2 tiles")) << out.str();
        DestroySingleObject(read);
    }
}

TEST_F(NavMeshDataFile, InspectionRefusesAnAssetWhoseTileTheMeshRefuses)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription("tile 0 0\ntile 1 0\n", contents, error)) << error;
    contents.tiles[1].resize(contents.tiles[1].size() - 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteNavMeshDataAsset(contents, bytes, error)) << error;
    const std::string path = PathOf("cut-tile.navdata");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ostringstream out, err;
    LogCapture capture;
    EXPECT_EQ(1, InspectNavMeshDataAssets(path, out, err));
    EXPECT_NE(std::string::npos, err.str().find("refused tile 1")) << err.str();
    EXPECT_FALSE(capture.Text().empty()) << "the mesh logs why";
}

TEST(NavMeshDataDescription, BadDescriptionsNameTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"tile 0 0\nfrobnicate\n", "line 2: unknown keyword 'frobnicate'"},
        {"grid 0 4\ntile 0 0\n", "line 1: grid takes"},
        {"grid 1 500\ntile 0 0\n", "line 1: grid takes"},
        {"tile 0\n", "line 1: tile takes"},
        {"tile 0 0 area 32\n", "line 1: tile option 'area'"},
        {"tile 0 0\nlink 1 2 3\n", "line 2: link takes"},
        {"tile 0 0\nlink 0 0 0 1 0 1 radius -1\n", "line 2: link option 'radius'"},
        {"tile 0 0\nlink 0 0 0 1 0 1 area 32\n", "line 2: link option 'area'"},
        {"grid 1 4\n", "the description has no tile"},
    };
    for (const auto& [text, expected] : cases)
    {
        NavMeshDataContents contents;
        std::string error;
        EXPECT_FALSE(ParseNavMeshDescription(text, contents, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}
