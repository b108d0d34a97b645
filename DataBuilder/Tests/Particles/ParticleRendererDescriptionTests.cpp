// Particle renderers described in a particle description's "ParticleSystemRenderer" object: the
// settings read under their stored names, the materials named in slot order, read back by the
// engine for inspect (text and JSON from one reading); a wrong field is refused with the file,
// the field and the reason; the content's effects all name a renderer with a material.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "DataBuilder/ParticleRendererDescription.h"
#include "DataBuilder/ParticleRendererInspector.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Gives each test its own renderer, and keeps the material names and the error text of the last
// read for the checks.
class ParticleRendererDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to be running before an engine object can be created.
        StartObjectModelForTests();
        m_Renderer = CreateObjectFromCode<ParticleSystemRenderer>();
    }
    void TearDown() override { DestroySingleObject(m_Renderer); }
    bool Read(const std::string& text)
    {
        m_Error.clear();
        // The defaults are restored before each read, so that one case in a table does not inherit
        // settings from the case before it.
        m_Renderer->ResetDefaults();
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        // The reader takes a parsed document, so broken JSON here is a mistake in the test's own
        // text and not a refusal under test.
        EXPECT_FALSE(document.HasParseError()) << text;
        return ReadParticleRendererDescription(document, "spark.json", *m_Renderer, m_Materials, m_Error);
    }
    ParticleSystemRenderer* m_Renderer = nullptr;
    std::vector<std::string> m_Materials;
    std::string m_Error;
};

TEST_F(ParticleRendererDescriptionTest, SettingsAndMaterialsAreReadAndInspectedBack)
{
    ASSERT_TRUE(Read(R"({"ParticleSystemRenderer": {"materials": ["Glow", "Trail"], "renderMode": "stretched",
                       "sortMode": "distance", "lengthScale": 3, "velocityScale": 0.25, "maxParticleSize": 1,
                       "vertexStreams": [0, 3, 4, 21]}})"))
        << m_Error;
    EXPECT_EQ((std::vector<std::string>{"Glow", "Trail"}), m_Materials);
    EXPECT_EQ(kParticleRenderStretched, m_Renderer->GetRenderMode());
    EXPECT_EQ(kParticleSortDistance, m_Renderer->GetSortMode());
    EXPECT_EQ(3.0f, m_Renderer->GetSettings().lengthScale);
    // The description does not mention this flag; giving a vertexStreams list is what turns it on.
    EXPECT_TRUE(m_Renderer->GetSettings().useCustomVertexStreams);

    // The tree records the layout of the stored fields and the writer below their bytes. Both come
    // from the same VirtualTransfer, so the inspector can find its way through the bytes by the
    // tree.
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        m_Renderer->VirtualTransfer(generate);
    }
    BinaryWrite writer;
    m_Renderer->VirtualTransfer(writer);
    std::string text, json;
    ASSERT_TRUE(DescribeStoredParticleRenderer(tree, writer.GetData(), writer.GetSize(), false, text, json));
    // The lower size limit, 0, is the default, since the description gives maxParticleSize alone.
    EXPECT_NE(std::string::npos, text.find("particle renderer: stretched, sort distance, size 0..1, length 3")) << text;
    // The stride is not a field of the description either; it is worked out from the four streams.
    EXPECT_NE(std::string::npos, text.find("streams 0 3 4 21 (custom), stride 28")) << text;
    rapidjson::Document parsed;
    parsed.Parse(json.c_str());
    ASSERT_FALSE(parsed.HasParseError()) << json;
    EXPECT_STREQ("stretched", parsed["renderMode"].GetString());
    EXPECT_EQ(28, parsed["stride"].GetInt());
    EXPECT_EQ(4u, parsed["streams"].Size());
}

TEST_F(ParticleRendererDescriptionTest, MeshParticlesNameTheirMeshesInSlotOrder)
{
    std::vector<std::string> meshes;
    rapidjson::Document document;
    const std::string text = R"({"ParticleSystemRenderer": {"materials": ["Debris"], "renderMode": "mesh",
                                 "renderAlignment": "world", "meshes": ["cube", "pyramid"],
                                 "enableGPUInstancing": false}})";
    document.Parse(text.data(), text.size());
    // The reader is called directly, because Read does not pass the list that receives mesh names.
    // The meshes come back as names, in the order given, and not as objects on the renderer.
    ASSERT_TRUE(ReadParticleRendererDescription(document, "debris.json", *m_Renderer, m_Materials, m_Error, &meshes))
        << m_Error;
    EXPECT_EQ((std::vector<std::string>{"cube", "pyramid"}), meshes);
    EXPECT_EQ(kParticleRenderMesh, m_Renderer->GetRenderMode());
    EXPECT_FALSE(m_Renderer->GetSettings().enableGPUInstancing);
}

TEST_F(ParticleRendererDescriptionTest, WrongFieldsAreRefusedWithTheFieldAndTheReason)
{
    // Each message is a part of the expected error: the quoted path of the field, its bare name or
    // the reason. Limits are probed too: three materials are refused where the first test passes
    // two, and a maximum size of 0.1 is refused against a minimum of 0.5, though each number may
    // be fine alone.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"ParticleSystemRenderer": {"renderMode": "cubes"}})", "\"ParticleSystemRenderer.renderMode\""},
        {R"({"ParticleSystemRenderer": {"size": 1}})", "size"},
        {R"({"ParticleSystemRenderer": {"normalDirection": 2}})", "\"ParticleSystemRenderer.normalDirection\""},
        {R"({"ParticleSystemRenderer": {"minParticleSize": 0.5, "maxParticleSize": 0.1}})", "is below minParticleSize"},
        {R"({"ParticleSystemRenderer": {"vertexStreams": [0, 46]}})", "is not a stream number"},
        {R"({"ParticleSystemRenderer": {"materials": ["A", "B", "C"]}})", "materials"},
        {R"({"ParticleSystemRenderer": {"materials": [""]}})", "is not a material's name"},
        {R"({"ParticleSystemRenderer": 3})", "ParticleSystemRenderer"},
        {R"({"ParticleSystemRenderer": {"meshes": ["a", "b", "c", "d", "e"]}})", "meshes"},
        {R"({"ParticleSystemRenderer": {"meshes": [7]}})", "is not a mesh's name"},
        {R"({"ParticleSystemRenderer": {"enableGPUInstancing": 1}})", "enableGPUInstancing"},
    };
    // The file name is checked apart from the message, since the table does not repeat it.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Read(c.text)) << c.text;
        EXPECT_NE(std::string::npos, m_Error.find("spark.json")) << m_Error;
        EXPECT_NE(std::string::npos, m_Error.find(c.message)) << c.text << ": " << m_Error;
    }
}

TEST(ContentParticleRenderers, EveryEffectIsDrawnWithAMaterialOfTheContent)
{
    namespace fs = std::filesystem;
    const fs::path content(TEVRA_CONTENT_FOLDER_FOR_TESTS);
    int effects = 0;
    // Each entry of the folder is taken for an effect, so a stray file that is not JSON fails the
    // test.
    for (const fs::directory_entry& entry : fs::directory_iterator(content / "Particles"))
    {
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        ASSERT_FALSE(document.HasParseError()) << entry.path();
        // Checked before the lookup below, because RapidJSON's operator[] asserts on a member that
        // is not there.
        ASSERT_TRUE(HasParticleRendererDescription(document)) << entry.path();
        const rapidjson::Value& materials = document["ParticleSystemRenderer"]["materials"];
        ASSERT_TRUE(materials.IsArray() && materials.Size() >= 1) << entry.path();
        // A material's name is its file name without the extension: "Glow" would need
        // Materials/Glow.json. The first material is the one looked up here.
        EXPECT_TRUE(fs::exists(content / "Materials" / (std::string(materials[0].GetString()) + ".json")))
            << entry.path() << " names " << materials[0].GetString();
        ++effects;
    }
    // Without a lower limit, an empty folder would pass, as the loop would have nothing to check.
    EXPECT_GE(effects, 5);
}
TEST(ContentParticleRenderers, EffectsWhoseMaterialFadesOverTheSecondUVSetStreamItWithTheSheetOnTheFirst)
{
    // A material with _CornerUV 1 takes the quad's corners from the texture coordinates behind
    // the first set: a renderer that does not stream UV0 then UV1 would give it (0, 1) at every
    // corner (nothing drawn), and a sheet animating UV1 would give it the tile again (squares).
    namespace fs = std::filesystem;
    const fs::path content(TEVRA_CONTENT_FOLDER_FOR_TESTS);
    // A file that cannot be opened gives an empty text, which RapidJSON reports as a parse error,
    // so a missing file returns false as well.
    auto read = [](const fs::path& path, rapidjson::Document& document) {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        document.Parse(text.data(), text.size());
        return !document.HasParseError();
    };
    int fading = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(content / "Particles"))
    {
        rapidjson::Document effect, material;
        ASSERT_TRUE(read(entry.path(), effect)) << entry.path();
        const rapidjson::Value& renderer = effect["ParticleSystemRenderer"];
        const std::string name = renderer["materials"][0].GetString();
        ASSERT_TRUE(read(content / "Materials" / (name + ".json"), material)) << name;
        // A material without the "floats" object or without _CornerUV counts as not fading. The
        // value is a float used as a switch, hence the comparison with 0.5.
        const bool cornerUV = material.HasMember("floats") && material["floats"].HasMember("_CornerUV") &&
                              material["floats"]["_CornerUV"].GetDouble() > 0.5;
        if (!cornerUV)
            continue;
        ++fading;
        bool streamsBoth = false;
        if (renderer.HasMember("vertexStreams"))
        {
            const rapidjson::Value& streams = renderer["vertexStreams"];
            // The two streams must be neighbours and in this order: UV0, UV1 anywhere in the list
            // passes, while UV1, UV0 or a stream between them does not. Writing i + 1 < Size()
            // keeps an empty list from wrapping the unsigned count.
            for (rapidjson::SizeType i = 0; i + 1 < streams.Size(); ++i)
                streamsBoth = streamsBoth || (streams[i].GetInt() == kParticleStreamUV0 && streams[i + 1].GetInt() == kParticleStreamUV1);
        }
        // An effect with no vertexStreams list fails here too, since the flag is still false.
        EXPECT_TRUE(streamsBoth) << entry.path() << " draws with " << name << " but does not stream UV0 then UV1";
        if (effect.HasMember("UVModule") && effect["UVModule"].HasMember("enabled") && effect["UVModule"]["enabled"].GetBool())
        {
            // A missing mask is read as -1, which has all bits set, so -1 & 2 is 2 and the check
            // fails. A mask of 1 gives 0 and passes. An enabled sheet must therefore state its
            // mask.
            const int mask = effect["UVModule"].HasMember("uvChannelMask") ? effect["UVModule"]["uvChannelMask"].GetInt() : -1;
            EXPECT_EQ(0, mask & 2) << entry.path() << ": its texture sheet animates UV1, the corners " << name << " fades over";
        }
    }
    // Counts the effects that reached the checks, so the test cannot pass by skipping them all.
    EXPECT_GE(fading, 5);
}
} // namespace
