// The agent build settings record: its 56-byte plain form, fields missing from stored data, and
// the other byte order.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"

namespace
{
// Compares floats exactly, which is right because the values are only stored and read, never
// computed. A field left out here would go unchecked in the tests that rely on this function.
void ExpectSameSettings(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b)
{
    EXPECT_EQ(a.agentTypeID, b.agentTypeID);
    EXPECT_EQ(a.agentRadius, b.agentRadius);
    EXPECT_EQ(a.agentHeight, b.agentHeight);
    EXPECT_EQ(a.agentSlope, b.agentSlope);
    EXPECT_EQ(a.agentClimb, b.agentClimb);
    EXPECT_EQ(a.ledgeDropHeight, b.ledgeDropHeight);
    EXPECT_EQ(a.maxJumpAcrossDistance, b.maxJumpAcrossDistance);
    EXPECT_EQ(a.minRegionArea, b.minRegionArea);
    EXPECT_EQ(a.manualCellSize, b.manualCellSize);
    EXPECT_EQ(a.cellSize, b.cellSize);
    EXPECT_EQ(a.manualTileSize, b.manualTileSize);
    EXPECT_EQ(a.tileSize, b.tileSize);
    EXPECT_EQ(a.accuratePlacement, b.accuratePlacement);
    EXPECT_EQ(a.debug.m_Flags, b.debug.m_Flags);
}

// None of these values equals its default, so a field that is lost in storage shows up in the
// comparison.
NavMeshBuildSettings ChangedSettings()
{
    NavMeshBuildSettings s;
    s.agentTypeID = -7;
    s.agentRadius = 0.25f;
    s.agentHeight = 1.5f;
    s.agentSlope = 30.0f;
    s.agentClimb = 0.3f;
    s.ledgeDropHeight = 1.0f;
    s.maxJumpAcrossDistance = 2.0f;
    s.minRegionArea = 4.0f;
    s.manualCellSize = 1;
    s.cellSize = 0.1f;
    s.manualTileSize = 1;
    s.tileSize = 64;
    s.accuratePlacement = 1;
    s.debug.m_Flags = 0x81;
    return s;
}

// A stored record lacking the named top-level field: its tree and stream, written field by field.
struct SettingsWithout
{
    NavMeshBuildSettings s = ChangedSettings();
    std::string skipped;

    // Runs once for the tree and once for the bytes, so the skipped field is missing from both and
    // they still fit together. The order is the stored order.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        auto put = [&](auto& value, const char* name) {
            if (skipped != name)
                transfer.Transfer(value, name);
        };
        put(s.agentTypeID, "agentTypeID");
        put(s.agentRadius, "agentRadius");
        put(s.agentHeight, "agentHeight");
        put(s.agentSlope, "agentSlope");
        put(s.agentClimb, "agentClimb");
        put(s.ledgeDropHeight, "ledgeDropHeight");
        put(s.maxJumpAcrossDistance, "maxJumpAcrossDistance");
        put(s.minRegionArea, "minRegionArea");
        put(s.manualCellSize, "manualCellSize");
        put(s.cellSize, "cellSize");
        put(s.manualTileSize, "manualTileSize");
        put(s.tileSize, "tileSize");
        put(s.accuratePlacement, "accuratePlacement");
        put(s.debug, "debug");
    }
};

// Stores a record, optionally turns its stream big-endian, and reads it back by the tree made from
// the same record. Fields the tree lacks keep what the settings held when constructed. The record
// is not const because its fields are transferred by mutable reference.
template <class Record>
NavMeshBuildSettings ReadThroughTree(Record& record, bool bigEndian)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", "NavMeshBuildSettings", kMetaNone);
    record.Transfer(generate);
    generate.EndTransfer();
    BinaryWrite writer;
    record.Transfer(writer);
    // A copy, because the swap works on the bytes in place; the reader then uses this buffer and
    // the tree, so both have to outlive it.
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    if (bigEndian)
    {
        std::string error;
        // The tree tells the swap how wide each value is; the raw bytes alone do not.
        EXPECT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
    }
    NavMeshBuildSettings read;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? kTransferSwapEndian : kTransferNoOptions);
    reader.TransferIgnoringStoredType(read, "Base");
    EXPECT_FALSE(reader.HasError());
    return read;
}
} // namespace

TEST(NavMeshBuildSettings, DefaultRecordIs56BytesInTheStoredOrder)
{
    NavMeshBuildSettings settings;
    BinaryWrite writer;
    writer.Transfer(settings, "m_NavMeshBuildSettings");
    ASSERT_EQ(56u, writer.GetSize());
    struct Word
    {
        bool isFloat;
        float f;
        uint32_t bits;
    };
    // Thirteen words make 52 of the 56 bytes, in stored order; the last four belong to debug and
    // are checked below byte by byte.
    const Word expected[13] = {{false, 0, 0},      {true, 0.5f, 0},  {true, 2.0f, 0}, {true, 45.0f, 0},
                               {true, 0.4f, 0},    {true, 0.0f, 0},  {true, 0.0f, 0}, {true, 2.0f, 0},
                               {false, 0, 0},      {false, 0, 0x3E2AAAABu}, {false, 0, 0}, {false, 0, 256},
                               {false, 0, 0}};
    for (int i = 0; i < 13; ++i)
    {
        uint32_t bits = 0;
        // Copied out because the stream is only a byte buffer; comparing bits also tells 0.0 from
        // -0.0.
        std::memcpy(&bits, writer.GetData() + 4 * i, 4);
        uint32_t want = expected[i].bits;
        if (expected[i].isFloat)
            std::memcpy(&want, &expected[i].f, 4);
        EXPECT_EQ(want, bits) << "word " << i;
    }
    for (int i = 52; i < 56; ++i)
        EXPECT_EQ(0, writer.GetData()[i]) << "byte " << i;

    const NavMeshBuildSettings changed = ChangedSettings();
    // A second pass with changed values goes through the plain reader, which is given no tree and
    // so relies on order and size alone.
    NavMeshBuildSettings source = changed;
    BinaryWrite again;
    again.Transfer(source, "m_NavMeshBuildSettings");
    NavMeshBuildSettings read;
    BinaryRead reader(again.GetData(), again.GetSize());
    reader.Transfer(read, "m_NavMeshBuildSettings");
    ASSERT_FALSE(reader.HasError());
    ExpectSameSettings(changed, read);
}

TEST(NavMeshBuildSettings, StoredFieldsMissingKeepTheirDefaults)
{
    // Without agentClimb, at offset 16, ledgeDropHeight moves from 20 to 16 and everything behind
    // it shifts too, so only a lookup by name puts the later fields right. Skipping debug covers
    // the end of the record.
    for (const char* skipped : {"debug", "tileSize", "agentClimb"})
    {
        SCOPED_TRACE(skipped);
        SettingsWithout stored;
        stored.skipped = skipped;
        const NavMeshBuildSettings read = ReadThroughTree(stored, false);
        // Starts from what was stored; only the skipped field is replaced by its default.
        NavMeshBuildSettings expected = stored.s;
        const NavMeshBuildSettings defaults;
        if (stored.skipped == "debug")
            expected.debug = defaults.debug;
        else if (stored.skipped == "tileSize")
            expected.tileSize = defaults.tileSize;
        else
            expected.agentClimb = defaults.agentClimb;
        ExpectSameSettings(expected, read);
    }
}

TEST(NavMeshBuildSettings, ForeignByteOrderReadsTheSameValues)
{
    SettingsWithout stored; // nothing skipped
    const NavMeshBuildSettings native = ReadThroughTree(stored, false);
    const NavMeshBuildSettings foreign = ReadThroughTree(stored, true);
    // Each result is compared with the source rather than with the other, so an error common to
    // both orders would show.
    ExpectSameSettings(stored.s, native);
    ExpectSameSettings(stored.s, foreign);
}
