// Navigation data written by DataBuilder: descriptions parsed into the engine's asset, the asset
// written as a serialized file in either byte order and read back through the engine, and bad
// descriptions named by their line.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// The shared input of the round-trip test. With cells of 2 units and 3 cells to a tile side, a
// tile is 6 units wide, so tile 1 0 starts at x 6 and the link's end at x 9 lies on it. The text
// holds no byte-order statement, which lets a test put "big-endian" in front of it.
const char* const kDescription = "grid 2 3\n"
                                 "agent 0.4 0.5   # radius, climb\n"
                                 "tile 0 0 slope 0.1 0 hole 1 1\n"
                                 "tile 1 0 area 3\n"
                                 "link 1 0 1 9 0 1 radius 2 area 4 one-way\n";

// Used by the tests that write files or create engine objects. The tests that only parse text, or
// that build a NavMesh directly, need neither the folder nor the object model and use plain TEST.
class NavMeshDataFile : public TemporaryFolderTest
{
protected:
    // The base SetUp has to be called by hand because this override replaces it. The object model
    // must be running before a test calls CreateObjectFromCode.
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
    }
};
} // namespace

// One parse without a byte-order statement serves as the reference. Each pass then parses again
// for its byte order, writes the asset, saves it, opens it through the engine, reads it into a new
// object and compares that object with the reference.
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
    // The option one-way gives link direction 0; the radius and area come from the options before
    // it.
    EXPECT_EQ(contents.links[0].m_LinkDirection, 0u);
    EXPECT_EQ(contents.links[0].m_Radius, 2.0f);
    EXPECT_EQ(contents.links[0].m_Area, 4u);

    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        NavMeshDataContents written;
        // The std::string around the conditional makes + join text; two plain character pointers
        // could not be added. With the prefix, the statements of the description move down by one
        // line.
        ASSERT_TRUE(ParseNavMeshDescription(std::string(bigEndian ? "big-endian\n" : "") + kDescription, written, error));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteNavMeshDataAsset(written, bytes, error)) << error;
        const std::string path = PathOf(bigEndian ? "big.navdata" : "little.navdata");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the same path is opened for reading. Binary mode keeps bytes that look like
        // newlines from being translated.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

        // The file is given up through Release and not deleted here. That happens after
        // ReadObject, which still needs it open; the checks that follow use just the object that
        // was read.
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
            // Both passes compare with the reference parse and not with what was written, so the
            // big-endian pass succeeds only if the tile bytes end up in the same order as those of
            // the plain description.
            EXPECT_EQ(contents.tiles[i], std::vector<uint8_t>(blob.begin(), blob.end())) << "tiles come back native";
        }
        EXPECT_EQ(0.5f, read->GetNavMeshBuildSettings().agentClimb);
        EXPECT_EQ(2.0f, read->GetNavMeshBuildSettings().cellSize);
        ASSERT_EQ(1u, read->GetOffMeshLinks().size());
        EXPECT_EQ(Vector3f(9, 0, 1), read->GetOffMeshLinks()[0].m_End);
        EXPECT_EQ(4u, read->GetOffMeshLinks()[0].m_Area);

        std::ostringstream out, err;
        // The report runs on the object in memory and returns an exit code, 0 for success. The
        // byte order is passed in because the file has been released by now.
        EXPECT_EQ(0, ReportNavMeshData(*read, bigEndian, path, out, err)) << err.str();
        EXPECT_NE(std::string::npos, out.str().find("navigation data: 2 tiles")) << out.str();
        DestroySingleObject(read);
    }
}

// The tile is damaged between parsing and writing, so the parser sees a valid description and the
// fault first shows when inspection hands the tile to the mesh.
TEST_F(NavMeshDataFile, InspectionRefusesAnAssetWhoseTileTheMeshRefuses)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription("tile 0 0\ntile 1 0\n", contents, error)) << error;
    // Four bytes go from the end of the second tile. Its start, with the magic and the version, is
    // untouched, so the refusal comes from the length and not from the format check.
    contents.tiles[1].resize(contents.tiles[1].size() - 4);
    std::vector<uint8_t> bytes;
    // The writer accepts the shortened tile, so a successful write says nothing about whether the
    // mesh will take the tiles.
    ASSERT_TRUE(WriteNavMeshDataAsset(contents, bytes, error)) << error;
    const std::string path = PathOf("cut-tile.navdata");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ostringstream out, err;
    // Created after the write, so the captured text can come only from the inspection.
    LogCapture capture;
    EXPECT_EQ(1, InspectNavMeshDataAssets(path, out, err));
    // Tiles are counted from 0 in this message, so tile 1 is the shortened second one.
    EXPECT_NE(std::string::npos, err.str().find("refused tile 1")) << err.str();
    EXPECT_FALSE(capture.Text().empty()) << "the mesh logs why";
}

TEST(NavMeshDataDescription, BadDescriptionsNameTheirLine)
{
    // Each entry pairs a text with a fragment of the expected error. Lines count from 1 and blank
    // ones count too. Slopes are measured in world coordinates: tile 0 -3000 with 4 cells of 1
    // unit starts at z -12000, where slope 100 gives -1200000 before the base height is added.
    // Measured from the tile's own corner it would add at most 400 and pass.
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
        // Heights, slopes and lifts stay where every coordinate and squared distance is finite.
        {"tile 0 0 height 3e38 slope 1e38 1e38\n", "line 1: tile option 'height'"},
        {"tile 0 0 slope 1e30 0\n", "line 1: tile option 'slope'"},
        {"tile 0 0 slope 0.5\n", "line 1: tile option 'slope'"},
        {"tile 0 0 lift 1e38\n", "line 1: tile option 'lift'"},
        {"tile 0 0 height inf\n", "line 1: tile option 'height'"},
        {"tile 0 0 height nan\n", "line 1: tile option 'height'"},
        {"grid 1000 128\n\ntile 60 0 slope 100 0\n", "line 3: the tile's heights reach"},
        {"grid 1 4\ntile 0 0 height -100000 slope 0 -100\ntile 0 -3000 height -100000 slope 0 100\n",
         "line 3: the tile's heights reach"},
        {"grid 0.001 4\ntile 0 0\n", "line 1: grid takes"},
        {"agent 1e38 1\ntile 0 0\n", "line 1: agent takes"},
        {"tile 0 0\nlink 0 0 0 1 0 3e38\n", "line 2: link takes"},
        // Two tiles in one grid cell, as merging two meshes refuses them.
        {"tile 0 0\ntile 1 0\ntile 0 0 area 3\n", "line 3: a tile at (0, 0) is already described on line 1"},
        // Words after a statement, numbers glued to words.
        {"grid 1 4 8\ntile 0 0\n", "line 1: '8' follows the grid statement"},
        {"agent 0.5 0.75 tall\ntile 0 0\n", "line 1: 'tall' follows the agent statement"},
        {"big-endian please\ntile 0 0\n", "line 1: 'please' follows the big-endian statement"},
        {"tile 0 0hole 1 1\n", "line 1: tile takes"},
        {"tile 0 0 hole 1 1x\n", "line 1: tile option 'hole'"},
        {"tile 0 0 area 3area\n", "line 1: tile option 'area'"},
        {"grid 1x 4\ntile 0 0\n", "line 1: grid takes"},
        {"tile 0 0\nlink 0 0 0 1 0 1area 3\n", "line 2: link takes"},
        {"tile 0 0\nlink 0 0 0 1 0 1 radius 2one-way\n", "line 2: link option 'radius'"},
    };
    for (const auto& [text, expected] : cases)
    {
        // New for each case, so an error or a tile left by an earlier case cannot make this one
        // pass.
        NavMeshDataContents contents;
        std::string error;
        EXPECT_FALSE(ParseNavMeshDescription(text, contents, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST(NavMeshDataDescription, MoreLinksThanTheMeshHoldsAreRefused)
{
    std::string text = "tile 0 0\n";
    for (int i = 0; i < 65536; ++i)
        text += "link 0 0 0 1 0 1\n";
    NavMeshDataContents contents;
    std::string error;
    EXPECT_FALSE(ParseNavMeshDescription(text, contents, error));
    EXPECT_NE(error.find("line 65537: more than 65535 links"), std::string::npos) << error;
    // Cutting exactly one link statement leaves 65535, which must still be accepted. The same
    // contents object is passed again after the failed parse, and the count below shows that no
    // links from that parse are added to the new ones.
    text.resize(text.size() - std::string("link 0 0 0 1 0 1\n").size());
    EXPECT_TRUE(ParseNavMeshDescription(text, contents, error)) << error;
    EXPECT_EQ(65535u, contents.links.size());
}

// Descriptions at the edges of what is accepted: every tile loads, and a nearest-polygon query
// at the centre of each polygon's surface finds that polygon there.
TEST(NavMeshDataDescription, TheLargestAcceptedValuesMakePolygonsTheQueriesFind)
{
    // The first text reaches x 128 * 1000 = 128000, where slope 7 gives 896000; with the base
    // height that is 996000 before the lift. The others try negative heights, far tile
    // coordinates, small cells and a tile of a single cell.
    const char* const descriptions[] = {
        "grid 1000 128\ntile 0 0 height 100000 slope 7 0 lift 1000\n",
        "grid 1000 128\ntile -1 -1 height -100000 slope 0 7 lift -1000\n",
        "grid 0.01 4\ntile -4096 4096 height -100000 slope 100 -100 lift -1000\n",
        "grid 1000 128\ntile 4096 -4096\n",
        "grid 0.01 1\ntile 4096 4096 height 100000 lift 1000\n",
    };
    for (const char* description : descriptions)
    {
        SCOPED_TRACE(description);
        NavMeshDataContents contents;
        std::string error;
        ASSERT_TRUE(ParseNavMeshDescription(description, contents, error)) << error;
        NavMesh mesh;
        const int32_t surface = mesh.AddSurface(1, contents.settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        // The tile bytes belong to contents, which is declared before the mesh and so outlives it.
        // Keep that order if this code is moved.
        std::vector<uint8_t>& blob = contents.tiles[0];
        PolygonRef base = 0;
        // The returned reference has zero in its polygon bits, which is why base | p below names
        // polygon p of this tile.
        ASSERT_EQ(kNavMeshSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &base));
        NavMeshQuery query;
        ASSERT_EQ(kNavMeshSuccess, query.Init(&mesh, 64));
        QueryFilter filter;
        const NavMeshTile& tile = *mesh.TileOfRef(base);
        const float size = contents.settings.cellSize;
        // A tile of 128 by 128 polygons has 16384, so the step is 963 and 18 of them are tried.
        // With fewer than 17 polygons the division gives 0, and the max keeps the loop moving by
        // trying each one.
        const int32_t step = std::max(1, tile.header->polyCount / 17); // a sample of a big tile's polygons
        for (int32_t p = 0; p < tile.header->polyCount; p += step)
        {
            const NavMeshPolygon& poly = tile.polys[p];
            // The mean of the corners gives an x and z inside a convex polygon. Its y is not used
            // as the expected height; it is replaced below by the height the query reports for the
            // surface.
            Vector3f centre(0, 0, 0);
            for (int k = 0; k < poly.vertCount; ++k)
                centre += tile.verts[poly.verts[k]];
            centre /= float(poly.vertCount);
            float height = 0.0f;
            ASSERT_EQ(kNavMeshSuccess, query.PolyHeightAt(base | uint32_t(p), centre, &height));
            ASSERT_TRUE(std::isfinite(height));
            centre.y = height;
            PolygonRef found = 0;
            Vector3f point;
            // The box reaches a quarter of a cell each way, while the cell's edge is half a cell
            // from its centre. Neighbouring polygons therefore stay outside it, and the expected
            // polygon is the one to find.
            query.FindNearestPoly(centre, Vector3f(size * 0.25f, 1.0f, size * 0.25f), filter, &found, &point);
            EXPECT_EQ(base | uint32_t(p), found) << "polygon " << p;
            // Floats near 996000 are 0.0625 apart, so a tolerance fit for small coordinates would
            // fail here.
            EXPECT_NEAR(height, point.y, 0.5f);
        }
    }
}

// The links of an asset load in inspect as in the player: one that cannot be a link is skipped
// (the engine says why) and the rest still count.
TEST_F(NavMeshDataFile, InspectionSkipsABadLinkAsThePlayerDoes)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription("tile 0 0\nlink 0.5 0 0.5 3.5 0 0.5\nlink 0.5 0 1.5 3.5 0 1.5 area 7\n",
                                        contents, error))
        << error;
    // The parser refuses area 32 itself, so the bad value is set after parsing. Areas run from 0
    // to 31.
    contents.links[0].m_Area = 32;
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    // The object is filled directly, without a file, so this test covers the report and its link
    // loading alone.
    FillNavMeshData(contents, *data);
    std::ostringstream out, err;
    LogCapture capture;
    EXPECT_EQ(0, ReportNavMeshData(*data, false, "links.navdata", out, err)) << err.str();
    DestroySingleObject(data);
    EXPECT_NE(std::string::npos, out.str().find("navigation data: 1 tiles (0 in the other byte order), 1 off-mesh "
                                                 "links (1 skipped)"))
        << out.str();
    // The loaded link keeps its index in the asset, 1, although it is the only link that loaded.
    EXPECT_NE(std::string::npos, out.str().find("  off-mesh link 1: (0.5, 0, 1.5)")) << out.str();
    EXPECT_TRUE(capture.Contains("Skipping autogenerated OffMeshLink #0: its area 32")) << capture.Text();
}

// The JSON form loads the navigation data as the text form does, so both refuse the same file.
// A refused file prints nothing on standard output.
TEST_F(NavMeshDataFile, InspectExitsAlikeWithAndWithoutJson)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription("tile 0 0\ntile 1 0\n", contents, error)) << error;
    std::vector<uint8_t> good;
    ASSERT_TRUE(WriteNavMeshDataAsset(contents, good, error)) << error;
    // The good asset has already been written from the same contents, so this edit reaches only
    // the bad one.
    contents.tiles[1][4] = 15; // version 15: the mesh refuses the tile
    std::vector<uint8_t> bad;
    ASSERT_TRUE(WriteNavMeshDataAsset(contents, bad, error)) << error;
    // make_tuple turns both names into const char*, so the two entries have one type although the
    // literals differ in length. The vectors are passed by address and are not copied.
    for (const auto& [name, bytes, expected] :
         {std::make_tuple("good.navdata", &good, 0), std::make_tuple("bad.navdata", &bad, 1)})
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // Both forms inspect the same file and must give the same exit code.
        for (const bool json : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (json ? " --json" : ""));
            std::vector<std::string> arguments = {"inspect"};
            if (json)
                arguments.push_back("--json");
            arguments.push_back(path);
            std::ostringstream out, err;
            EXPECT_EQ(expected, RunDataBuilder(arguments, out, err)) << err.str();
            if (json)
            {
                // The text report's heading must not appear in the JSON output, where it would
                // break the document for a parser.
                EXPECT_EQ(std::string::npos, out.str().find("navigation data:")) << "one JSON document";
            }
            // A refused file prints no part of its report, only the reason on standard error.
            if (expected != 0)
            {
                EXPECT_EQ("", out.str());
                EXPECT_NE(std::string::npos, err.str().find("refused tile 1")) << err.str();
            }
        }
    }
}
