// The navigation data file of DataBuilder: descriptions parsed, files written and read back, and
// every cut or damaged file refused.
#include <gtest/gtest.h>
#include "DataBuilder/NavMeshDataFile.h"

namespace
{
const char* const kDescription = "grid 2 3\n"
                                 "agent 0.4 0.5   # radius, climb\n"
                                 "tile 0 0 slope 0.1 0 hole 1 1\n"
                                 "tile 1 0 area 3\n"
                                 "link 1 0 1 9 0 1 width 2 cost 4 one-way\n";
}

TEST(NavMeshDataFile, DescriptionsRoundTripThroughTheFile)
{
    NavMeshDataContents contents;
    std::string error;
    ASSERT_TRUE(ParseNavMeshDescription(kDescription, contents, error)) << error;
    EXPECT_EQ(contents.settings.cellSize, 2.0f);
    EXPECT_EQ(contents.settings.tileSize, 3);
    EXPECT_EQ(contents.settings.agentRadius, 0.4f);
    ASSERT_EQ(contents.tiles.size(), 2u);
    ASSERT_EQ(contents.links.size(), 1u);
    EXPECT_EQ(contents.links[0].direction, 0u);
    EXPECT_EQ(contents.links[0].width, 2.0f);

    const std::vector<uint8_t> bytes = WriteNavMeshDataFile(contents);
    NavMeshDataContents back;
    ASSERT_TRUE(ReadNavMeshDataFile(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.tiles, contents.tiles);
    EXPECT_EQ(back.links[0].end, contents.links[0].end);
    EXPECT_EQ(back.links[0].costModifier, 4.0f);

    for (size_t size = 0; size < bytes.size(); ++size)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(ReadNavMeshDataFile(cut.data(), cut.size(), back, error)) << size;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadNavMeshDataFile(longer.data(), longer.size(), back, error));
    std::vector<uint8_t> huge = bytes;
    huge[32] = 0xFF; // the tile count's high byte
    EXPECT_FALSE(ReadNavMeshDataFile(huge.data(), huge.size(), back, error));
}

TEST(NavMeshDataFile, BadDescriptionsNameTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"tile 0 0\nfrobnicate\n", "line 2: unknown keyword 'frobnicate'"},
        {"grid 0 4\ntile 0 0\n", "line 1: grid takes"},
        {"grid 1 500\ntile 0 0\n", "line 1: grid takes"},
        {"tile 0\n", "line 1: tile takes"},
        {"tile 0 0 area 32\n", "line 1: tile option 'area'"},
        {"tile 0 0\nlink 1 2 3\n", "line 2: link takes"},
        {"tile 0 0\nlink 0 0 0 1 0 1 width -1\n", "line 2: link option 'width'"},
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
