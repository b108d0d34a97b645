// GI data files written by the DataBuilder GI writer and read back by the engine: names built
// from hashes, and every reader over good files, damaged files and missing files.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <sstream>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/ProbeSetPositions.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Builds GI files as byte vectors, puts them in a temporary folder under the name their hash and
// tag give, and loads them again through LoadGIFile. The fixture supplies one system and one probe
// set, and a table of file kinds pairs each tag with its builder and a function that loads and
// frees. The truncation, magic and damage tests walk that table, so one loop serves several
// readers. Each write replaces the earlier file of the same hash and tag, so a test must write a
// variant just before it loads it. The last test needs no files and checks the scene mapping built
// from system and atlas descriptions.
Hash128 HashFileTestCountingHash()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i);
    return Hash128FromBytes(bytes, 16);
}

// A small system (2 x 2 output, 2 points) and a probe set of 3 probes.
GIDataSystemDescription HashFileTestSystem()
{
    GIDataSystemDescription system = MakeGIDataSystem(7);
    system.outputWidth = 2;
    system.outputHeight = 2;
    system.inputPoints = 2;
    system.albedoWidth = 2;
    system.albedoHeight = 2;
    // One RGBA colour for the whole albedo; the good-file test finds its 30 again in the last
    // texel.
    system.albedo = {10, 20, 30, 255};
    return system;
}

// Each test gets its own folder and fresh descriptions, so files damaged by one test are not seen
// by another.
class HashFileTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        InstallEnlightenKitServices();
        m_System = HashFileTestSystem();
        m_ProbeSet = MakeGIDataProbeSet(3, 3);
    }

    // Writes bytes as the file of the hash and tag.
    void WriteTagFile(const Hash128& hash, const char* tag, const std::vector<uint8_t>& bytes)
    {
        // Takes the bare tag and lets index -1 add the platform part where the kind has one: "iws"
        // becomes "iws.neo", "vis" stays "vis". The tests pass the same -1 to LoadGIFile, so both
        // sides arrive at the same name.
        const std::string relative = BuildGIFileRelativePath(hash, BuildGIFileTag(tag, -1).c_str()).c_str();
        // The path starts with two hash digits and a slash, so its first two characters are the
        // folder. Later files of the same hash find that folder already there.
        const std::string folder = relative.substr(0, 2);
        if (!PathExists(folder))
            MakeFolder(folder);
        WriteFile(relative, std::string(bytes.begin(), bytes.end()));
    }

    core::string Folder() const { return core::string(m_Root.c_str()); }

    // Its systemHash names the files on disk; its kitGuid is a separate value, stored inside them.
    GIDataSystemDescription m_System;
    GIDataProbeSetDescription m_ProbeSet;
};

// Loads one kind of file and frees what it got; whether it loaded.
struct HashFileTestKind
{
    // Tag without a platform part, as WriteTagFile expects; also the key by which tests pick a
    // row.
    const char* tag;
    // Chooses the hash that names the file: the probe set's when true, the system's otherwise.
    bool probeSet;
    // Takes both descriptions so that all kinds share one signature; a builder uses the one that
    // concerns it.
    std::function<std::vector<uint8_t>(const GIDataSystemDescription&, const GIDataProbeSetDescription&)> build;
    // Leaves nothing for the caller to free, so loops can call it any number of times and look
    // only at the result.
    std::function<bool(const core::string&, const Hash128&)> loadAndFree;
};

// T has to be right for the row: no tag is passed to LoadGIFile, so the type of the pointer is
// what selects the kind of file to read.
template <class T>
std::function<bool(const core::string&, const Hash128&)> HashFileTestLoader(void (*release)(T*))
{
    return [release](const core::string& folder, const Hash128& hash) {
        // Starts as null so that the check after the load can tell whether the reader handed
        // anything out.
        T* object = nullptr;
        const bool loaded = LoadGIFile(object, folder, hash, -1, false);
        // A failed load must leave the pointer null and a successful one must set it; a half-read
        // object never reaches the caller.
        EXPECT_EQ(loaded, object != nullptr);
        // Runs after failed loads too, so a release function put in the table has to accept null.
        release(object);
        return loaded;
    };
}

// Adapts the Release method to the plain function pointer the loader wants. The null check is
// needed because the loader also calls it when nothing was loaded.
void HashFileTestReleaseTexture(Geo::GeoRGBXTexture* texture)
{
    if (texture != nullptr)
        texture->Release();
}

// Built on the first call and shared by later ones. The first six rows are files of the system,
// the last two files of the probe set; a new kind added here is picked up by the good-file and
// truncation tests without further change.
const std::vector<HashFileTestKind>& HashFileTestKinds()
{
    static const std::vector<HashFileTestKind> kinds = {
        {"iws", false, [](auto& s, auto&) { return BuildGIInputWorkspaceFile(s); },
         HashFileTestLoader<Enlighten::InputWorkspace>(&FreeInputWorkspace)},
        {"vis", false, [](auto& s, auto&) { return BuildGIVisibilityFile(s); },
         HashFileTestLoader<Enlighten::DataBlock>(&FreeVisibilityData)},
        {"rsc", false, [](auto& s, auto&) { return BuildGIRadSystemCoreFile(s); },
         HashFileTestLoader<Enlighten::RadSystemCore>(&FreeRadSystemCore)},
        {"rgb", false, [](auto& s, auto&) { return BuildGIAlbedoTextureFile(s); },
         HashFileTestLoader<Geo::GeoRGBXTexture>(&HashFileTestReleaseTexture)},
        {"ecm", false, [](auto& s, auto&) { return BuildGIChartMaskFile(s); },
         HashFileTestLoader<ChartMask>(&ChartMask::Free)},
        {"caw", false, [](auto& s, auto&) { return BuildGIMaterialDataFile(s); },
         HashFileTestLoader<Enlighten::ClusterAlbedoWorkspaceMaterialData>(&FreeClusterAlbedoWorkspaceMaterialData)},
        {"rpc", true, [](auto&, auto& p) { return BuildGIRadProbeSetCoreFile(p); },
         HashFileTestLoader<Enlighten::RadProbeSetCore>(&FreeRadProbeSetCore)},
        {"pos", true, [](auto&, auto& p) { return BuildGIProbePositionsFile(p); },
         HashFileTestLoader<ProbeSetPositions>(&ProbeSetPositions::Free)},
    };
    return kinds;
}

// Overwrites four bytes in the machine's byte order and leaves the size alone. The caller must
// make sure that offset + 4 lies within the vector; memcpy also allows offsets that are not
// aligned.
void HashFileTestPutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    memcpy(bytes.data() + offset, &value, 4);
}
} // namespace

// The counting hash makes the expected names easy to check: byte 0 gives the folder "00", and all
// 16 bytes follow as 32 digits. The tags show a platform part from index -1, a kind without one,
// and a part chosen by index 0.
TEST(HashFileNames, RelativePathIsFolderOfTwoDigitsThenAllDigitsAndTag)
{
    const Hash128 hash = HashFileTestCountingHash();
    EXPECT_EQ("00/000102030405060708090a0b0c0d0e0f.iws.neo", BuildGIFileRelativePath(hash, BuildGIFileTag("iws", -1).c_str()));
    EXPECT_EQ("00/000102030405060708090a0b0c0d0e0f.vis", BuildGIFileRelativePath(hash, BuildGIFileTag("vis", -1).c_str()));
    EXPECT_EQ("00/000102030405060708090a0b0c0d0e0f.rpc.ref", BuildGIFileRelativePath(hash, BuildGIFileTag("rpc", 0).c_str()));
}

// Index -1 gives the same name as 5, while numbers without a platform, negative ones included,
// give "nil".
TEST(HashFileNames, PlatformNamesByIndex)
{
    const struct
    {
        int32_t index;
        const char* name;
    } cases[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {4, "nil"}, {5, "neo"}, {6, "nil"}, {7, "nil"}, {-2, "nil"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetDataPlatformName(c.index)) << c.index;
    // The cast picks the overload that takes a system core; with no core to ask, the name is
    // "ref".
    EXPECT_STREQ("ref", GetDataPlatformName(static_cast<const Enlighten::RadSystemCore*>(nullptr)));
}

TEST_F(HashFileTest, GoodFilesOfEveryKindLoadWithTheirFields)
{
    // All kinds are written before the first load. Files of one hash differ by tag, so they lie
    // side by side.
    for (const HashFileTestKind& kind : HashFileTestKinds())
        WriteTagFile(kind.probeSet ? m_ProbeSet.probeSetHash : m_System.systemHash, kind.tag, kind.build(m_System, m_ProbeSet));

    Enlighten::InputWorkspace* workspace = nullptr;
    ASSERT_TRUE(LoadGIFile(workspace, Folder(), m_System.systemHash, -1, false));
    EXPECT_EQ(0, memcmp(&workspace->m_Guid, m_System.kitGuid.hashData.bytes, 16));
    EXPECT_EQ(2, Enlighten::GetInputWorkspaceNumPoints(*workspace));
    EXPECT_STREQ("neo", GetDataPlatformName(workspace));
    for (const Enlighten::DataBlock& section : workspace->m_Sections)
        EXPECT_NE(nullptr, section.m_Data);
    FreeInputWorkspace(workspace);

    // The system core reads only the section of bit 4; the other two stay empty and are skipped.
    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(LoadGIFile(core, Folder(), m_System.systemHash, -1, false));
    EXPECT_EQ(2, core->m_Header.m_OutputWidth);
    EXPECT_EQ(2, core->m_Header.m_OutputHeight);
    EXPECT_EQ(nullptr, core->m_Sections[0].m_Data);
    // The file stores sections of 16, 4 and 8 bytes, as the inspect test shows; only the middle
    // one is kept in memory.
    EXPECT_EQ(4, core->m_Sections[1].m_Length);
    EXPECT_EQ(0x23, static_cast<uint8_t*>(core->m_Sections[1].m_Data)[0]);
    EXPECT_EQ(nullptr, core->m_Sections[2].m_Data);
    FreeRadSystemCore(core);

    Geo::GeoRGBXTexture* texture = nullptr;
    ASSERT_TRUE(LoadGIFile(texture, Folder(), m_System.systemHash, -1, false));
    EXPECT_EQ(2, texture->GetWidth());
    // Four bytes per texel: 3 * 4 + 2 = 14 is the third channel of the last of the 2 x 2 texels.
    EXPECT_EQ(30, texture->GetTexels()[3 * 4 + 2]);
    texture->Release();

    Enlighten::RadProbeSetCore* probeCore = nullptr;
    ASSERT_TRUE(LoadGIFile(probeCore, Folder(), m_ProbeSet.probeSetHash, -1, false));
    EXPECT_EQ(3, probeCore->m_Header.m_NumProbes);
    FreeRadProbeSetCore(probeCore);

    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(LoadGIFile(positions, Folder(), m_ProbeSet.probeSetHash, -1, false));
    ASSERT_EQ(3u, positions->positions.size());
    EXPECT_EQ(2.0f, positions->positions[2].x);
    ProbeSetPositions::Free(positions);
}

TEST_F(HashFileTest, EmptyChartMaskAndEmptyBlocksLoad)
{
    // Just the two sizes, width 0 and height 5, with no values behind them: 0 x 5 needs none, so
    // the file is complete.
    std::vector<uint8_t> mask(8);
    HashFileTestPutInt(mask, 0, 0);
    HashFileTestPutInt(mask, 4, 5);
    WriteTagFile(m_System.systemHash, "ecm", mask);
    ChartMask* loaded = nullptr;
    ASSERT_TRUE(LoadGIFile(loaded, Folder(), m_System.systemHash, -1, false));
    // Null pixels are a valid result here, so only the return value of the load tells an empty
    // mask from a failure.
    EXPECT_EQ(nullptr, loaded->pixels);
    ChartMask::Free(loaded);

    // A zero-length visibility block and a material block of length 0 keep null data.
    std::vector<uint8_t> visibility(4, 0);
    WriteTagFile(m_System.systemHash, "vis", visibility);
    Enlighten::DataBlock* block = nullptr;
    ASSERT_TRUE(LoadGIFile(block, Folder(), m_System.systemHash, -1, false));
    // The block object itself exists and still has to be freed; only its data is null.
    EXPECT_EQ(nullptr, block->m_Data);
    FreeVisibilityData(block);
}

TEST_F(HashFileTest, ProbePositionsShortOfTheirCountFail)
{
    std::vector<uint8_t> bytes = BuildGIProbePositionsFile(m_ProbeSet);
    // The count still says 3, but 4 + 2 * 16 = 36 bytes hold only the count and two positions of
    // 16 bytes.
    bytes.resize(4 + 2 * 16);
    WriteTagFile(m_ProbeSet.probeSetHash, "pos", bytes);
    LogCapture capture;
    ProbeSetPositions* positions = nullptr;
    EXPECT_FALSE(LoadGIFile(positions, Folder(), m_ProbeSet.probeSetHash, -1, false));
    EXPECT_EQ(nullptr, positions);
    EXPECT_TRUE(capture.Contains("Failed reading from: '" +
                                 std::string(BuildGIFileRelativePath(m_ProbeSet.probeSetHash, "pos").c_str()) + "'."));
}

TEST_F(HashFileTest, AnotherVersionIsRefusedWithoutKitMessage)
{
    std::vector<uint8_t> bytes = BuildGIRadSystemCoreFile(m_System);
    // The version follows the four bytes of magic. These stay intact, so the refusal can only come
    // from the version.
    HashFileTestPutInt(bytes, 4, int32_t(kRadSystemCoreVersion + 1));
    WriteTagFile(m_System.systemHash, "rsc", bytes);
    LogCapture capture;
    Enlighten::RadSystemCore* core = nullptr;
    EXPECT_FALSE(LoadGIFile(core, Folder(), m_System.systemHash, -1, false));
    // The reader itself stays quiet about a version it does not know; the general message with the
    // path is the only report.
    EXPECT_FALSE(capture.Contains("ReadRadSystemCore failed"));
    EXPECT_TRUE(capture.Contains("Failed reading from: '" +
                                 std::string(BuildGIFileRelativePath(m_System.systemHash, "rsc.neo").c_str()) + "'."));

    // Silent: nothing at all.
    capture.Clear();
    // Same file and same failure as before; only the last argument, which silences the log,
    // differs.
    EXPECT_FALSE(LoadGIFile(core, Folder(), m_System.systemHash, -1, true));
    EXPECT_EQ("", capture.Text());
}

// Covers four kinds that start with a magic number. In "vis", "ecm" and "pos" files offset 0 holds
// a length, size or count instead, which the test of damaged lengths covers.
TEST_F(HashFileTest, WrongMagicIsReportedAsInvalidFormat)
{
    const struct
    {
        const char* tag;
        const char* message;
    } cases[] = {{"iws", "ReadInputWorkspace failed : invalid data format"},
                 {"rsc", "ReadRadSystemCore failed : invalid data format"},
                 {"caw", "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
                 {"rpc", "ReadRadProbeSetCore failed : invalid data format"}};
    for (const auto& c : cases)
    {
        for (const HashFileTestKind& kind : HashFileTestKinds())
        {
            if (strcmp(kind.tag, c.tag) != 0)
                continue;
            const Hash128 hash = kind.probeSet ? m_ProbeSet.probeSetHash : m_System.systemHash;
            std::vector<uint8_t> bytes = kind.build(m_System, m_ProbeSet);
            // Flipping every bit of the byte makes it differ from the right one whatever its
            // value, so the test need not know the magic.
            bytes[0] ^= 0xFF;
            WriteTagFile(hash, kind.tag, bytes);
            LogCapture capture;
            EXPECT_FALSE(kind.loadAndFree(Folder(), hash)) << c.tag;
            EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
        }
    }
}

TEST_F(HashFileTest, MissingFileLogsItsRelativeAndAbsolutePath)
{
    LogCapture capture;
    ChartMask* mask = nullptr;
    EXPECT_FALSE(LoadGIFile(mask, Folder(), m_System.systemHash, -1, false));
    const std::string relative = BuildGIFileRelativePath(m_System.systemHash, "ecm").c_str();
    // The absolute path is the root folder and the relative path joined by one slash.
    EXPECT_TRUE(capture.Contains("Failed opening GI file at relative path: '" + relative + "'. Absolute path: '" +
                                 m_Root + "/" + relative + "'."))
        << capture.Text();
    // A file that cannot be opened is reported once; the message about reading belongs to files
    // that were opened.
    EXPECT_FALSE(capture.Contains("Failed reading from"));

    capture.Clear();
    EXPECT_FALSE(LoadGIFile(mask, Folder(), m_System.systemHash, -1, true));
    EXPECT_EQ("", capture.Text());
}

// Every file cut short anywhere fails to load (and frees what it read); a stored length or count
// never makes a reader allocate or read past the file.
TEST_F(HashFileTest, EveryTruncationOfEveryKindFails)
{
    LogCapture capture;
    for (const HashFileTestKind& kind : HashFileTestKinds())
    {
        const Hash128 hash = kind.probeSet ? m_ProbeSet.probeSetHash : m_System.systemHash;
        const std::vector<uint8_t> whole = kind.build(m_System, m_ProbeSet);
        // Starts at 0, an empty file that does exist, and ends one byte short of the whole. Even
        // the loss of the last byte must be noticed.
        for (size_t size = 0; size < whole.size(); ++size)
        {
            WriteTagFile(hash, kind.tag, std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
            EXPECT_FALSE(kind.loadAndFree(Folder(), hash)) << kind.tag << " cut to " << size;
        }
        // The uncut file loads under the same name, which shows that the failures above came from
        // the cuts and not from the name or the builder.
        WriteTagFile(hash, kind.tag, whole);
        EXPECT_TRUE(kind.loadAndFree(Folder(), hash)) << kind.tag;
    }
}

TEST_F(HashFileTest, DamagedLengthsAndCountsAreRefused)
{
    // Offsets of the first block's length in each block file: after magic, version and header.
    const size_t workspaceMainLength = 8 + 16 + 4;
    const size_t coreMainLength = 8 + 48 + 4;
    // 60 + 4 + 64 + 4 = 132: from the main length at 60, past that field and 68 more bytes, to the
    // length of the first section that the loader skips.
    const size_t coreFirstSkipped = coreMainLength + 4 + 64 + 4;
    const struct
    {
        const char* tag;
        // Where the four bytes of value go in the finished file. The file keeps its size, so only
        // a check of the value can refuse it.
        size_t offset;
        // Signed, to allow negative lengths. The large ones sit close to the int32 limit:
        // 0x7FFFFFF0 plus an offset of 16 no longer fits, so a bounds check that adds in 32 bits
        // would wrap.
        int32_t value;
    } cases[] = {
        {"iws", workspaceMainLength, 0x7FFFFFFF},
        {"iws", workspaceMainLength, -16},
        {"rsc", coreMainLength, 0x40000000},
        {"rsc", coreFirstSkipped, -8},         // a skipped section with a negative length
        {"rsc", coreFirstSkipped, 0x7FFFFFF0}, // a skipped section reaching past the end
        {"caw", 8 + 16 + 4, 0x7FFFFFFF},
        {"rpc", 8 + 192 + 4, -1},
        {"vis", 0, 0x7FFFFFFF},
        {"vis", 0, -4},
        {"ecm", 0, 0x10000},                   // 65536 x 2 values in a file of 4
        {"ecm", 0, -2},                        // negative width, negative height: never a size
        {"pos", 0, 0x7FFFFFFF},
        {"pos", 0, -1},
        {"rgb", 4, 0x7FFFFFF0},                // the form longer than the file
        {"rgb", 32, 0x4000},                   // the body's width beyond its chunk
        {"rgb", 28, 0x7FFFFFF0},               // the body chunk longer than its form
    };
    LogCapture capture;
    for (const auto& c : cases)
    {
        for (const HashFileTestKind& kind : HashFileTestKinds())
        {
            if (strcmp(kind.tag, c.tag) != 0)
                continue;
            const Hash128 hash = kind.probeSet ? m_ProbeSet.probeSetHash : m_System.systemHash;
            // Built anew for each case, so that damage does not add up.
            std::vector<uint8_t> bytes = kind.build(m_System, m_ProbeSet);
            HashFileTestPutInt(bytes, c.offset, c.value);
            // Both sizes have to be negative for this case: -2 x -2 = 4 is just the number of
            // values in the 2 x 2 mask, so a check of the product alone would accept it.
            if (strcmp(c.tag, "ecm") == 0 && c.value < 0)
                HashFileTestPutInt(bytes, 4, c.value);
            WriteTagFile(hash, kind.tag, bytes);
            EXPECT_FALSE(kind.loadAndFree(Folder(), hash)) << c.tag << " at " << c.offset << " = " << c.value;
        }
    }
}

TEST_F(HashFileTest, InspectTellsWhatTheWrittenFilesHold)
{
    std::string error;
    ASSERT_TRUE(WriteGISystemFiles(m_Root, m_System, error)) << error;
    const std::string core = m_Root + "/" + BuildGIFileRelativePath(m_System.systemHash, "rsc.neo").c_str();
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(0, RunDataBuilder({"inspect", core}, out, err)) << err.str();
    EXPECT_NE(std::string::npos, out.str().find("output: 2 x 2")) << out.str();
    EXPECT_NE(std::string::npos, out.str().find("guid: " + std::string(Hash128ToString(m_System.kitGuid).c_str())));
    // Lists the lengths stored in the file, including the two sections that LoadGIFile leaves
    // empty.
    EXPECT_NE(std::string::npos, out.str().find("sections: 16 4 8")) << out.str();

    std::ostringstream json;
    const std::string albedo = m_Root + "/" + BuildGIFileRelativePath(m_System.systemHash, "rgb").c_str();
    EXPECT_EQ(0, RunDataBuilder({"inspect", "--json", albedo}, json, err));
    // Compares the whole text, so spacing, key order and the closing newline are all fixed for
    // tools that read it.
    EXPECT_EQ("{\"kind\": \"rgb\", \"size\": \"2 x 2\"}\n", json.str());

    // A damaged file is refused with the engine's reasons.
    WriteFile(BuildGIFileRelativePath(m_System.systemHash, "rsc.neo").c_str(), "short");
    std::ostringstream refused;
    std::ostringstream reasons;
    // Exit code 1 marks the refusal, and the reasons go to the error stream rather than the
    // output.
    EXPECT_EQ(1, RunDataBuilder({"inspect", core}, refused, reasons));
    EXPECT_NE(std::string::npos, reasons.str().find("ReadRadSystemCore failed : invalid data format")) << reasons.str();
}

// The scene mapping lists only the atlases some system names, each starting at the first system
// naming it, so that the mapping's check on load takes it; the systems follow their atlases.
TEST(GISceneMappingWriter, AtlasesNoSystemNamesAreLeftOut)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> systemAtlases; // the atlas each system names, of three described
        std::vector<int32_t> atlasesWritten; // the described atlases the mapping lists, in order
        // Runs parallel to atlasesWritten: for each atlas listed, the index of the first system
        // that names it.
        std::vector<int32_t> firstSystems;
        // One entry per system, counted in the shortened atlas list and not in the three
        // described.
        std::vector<int32_t> systemAtlasesWritten;
    };
    // In the third case the systems name atlases 2, 1, 2. Atlas 0 drops out and the rest keep
    // their described order, 1 then 2. System 1 is the first to name atlas 1 and system 0 the
    // first to name atlas 2, hence {1, 0}; renumbered, the systems point at 1, 0, 1.
    const Case cases[] = {
        {"every atlas named", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
        {"the middle atlas unnamed", {0, 2, 2}, {0, 2}, {0, 1}, {0, 1, 1}},
        {"the first atlas unnamed, named out of order", {2, 1, 2}, {1, 2}, {1, 0}, {1, 0, 1}},
        {"no system", {}, {}, {}, {}},
    };
    std::vector<GIDataAtlasDescription> atlases(3);
    // Distinct hashes let the checks below recognise an atlas after its index has changed.
    for (size_t i = 0; i < atlases.size(); ++i)
        atlases[i].atlasHash = Hash128(0xA7, i + 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<GIDataSystemDescription> systems;
        for (size_t s = 0; s < c.systemAtlases.size(); ++s)
        {
            systems.push_back(MakeGIDataSystem(40 + s));
            systems.back().atlasIndex = c.systemAtlases[s];
        }
        EnlightenSceneMapping mapping;
        BuildGISceneMapping(systems, atlases, {}, mapping);
        core::string error;
        EXPECT_TRUE(mapping.Validate(&error)) << error.c_str();
        // Stops the test on a wrong count, since the loop below indexes the mapping by the
        // expected one.
        ASSERT_EQ(mapping.m_SystemAtlases.size(), c.atlasesWritten.size());
        for (size_t i = 0; i < c.atlasesWritten.size(); ++i)
        {
            EXPECT_EQ(mapping.m_SystemAtlases[i].atlasHash, atlases[size_t(c.atlasesWritten[i])].atlasHash);
            EXPECT_EQ(mapping.m_SystemAtlases[i].firstSystemId, c.firstSystems[i]);
        }
        // Leaving out atlases must not drop or reorder systems; entry s still belongs to system s.
        ASSERT_EQ(mapping.m_Systems.size(), systems.size());
        for (size_t s = 0; s < systems.size(); ++s)
            EXPECT_EQ(mapping.m_Systems[s].atlasIndex, c.systemAtlasesWritten[s]);
    }
}
