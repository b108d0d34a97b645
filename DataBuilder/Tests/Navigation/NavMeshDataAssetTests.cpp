// The navigation data asset: tile updates, its stored form in both byte orders (tile blobs
// included), the upgrade of version-1 data, and refused input.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Fixture for the tests below. Make hands out assets by reference and remembers them, so a test
// never destroys one itself; the clean-up also happens when an ASSERT ends a test early, because
// gtest still calls TearDown then.
class NavMeshDataAsset : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (NavMeshData* data : m_Made)
            DestroySingleObject(data);
    }
    NavMeshData& Make()
    {
        // The vector holds pointers, so references handed out earlier stay valid when it grows. A
        // test may therefore keep several assets at once, such as one written and one read.
        m_Made.push_back(CreateObjectFromCode<NavMeshData>());
        return *m_Made.back();
    }

private:
    std::vector<NavMeshData*> m_Made;
};

// Only byte 0 of the hash is set from the argument. That one byte is enough for a test to tell
// which tile a hash belongs to.
NavMeshTileData Tile(std::initializer_list<uint8_t> bytes, uint8_t hashByte = 0)
{
    NavMeshTileData tile;
    for (uint8_t b : bytes)
        tile.m_MeshData.push_back(b);
    tile.m_Hash.hashData.bytes[0] = hashByte;
    return tile;
}

// Copies just the payload bytes, in tile order and without the hashes, so that whole assets can be
// compared with one EXPECT_EQ and a mismatch prints its contents.
std::vector<std::vector<uint8_t>> Blobs(const NavMeshData& data)
{
    std::vector<std::vector<uint8_t>> blobs;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
        blobs.emplace_back(tile.m_MeshData.begin(), tile.m_MeshData.end());
    return blobs;
}

// Stores the asset as plain binary in the byte order of the machine. The result is copied into a
// vector because the writer, which supplies the data pointer, ends with this function. EXPECT is
// used since gtest's ASSERT macros cannot stand in a function that returns a value.
std::vector<uint8_t> Write(NavMeshData& data)
{
    BinaryWrite writer;
    data.VirtualTransfer(writer);
    EXPECT_FALSE(writer.HasError());
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// An asset filled with one of everything.
void Fill(NavMeshData& data, const std::vector<uint8_t>& blob)
{
    // The payload comes from the caller, so two assets can differ in the byte order of their tile
    // blob and agree in everything else.
    NavMeshTileData tile;
    for (uint8_t b : blob)
        tile.m_MeshData.push_back(b);
    // A mark this far into the hash is lost if only its leading bytes are stored, and the hash
    // comparison in ExpectSameAsset then fails.
    tile.m_Hash.hashData.bytes[15] = 0xAB;
    data.GetNavMeshTiles().push_back(tile);
    NavMeshBuildSettings settings;
    settings.agentRadius = 0.3f;
    settings.tileSize = 16;
    data.SetNavMeshBuildSettings(settings);
    HeightmapData heightmap;
    heightmap.position = Vector3f(1, 2, 3);
    data.GetHeightmaps().push_back(heightmap);
    HeightMeshData heightMesh;
    heightMesh.m_Vertices.push_back(Vector3f(0, 1, 0));
    heightMesh.m_Vertices.push_back(Vector3f(1, 1, 0));
    heightMesh.m_Vertices.push_back(Vector3f(0, 1, 1));
    // One triangle over the three vertices pushed above.
    for (int32_t i : {0, 1, 2})
        heightMesh.m_Indices.push_back(i);
    HeightMeshBVNode node;
    node.max = Vector3f(1, 1, 1);
    node.n = 1;
    heightMesh.m_Nodes.push_back(node);
    // Centre and extent: 0.5 plus or minus 0.5 gives 0 to 1 on x and z, and the zero extent keeps
    // y at 1, which encloses the three vertices exactly.
    heightMesh.m_Bounds = AABB(Vector3f(0.5f, 1, 0.5f), Vector3f(0.5f, 0, 0.5f));
    data.GetHeightMeshes().push_back(heightMesh);
    AutoOffMeshLinkData link;
    link.m_Start = Vector3f(1, 0, 1);
    link.m_End = Vector3f(3, 1, 1);
    link.m_Radius = 0.5f;
    link.m_LinkType = 2;
    link.m_Area = 2;
    link.m_LinkDirection = 1;
    data.GetOffMeshLinks().push_back(link);
    data.SetSourceBounds(AABB(Vector3f(4, 0, 4), Vector3f(4, 1, 4)));
    // A unit quaternion, as 0.6 squared plus 0.8 squared is 1. Its non-zero parts, y and w, are
    // the ones ExpectSameAsset looks at.
    data.SetRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    data.SetPosition(Vector3f(10, 0, -5));
    data.SetAgentTypeID(42);
}

// Floats are compared for exact equality, because storing and loading must not change a value at
// all. A failing ASSERT leaves only this helper, so the calling test carries on after it.
void ExpectSameAsset(const NavMeshData& a, const NavMeshData& b)
{
    EXPECT_EQ(Blobs(a), Blobs(b));
    // The sizes are asserted before each loop because the loops run over the length of a and index
    // b with the same counter.
    ASSERT_EQ(a.GetNavMeshTiles().size(), b.GetNavMeshTiles().size());
    for (size_t i = 0; i < a.GetNavMeshTiles().size(); ++i)
        EXPECT_TRUE(a.GetNavMeshTiles()[i].m_Hash == b.GetNavMeshTiles()[i].m_Hash);
    EXPECT_EQ(a.GetNavMeshBuildSettings().agentRadius, b.GetNavMeshBuildSettings().agentRadius);
    EXPECT_EQ(a.GetNavMeshBuildSettings().tileSize, b.GetNavMeshBuildSettings().tileSize);
    ASSERT_EQ(a.GetHeightmaps().size(), b.GetHeightmaps().size());
    for (size_t i = 0; i < a.GetHeightmaps().size(); ++i)
        EXPECT_EQ(a.GetHeightmaps()[i].position, b.GetHeightmaps()[i].position);
    ASSERT_EQ(a.GetHeightMeshes().size(), b.GetHeightMeshes().size());
    for (size_t i = 0; i < a.GetHeightMeshes().size(); ++i)
    {
        const HeightMeshData& x = a.GetHeightMeshes()[i];
        const HeightMeshData& y = b.GetHeightMeshes()[i];
        ASSERT_EQ(x.m_Vertices.size(), y.m_Vertices.size());
        for (size_t v = 0; v < x.m_Vertices.size(); ++v)
            EXPECT_EQ(x.m_Vertices[v], y.m_Vertices[v]);
        ASSERT_EQ(x.m_Indices.size(), y.m_Indices.size());
        for (size_t v = 0; v < x.m_Indices.size(); ++v)
            EXPECT_EQ(x.m_Indices[v], y.m_Indices[v]);
        ASSERT_EQ(x.m_Nodes.size(), y.m_Nodes.size());
        for (size_t v = 0; v < x.m_Nodes.size(); ++v)
        {
            EXPECT_EQ(x.m_Nodes[v].max, y.m_Nodes[v].max);
            EXPECT_EQ(x.m_Nodes[v].n, y.m_Nodes[v].n);
        }
        EXPECT_EQ(x.m_Bounds.m_Center, y.m_Bounds.m_Center);
    }
    ASSERT_EQ(a.GetOffMeshLinks().size(), b.GetOffMeshLinks().size());
    for (size_t i = 0; i < a.GetOffMeshLinks().size(); ++i)
    {
        const AutoOffMeshLinkData& x = a.GetOffMeshLinks()[i];
        const AutoOffMeshLinkData& y = b.GetOffMeshLinks()[i];
        EXPECT_EQ(x.m_Start, y.m_Start);
        EXPECT_EQ(x.m_End, y.m_End);
        EXPECT_EQ(x.m_Radius, y.m_Radius);
        EXPECT_EQ(x.m_LinkType, y.m_LinkType);
        EXPECT_EQ(x.m_Area, y.m_Area);
        EXPECT_EQ(x.m_LinkDirection, y.m_LinkDirection);
    }
    EXPECT_EQ(a.GetSourceBounds().m_Extent, b.GetSourceBounds().m_Extent);
    EXPECT_EQ(a.GetRotation().y, b.GetRotation().y);
    EXPECT_EQ(a.GetRotation().w, b.GetRotation().w);
    EXPECT_EQ(a.GetPosition(), b.GetPosition());
    EXPECT_EQ(a.GetAgentTypeID(), b.GetAgentTypeID());
}
} // namespace

// Each row gives the tiles before the call, the indices to remove, the tiles to add and the
// outcome. In the first row A, B, C loses index 1, leaving A, C; D is appended behind them, so its
// reported index is 2.
TEST_F(NavMeshDataAsset, UpdateTilesKeepsSurvivorsInOrderAndReportsWhereAddedTilesWent)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> tiles; // empty blob: no tile
        // Indices into the tile list as it stood before the call. With A, B and {0, 1} both go,
        // although B would have moved to index 0 if A had been erased first.
        std::vector<int32_t> remove;
        std::vector<std::vector<uint8_t>> add;
        std::vector<std::vector<uint8_t>> expected;
        // Positions in the final list, one for each added tile and in the order of add.
        std::vector<int32_t> added;
    };
    // The first bytes all differ, so that byte can also serve as the tile's hash mark and tie the
    // hash to its blob.
    const std::vector<uint8_t> A{1}, B{2, 2}, C{3, 3, 3}, D{4}, E{5}, none{};
    const Case cases[] = {
        {"remove the middle, add one", {A, B, C}, {1}, {D}, {A, C, D}, {2}},
        {"an empty tile is dropped", {A, none, C}, {}, {D}, {A, C, D}, {2}},
        {"nothing to do still drops empty tiles", {none, A, none}, {}, {}, {A}, {}},
        {"remove everything, add two", {A, B}, {0, 1}, {D, E}, {D, E}, {0, 1}},
        {"into an empty asset", {}, {}, {D, E}, {D, E}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshData& data = Make();
        for (const auto& blob : c.tiles)
        {
            NavMeshTileData tile;
            for (uint8_t b : blob)
                tile.m_MeshData.push_back(b);
            // An empty blob has no first byte to read, so its hash mark is 0.
            tile.m_Hash.hashData.bytes[0] = blob.empty() ? 0 : blob[0];
            data.GetNavMeshTiles().push_back(tile);
        }
        dynamic_array<int32_t> remove(kMemTempAlloc);
        for (int32_t i : c.remove)
            remove.push_back(i);
        dynamic_array<NavMeshTileData> add(kMemTempAlloc);
        std::vector<const uint8_t*> addedBuffers;
        for (const auto& blob : c.add)
        {
            // The hash is set first and the payload appended afterwards, because an initializer
            // list cannot be built from a vector at run time.
            add.push_back(Tile({}, blob[0]));
            for (uint8_t b : blob)
                add.back().m_MeshData.push_back(b);
        }
        // The addresses are taken once add is complete, since appending to add or to a blob may
        // change where a buffer lies.
        for (const NavMeshTileData& tile : add)
            addedBuffers.push_back(tile.m_MeshData.data());
        dynamic_array<int32_t> added(kMemTempAlloc);
        added.push_back(99); // stale content is cleared
        data.UpdateTiles(remove, add, added);

        EXPECT_EQ(c.expected, Blobs(data));
        EXPECT_EQ(c.added, std::vector<int32_t>(added.begin(), added.end()));
        // The input tiles are consumed by the call, so a caller cannot use add afterwards as a
        // copy of what it passed in.
        EXPECT_TRUE(add.empty());
        for (size_t i = 0; i < c.added.size(); ++i)
        {
            // Looks the tile up through the expected index: in the last row D must be at 0 and E
            // at 1, each with the buffer address and hash it had in add.
            const NavMeshTileData& tile = data.GetNavMeshTiles()[size_t(c.added[i])];
            EXPECT_EQ(addedBuffers[i], tile.m_MeshData.data()) << "the added blob changed hands, not bytes";
            EXPECT_EQ(c.add[i][0], tile.m_Hash.hashData.bytes[0]);
        }
        // Reading element 0 relies on the update having dropped the empty tiles. Survivors are
        // covered here as well as added tiles, so a hash left behind when its tile shifts down is
        // noticed.
        for (const NavMeshTileData& tile : data.GetNavMeshTiles())
            EXPECT_EQ(tile.m_MeshData[0], tile.m_Hash.hashData.bytes[0]) << "hashes travel with their tiles";
    }
}

TEST_F(NavMeshDataAsset, DefaultAssetRoundTrips)
{
    NavMeshData& written = Make();
    const std::vector<uint8_t> bytes = Write(written);
    NavMeshData& read = Make();
    // Differs from the default of 0, so the check further down shows that loading overwrote the
    // value.
    read.SetAgentTypeID(9);
    BinaryRead reader(bytes.data(), bytes.size());
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_TRUE(read.GetNavMeshTiles().empty());
    EXPECT_EQ(0.0f, read.GetRotation().x);
    // With x at 0, a w of 1 is what the identity rotation has; an all-zero quaternion would fail
    // here.
    EXPECT_EQ(1.0f, read.GetRotation().w);
    EXPECT_EQ(Vector3f(0, 0, 0), read.GetSourceBounds().m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), read.GetSourceBounds().m_Extent);
    EXPECT_EQ(0, read.GetAgentTypeID());
    EXPECT_EQ(0.4f, read.GetNavMeshBuildSettings().agentClimb);
}

TEST_F(NavMeshDataAsset, FullAssetReadsBackInBothByteOrdersWithTileBlobsConverted)
{
    NavMeshGridTileDescription description;
    description.polygonsPerSide = 2;
    const std::vector<uint8_t> native = WriteNavMeshGridTile(description);
    const std::vector<uint8_t> foreign = WriteNavMeshGridTile(description, true);
    // If both forms were the same bytes, the big-endian pass could not show that the blob is
    // converted.
    ASSERT_NE(native, foreign);

    NavMeshData& written = Make();
    Fill(written, native);
    // The tree describes the stored layout. It steers both the swapping of the stream and the
    // reading by SafeBinaryRead, so one tree serves both passes.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    written.VirtualTransfer(generate);
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        NavMeshData& source = Make();
        // To the stream a tile blob is just a run of bytes, so swapping the stream's fields does
        // not turn the numbers inside it. The big-endian source must therefore hold a blob already
        // built in the foreign order.
        Fill(source, bigEndian ? foreign : native);
        std::vector<uint8_t> bytes = Write(source);
        if (bigEndian)
        {
            std::string error;
            ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
        }
        NavMeshData& read = Make();
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? kTransferSwapEndian : kTransferNoOptions);
        read.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        // A conversion that fails leaves a log message without setting a reader error, so the log
        // has to be checked separately.
        EXPECT_EQ("", capture.Text());
        // Compared with written and not with source: in the big-endian pass source holds the
        // foreign blob, while the loaded asset must hold the native one.
        ExpectSameAsset(written, read);

        // This reader gets neither a tree nor a swap flag, so only the little-endian bytes are
        // read through it.
        BinaryRead plain(bytes.data(), bytes.size());
        if (!bigEndian)
        {
            NavMeshData& again = Make();
            again.VirtualTransfer(plain);
            ASSERT_FALSE(plain.HasError());
            ExpectSameAsset(written, again);
        }
    }
}

TEST_F(NavMeshDataAsset, ForeignTileThatDoesNotConvertIsKeptAndLogged)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        // Texts that must appear in the log. An empty list means that nothing at all may be
        // logged.
        std::vector<const char*> messages;
    };
    NavMeshGridTileDescription description;
    std::vector<uint8_t> cut = WriteNavMeshGridTile(description, true);
    // Dropping the last four bytes leaves the header whole, so the fault shows only when the
    // sections are measured against the blob's size.
    cut.resize(cut.size() - 4);
    // In the first row both messages are expected, so a header that fails to convert does not stop
    // the attempt on the data. In the second row only the data message is required.
    const Case cases[] = {
        {"no header at all", {1, 2, 3, 4, 5, 6, 7, 8},
         {"!NavMeshHeaderSwapEndian(&data[0])", "!NavMeshDataSwapEndian(&data[0], data.size())"}},
        {"sections past the end", cut, {"!NavMeshDataSwapEndian(&data[0], data.size())"}},
        {"an empty blob is not converted", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshData& source = Make();
        NavMeshTileData tile;
        for (uint8_t b : c.blob)
            tile.m_MeshData.push_back(b);
        source.GetNavMeshTiles().push_back(tile);
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        source.VirtualTransfer(generate);
        std::vector<uint8_t> bytes = Write(source);
        std::string error;
        // The fixture's Write gives machine order, so the stream is turned here to make the load
        // take the swapping path, where tile blobs are converted.
        ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;

        NavMeshData& read = Make();
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kTransferSwapEndian);
        read.VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError()) << "the rest of the asset still loads";
        ASSERT_EQ(1u, read.GetNavMeshTiles().size());
        // The name pointers are compared, which works because c refers to an element of cases. For
        // the cut blob only the size is checked, as its header may already have been swapped in
        // place when the section check fails.
        if (c.name == cases[1].name)
            EXPECT_EQ(c.blob.size(), read.GetNavMeshTiles()[0].m_MeshData.size());
        else
            EXPECT_EQ(c.blob, Blobs(read)[0]) << "kept as read";
        for (const char* message : c.messages)
            EXPECT_TRUE(capture.Contains(message)) << message;
        if (c.messages.empty())
        {
            EXPECT_EQ("", capture.Text());
        }
    }
}

namespace
{
// Old data: the name, the agent type and the separate agent sizes, under the given version.
struct StoredOldAsset
{
    // Not part of the stored fields: Transfer leaves it out, and the test passes it to the type
    // tree itself.
    int16_t version = 1;
    core::string name{"old"};
    int32_t agentTypeID = 3;
    float params[4] = {2.5f, 0.75f, 0.5f, 0.2f};

    // Describes the old layout to the type tree. The test writes the values by hand, so a change
    // of order here must be repeated there.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(agentTypeID, "m_AgentTypeID");
        transfer.BeginTransfer("m_NavMeshParams", "NavMeshParams", kMetaNone);
        transfer.Transfer(params[0], "walkableHeight");
        transfer.Transfer(params[1], "walkableRadius");
        transfer.Transfer(params[2], "walkableClimb");
        transfer.Transfer(params[3], "cellSize");
        transfer.EndTransfer();
    }
};
} // namespace

// Both rounds store the same fields and differ only in the version. Version 1 takes the sizes over
// into the build settings, while version 2 keeps the defaults, so the version number decides and
// not the presence of the fields.
TEST_F(NavMeshDataAsset, VersionOneAgentSizesReplaceTheBuildSettings)
{
    for (const int16_t version : {int16_t(1), int16_t(2)})
    {
        SCOPED_TRACE(version);
        StoredOldAsset stored;
        stored.version = version;
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        // StoredOldAsset::Transfer opens no root node, so it is opened here; the version is set
        // while that node is open, so that it applies to the asset.
        generate.BeginTransfer("Base", "NavMeshData", kMetaNone);
        generate.SetVersion(version);
        stored.Transfer(generate);
        generate.EndTransfer();
        // The stream must follow the order of the tree: name, agent type, then the four sizes. The
        // label given for each size need not match, because the reader takes the field names from
        // the tree.
        BinaryWrite writer;
        writer.Transfer(stored.name, "m_Name");
        writer.Transfer(stored.agentTypeID, "m_AgentTypeID");
        for (float& value : stored.params)
            writer.Transfer(value, "value");

        NavMeshData& read = Make();
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        read.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        // Expected for both versions, since the agent type is an ordinary field that does not
        // depend on the upgrade.
        EXPECT_EQ(3, read.GetAgentTypeID());
        const NavMeshBuildSettings& s = read.GetNavMeshBuildSettings();
        const NavMeshBuildSettings defaults;
        if (version == 1)
        {
            // The stored order is height, radius, climb, cell size. Four different values make a
            // mix-up of any two visible.
            EXPECT_EQ(2.5f, s.agentHeight);
            EXPECT_EQ(0.75f, s.agentRadius);
            EXPECT_EQ(0.5f, s.agentClimb);
            EXPECT_EQ(0.2f, s.cellSize);
        }
        else
        {
            EXPECT_EQ(defaults.agentHeight, s.agentHeight);
            EXPECT_EQ(defaults.agentRadius, s.agentRadius);
            EXPECT_EQ(defaults.agentClimb, s.agentClimb);
            EXPECT_EQ(defaults.cellSize, s.cellSize);
        }
    }
}

TEST_F(NavMeshDataAsset, TruncatedAndCorruptStreamsAreRefused)
{
    NavMeshData& source = Make();
    NavMeshGridTileDescription description;
    Fill(source, WriteNavMeshGridTile(description));
    const std::vector<uint8_t> bytes = Write(source);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    source.VirtualTransfer(generate);

    // An empty name takes its four-byte length; the tile count follows it.
    const size_t nameSize = 4;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Positive as an int32 but far larger than the stream, so the count has to be refused against
    // the bytes that remain.
    std::vector<uint8_t> hugeTileCount = bytes;
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(hugeTileCount.data() + nameSize, &huge, 4);
    std::vector<uint8_t> hugeBlob = bytes;
    // Offset 8: four bytes of name length and four of tile count come first, then the blob size
    // that opens the first tile.
    std::memcpy(hugeBlob.data() + nameSize + 4, &huge, 4);
    std::vector<uint8_t> negativeCount = bytes;
    const int32_t negative = -3;
    // Taken as unsigned, -3 would be 4294967293, so a reader must not turn the count into a size
    // unchecked.
    std::memcpy(negativeCount.data() + nameSize, &negative, 4);
    // The cut at 40 leaves 28 bytes after the name length, tile count and blob size. Taking two
    // bytes off the end leaves the last field incomplete, which shows that an error at the very
    // end is reported too.
    const Case cases[] = {
        {"cut in the tiles", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)},
        {"cut before the agent type", std::vector<uint8_t>(bytes.begin(), bytes.end() - 2)},
        {"tile count past the end", hugeTileCount},
        {"blob size past the end", hugeBlob},
        {"negative count", negativeCount},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // Each reader has its own block, asset and log capture, so a message from the first
            // cannot satisfy the check on the second.
            NavMeshData& read = Make();
            LogCapture capture;
            BinaryRead reader(c.bytes.data(), c.bytes.size());
            read.VirtualTransfer(reader);
            EXPECT_TRUE(reader.HasError());
            EXPECT_FALSE(capture.Text().empty()) << "a refusal is logged";
        }
        {
            NavMeshData& read = Make();
            LogCapture capture;
            // Reads the same damaged bytes by way of the tree, which must refuse them just as the
            // plain reader does.
            SafeBinaryRead reader(tree, c.bytes.data(), c.bytes.size());
            read.VirtualTransfer(reader);
            EXPECT_TRUE(reader.HasError());
            EXPECT_FALSE(capture.Text().empty()) << "a refusal is logged";
        }
    }
}
