// Materials written by DataBuilder from JSON descriptions and read back through the engine's
// serialized-file reader: every stored field, references to shaders and textures of other
// files, and the table of descriptions refused with their reasons.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/MaterialContent.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"

namespace
{
// Reads a fixture whole from the shader fixtures folder. Nothing checks that the file opened: a
// wrong name gives an empty string here, and the fault shows only in the expectations of the test
// that uses the text.
std::string MaterialFixture(const char* name)
{
    std::ifstream in(std::string(TEVRA_SHADER_FIXTURES_FOLDER) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MaterialContentTest : public ShaderTestEngine
{
protected:
    void SetUp() override
    {
        ShaderTestEngine::SetUp();
        // The folder name joins the run's random seed and the test's name. The seed is one value
        // for the whole run, so within a run it is the test's name that keeps two tests from
        // sharing a folder.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("tevra-material-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An existing folder is no error here, so one left behind by an interrupted run with the
        // same seed and test name is simply used again.
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the files go first, then the engine that the base
        // class started.
        std::filesystem::remove_all(m_Folder);
        ShaderTestEngine::TearDown();
    }

    // The inspection of the asset the description gives, as `DataBuilder inspect` prints it.
    std::string WriteAndInspect(const std::string& description, bool bigEndian = false)
    {
        MaterialAssetOptions options;
        options.bigEndian = bigEndian;
        std::vector<uint8_t> bytes;
        std::string error;
        // An EXPECT and not an ASSERT, because the fatal gtest assertions return without a value
        // and so compile only in functions returning void. After a refusal the helper therefore
        // goes on and inspects whatever bytes it has, and the test reports the later failures as
        // well.
        EXPECT_TRUE(WriteMaterialAsset(description, options, bytes, error)) << error;
        // The name is fixed, so a second call in the same test replaces the file of the first, as
        // the loop over both byte orders does.
        const std::string path = (m_Folder / "material.asset").string();
        // The stream is a temporary that is destroyed at the end of this statement. That flushes
        // and closes the file before the inspector opens it; a named stream would still hold bytes
        // in its buffer.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ostringstream out;
        EXPECT_EQ(0, InspectSerializedFile(path, path, false, out));
        return out.str();
    }

    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(MaterialContentTest, EveryStoredFieldOfTheDescriptionReadsBackThroughTheEngine)
{
    // Both byte orders are held to the same lines, so the order of the stored bytes must not show
    // in any value the inspection prints.
    for (bool bigEndian : {false, true})
    {
        const std::string text = WriteAndInspect(MaterialFixture("Crate.material.json"), bigEndian);
        // Pieces of the inspection, each searched for on its own, so their order in this table
        // proves nothing. Pieces with a line break inside also fix which lines follow each other.
        // References print as (file, local ID): the shader (1, 3) is object 3 of external 1,
        // globalgamemanagers.assets, and the texture (2, 7) is object 7 of external 2,
        // sharedassets0.assets.
        const char* const kLines[] = {
            "  object 1: Material (class 21)",
            ("    material 'Crate': shader (1, 3); keywords \"_NORMALMAP _EMISSION\"; queue 2450; lightmap flags 2; "
             "instancing on; double-sided GI on\n"),
            // Tag names the engine predefines come back in the engine's own spelling.
            "      tags QUEUE=AlphaTest RenderType=Opaque; disabled passes SHADOWCASTER META\n",
            "      texture _BumpMap none scale (1, 1) offset (0, 0)\n",
            "      texture _MainTex (2, 7) scale (2, 3) offset (0.5, 0.25)\n",
            "      float _Cutoff 0.5\n      float _Glossiness 0.25\n",
            "      colour _Color (1, 0.5, 0.25, 1)\n      colour _EmissionColor (0, 0, 0, 1)\n",
            "  external 1: globalgamemanagers.assets",
            "  external 2: sharedassets0.assets",
        };
        for (const char* line : kLines)
            EXPECT_NE(std::string::npos, text.find(line)) << (bigEndian ? "big-endian: " : "") << line << "\n" << text;
        // The values could print correctly while the data and the stored type tree disagree, so
        // the inspector's own complaint must be absent too.
        EXPECT_EQ(std::string::npos, text.find("DATA DOES NOT FOLLOW ITS TREE")) << text;
    }
}

TEST_F(MaterialContentTest, ANameAloneGivesTheDefaultsOfANewMaterial)
{
    const std::string text = WriteAndInspect("{\"name\": \"Plain\"}");
    EXPECT_NE(std::string::npos,
              text.find("material 'Plain': shader none; keywords \"\"; queue -1; lightmap flags 4; instancing off; "
                        "double-sided GI off\n      tags none; disabled passes none\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("      texture ")) << text;
    // Without a shader or texture reference the file needs no entry in its list of externals.
    EXPECT_NE(std::string::npos, text.find("Externals: 0")) << text;
}

TEST_F(MaterialContentTest, DescriptionsThatDoNotHoldTogetherAreRefusedWithTheReason)
{
    struct Case
    {
        const char* description;
        // A piece of the error text, not all of it, so the wording around it may change freely.
        const char* reason;
    };
    // Each row has one fault, so the reason found can only come from that fault. The row with 1e39
    // is valid JSON and a finite double, but it lies above the largest float, about 3.4e38, and
    // would become infinite when stored.
    const Case kCases[] = {
        {"{\"name\": \"A\"", "is not JSON"},
        {"[1, 2]", "the description must be an object"},
        {"{\"keywords\": \"A\"}", "needs a \"name\" string"},
        {"{\"name\": 3}", "needs a \"name\" string"},
        {"{\"name\": \"A\", \"colour\": {}}", "a material has no field \"colour\""},
        {"{\"name\": \"A\", \"renderQueue\": 6000}", "\"renderQueue\" must be -1"},
        {"{\"name\": \"A\", \"renderQueue\": -2}", "\"renderQueue\" must be -1"},
        {"{\"name\": \"A\", \"lightmapFlags\": -1}", "\"lightmapFlags\" must be a whole number"},
        {"{\"name\": \"A\", \"doubleSidedGI\": 1}", "\"doubleSidedGI\" must be true or false"},
        {"{\"name\": \"A\", \"keywords\": [\"A\"]}", "\"keywords\" must be a string"},
        {"{\"name\": \"A\", \"shader\": {\"file\": \"x.assets\"}}", "needs both \"file\" and \"localID\""},
        {"{\"name\": \"A\", \"shader\": {\"file\": \"x.assets\", \"localID\": 0}}", "a local ID above 0"},
        {"{\"name\": \"A\", \"shader\": {\"file\": \"\", \"localID\": 2}}", "must be a file name"},
        {"{\"name\": \"A\", \"shader\": \"Standard\"}", "must be an object with \"file\" and \"localID\""},
        {"{\"name\": \"A\", \"tags\": {\"RenderType\": \"\"}}", "not empty"},
        {"{\"name\": \"A\", \"tags\": [\"RenderType\"]}", "\"tags\" must be an object"},
        {"{\"name\": \"A\", \"disabledPasses\": [\"Meta\", 4]}", "light-mode names that are not empty"},
        {"{\"name\": \"A\", \"colors\": {\"_Color\": [1, 1, 1]}}", "colour \"_Color\" must be an array of 4 numbers"},
        {"{\"name\": \"A\", \"colors\": {\"_Color\": [1, 1, \"1\", 1]}}", "must be a finite number"},
        {"{\"name\": \"A\", \"floats\": {\"_Big\": 1e39}}", "float \"_Big\" must be a finite number"},
        {"{\"name\": \"A\", \"textures\": {\"_MainTex\": {\"tiling\": [1, 1]}}}",
         "texture \"_MainTex\" has no field \"tiling\""},
        {"{\"name\": \"A\", \"textures\": {\"_MainTex\": {\"scale\": [1]}}}", "must be an array of 2 numbers"},
        {"{\"name\": \"A\", \"textures\": {\"_MainTex\": {\"texture\": {\"file\": \"t\", \"localID\": 1, "
         "\"kind\": 2}}}}",
         "has no field \"kind\""},
    };
    for (const Case& c : kCases)
    {
        // New for each case, so the check for emptiness below speaks of this refusal alone: a
        // refused description must not leave a half-written asset behind.
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(WriteMaterialAsset(c.description, MaterialAssetOptions{}, bytes, error)) << c.description;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.description << ": " << error;
        EXPECT_TRUE(bytes.empty()) << c.description;
    }
}
