// The script mapper: shaders found by name and by former name, the choice among shaders of one
// name, dependency lookups, and the stored form with its option bit and reference remapping.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Puts a script mapper into its manager slot for each test and fills it with bare named shaders
// that have no passes. Tests look shaders up by name, or write the mapper to bytes, install
// another one and read them back. Since the mapper sits in the slot, the free lookup functions can
// be tested along with its own methods.
class ScriptMapperTest : public ShaderTestEngine
{
protected:
    void SetUp() override
    {
        // The engine comes up before the mapper is installed, and TearDown goes the other way:
        // mapper, shaders, engine.
        ShaderTestEngine::SetUp();
        m_Mapper.Install();
    }
    void TearDown() override
    {
        m_Mapper.Remove();
        // Destroys each listed pointer without asking whether it is still alive, so a test must
        // not destroy a shader from MadeShader itself.
        for (Shader* shader : m_Made)
            DestroySingleObject(shader);
        ShaderTestEngine::TearDown();
    }

    // Registers a shader and names it but does not tell the mapper, which lets a test have a
    // shader that a lookup by name must not find.
    Shader* MadeShader(const char* name, uint32_t hideFlags = 0)
    {
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName(name);
        shader->SetHideFlags(hideFlags);
        m_Made.push_back(shader);
        return shader;
    }
    // The name is set before AddShader, because the mapper's list pairs each shader with a name.
    Shader* Listed(const char* name, uint32_t hideFlags = 0)
    {
        Shader* shader = MadeShader(name, hideFlags);
        Mapper().AddShader(shader);
        return shader;
    }
    ScriptMapper& Mapper() { return *m_Mapper.Get(); }

    // The options go to the writer, not the mapper; the mapper reads them during the transfer to
    // decide whether its list is written.
    std::vector<uint8_t> Write(uint32_t options = 0)
    {
        BinaryWrite writer(options);
        Mapper().VirtualTransfer(writer);
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }

    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
    std::vector<Shader*> m_Made;
};

// Former names are matched exactly. " Diffuse" with a leading space is in the table and finds the
// renamed shader, while "diffuse" and "Diffuse " are not and give null. An empty or null name also
// gives null instead of failing.
TEST_F(ScriptMapperTest, FormerNamesFindTheirRenamedShaderAndCaseMatters)
{
    Shader* diffuse = Listed("Legacy Shaders/Diffuse");
    Shader* skybox = Listed("Skybox/6 Sided");
    struct Case
    {
        const char* name;
        Shader* expected;
    };
    const Case kCases[] = {
        {"Legacy Shaders/Diffuse", diffuse},
        {"Diffuse", diffuse},
        {" Diffuse", diffuse},
        {"diffuse", nullptr},
        {"Diffuse ", nullptr},
        {"RenderFX/Skybox", skybox},
        {"RenderFX/Skybox Cubed", nullptr},
        {"", nullptr},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.expected, Mapper().FindShader(c.name)) << "'" << c.name << "'";
    EXPECT_EQ(nullptr, Mapper().FindShader(nullptr));
    EXPECT_EQ(diffuse, FindShaderByName("Diffuse")) << "through the manager of slot 4";
    EXPECT_STREQ("Legacy Shaders/Diffuse Fast", FindCurrentShaderName(" Diffuse (fast)"));
    // The table leads from former names to current ones only, so a name that is already current
    // has no entry and gives null.
    EXPECT_EQ(nullptr, FindCurrentShaderName("Legacy Shaders/Diffuse"));
}

// The list is searched before the table. Through the table "Diffuse" would lead to "Legacy
// Shaders/Diffuse", which is listed as well, so the result shows which of the two is asked first.
TEST_F(ScriptMapperTest, AListedNameWinsOverTheTableOfFormerNames)
{
    Shader* old = Listed("Diffuse");
    Listed("Legacy Shaders/Diffuse");
    EXPECT_EQ(old, Mapper().FindShader("Diffuse"));
}

// The rule has two steps: a shader without the full set of engine flags beats one that has it, and
// the instance ID decides between equals. The direction of that second step depends on the flags:
// the higher ID wins among ordinary shaders, the lower one among the engine's.
TEST_F(ScriptMapperTest, OfShadersSharingANameTheOneWithoutEngineHideFlagsWins)
{
    struct Case
    {
        uint32_t lowFlags; // of the shader with the lower instance ID
        uint32_t highFlags;
        bool expectHigh;
    };
    const Case kCases[] = {
        {61, 0, true},   // the engine's copy has the lower ID
        {0, 61, false},  // the engine's copy has the higher ID
        {0, 0, true},    // neither: the higher instance ID
        {61, 61, false}, // both: the lower instance ID
        {60, 0, true},   // 60 lacks a bit of 61: an ordinary shader
    };
    for (const Case& c : kCases)
    {
        // Each case needs a mapper without the twins of earlier cases, as they have the same name
        // and would join the choice.
        m_Mapper.Install();
        Shader* a = MadeShader("Tevra/Twin");
        Shader* b = MadeShader("Tevra/Twin");
        // The expected result depends on the order of the IDs, so it is read from the shaders and
        // not assumed from the order in which they were made.
        Shader* low = a->GetInstanceID() < b->GetInstanceID() ? a : b;
        Shader* high = low == a ? b : a;
        low->SetHideFlags(c.lowFlags);
        high->SetHideFlags(c.highFlags);
        Mapper().AddShader(a);
        Mapper().AddShader(b);
        EXPECT_EQ(c.expectHigh ? high : low, Mapper().FindShader("Tevra/Twin")) << c.lowFlags << " " << c.highFlags;
    }
}

// A successful lookup through the manager adds the shader's ID to the caller's list, once even
// when it is found under two names. With the last argument true, only the list is searched and
// nothing is added to it.
TEST_F(ScriptMapperTest, DependencyLookupsListTheFoundShaderOnceAndListOnlyNeverAsksTheManager)
{
    Shader* listed = Listed("Legacy Shaders/Specular");
    Shader::DependencyIDs list;
    EXPECT_EQ(listed, FindDependencyShader("Specular", list, false));
    EXPECT_EQ(listed, FindDependencyShader("Legacy Shaders/Specular", list, false));
    EXPECT_EQ((Shader::DependencyIDs{listed->GetInstanceID()}), list);

    // This shader is unknown to the mapper, so finding it proves that the list was used. The next
    // lookup proves the opposite: "Legacy Shaders/Specular" is in the mapper but not in this list,
    // and gives null.
    Shader* unlisted = MadeShader("Tevra/OnlyInTheList");
    Shader::DependencyIDs own{unlisted->GetInstanceID()};
    EXPECT_EQ(unlisted, FindDependencyShader("Tevra/OnlyInTheList", own, true));
    EXPECT_EQ(nullptr, FindDependencyShader("Legacy Shaders/Specular", own, true));
    EXPECT_EQ((Shader::DependencyIDs{unlisted->GetInstanceID()}), own);
    Shader::DependencyIDs legacy{listed->GetInstanceID()};
    EXPECT_EQ(listed, FindDependencyShader(" Glossy", legacy, true)) << "former names match in the list too";
}

// Fixes the exact layout. "Tevra/A" has 7 characters and is padded to 8, so the total is 4 + 2 *
// 24 + 4 = 56 bytes.
TEST_F(ScriptMapperTest, TheStreamHoldsPairsThenTheFlagAndReadsBack)
{
    Shader* a = Listed("Tevra/A");
    Listed("Tevra/B");
    const std::vector<uint8_t> bytes = Write();
    // count, then per pair 4 + 8 (reference) and 4 + 8 (name padded), then one flag byte, aligned.
    EXPECT_EQ(4u + 2u * (12u + 12u) + 4u, bytes.size());

    // Read with an identity reference mapping: the IDs are instance IDs of this process.
    ScriptMapper& read = m_Mapper.Install();
    BinaryRead reader(bytes.data(), bytes.size());
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(a, read.FindShader("Tevra/A"));
    EXPECT_EQ(2u, read.GetShaders().GetObjectToName().size());
}

// The option leaves out the list unless preloading is on. Without preloading even the pair count
// is missing, so the 4 bytes are the flag and its padding; once preloading is set, the list is
// written again.
TEST_F(ScriptMapperTest, WithTheOptionAndNoPreloadingOnlyTheFlagIsWritten)
{
    Listed("Tevra/A");
    const std::vector<uint8_t> bytes = Write(ScriptMapper::kOptionListOnlyWhenPreloading);
    ASSERT_EQ(4u, bytes.size()) << "the flag byte, aligned";
    EXPECT_EQ(0, bytes[0]);
    Mapper().SetPreloadShaders(true);
    EXPECT_GT(Write(ScriptMapper::kOptionListOnlyWhenPreloading).size(), 4u);
}

// The list is keyed by reference, so two stored pairs with identical reference bytes end as one
// entry. The earlier pair wins: "Second" must not replace "First".
TEST_F(ScriptMapperTest, StoredDataWithOneReferenceTwiceKeepsTheFirstName)
{
    Shader* shader = MadeShader("Tevra/Stored");
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    // Writes a string as its length followed by its characters, then fills up to a multiple of 4.
    // "First" takes 4 + 5 + 3 = 12 bytes. The padding goes by the size of the whole buffer, which
    // works because each string starts on a multiple of 4.
    auto text = [&](const char* t) {
        const int32_t length = int32_t(std::strlen(t));
        add(&length, 4);
        add(t, size_t(length));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    };
    const int32_t count = 2, fileID = 0;
    const int64_t pathID = shader->GetInstanceID();
    add(&count, 4);
    for (const char* name : {"First", "Second"})
    {
        add(&fileID, 4);
        add(&pathID, 8);
        text(name);
    }
    // The flag byte, here 0, with its three bytes of padding.
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    ScriptMapper& read = Mapper();
    BinaryRead reader(bytes.data(), bytes.size());
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    ASSERT_EQ(1u, read.GetShaders().GetObjectToName().size());
    EXPECT_EQ(std::string("First"), read.GetShaders().GetObjectToName().begin()->second.c_str());
}

// A stored reference may name an object of another class: it is skipped with a warning, and a
// shader of the same name still answers.
TEST_F(ScriptMapperTest, StoredReferencesToOtherClassesAreSkipped)
{
    Shader* shader = MadeShader("Tevra/Mixed");
    // Made after the shader, so that their higher instance IDs would win the choice among a name.
    Material* mixed = NewObjectUnregistered<Material>();
    Object::AllocateInstanceIDAndRegister(mixed);
    Material* alone = NewObjectUnregistered<Material>();
    Object::AllocateInstanceIDAndRegister(alone);
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    const struct
    {
        Object* object;
        const char* name;
    } pairs[] = {{shader, "Tevra/Mixed"}, {mixed, "Tevra/Mixed"}, {alone, "Tevra/NotAShader"}};
    // The plain stream holds a reference as the instance ID and a path ID that is not read.
    const int32_t count = 3;
    const int64_t pathID = 0;
    add(&count, 4);
    for (const auto& pair : pairs)
    {
        const int32_t instanceID = pair.object->GetInstanceID();
        add(&instanceID, 4);
        add(&pathID, 8);
        const int32_t length = int32_t(std::strlen(pair.name));
        add(&length, 4);
        add(pair.name, size_t(length));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    ScriptMapper& read = m_Mapper.Install();
    BinaryRead reader(bytes.data(), bytes.size());
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // Reading keeps all three pairs; the class of an object is looked at only when a name is
    // searched.
    ASSERT_EQ(3u, read.GetShaders().GetObjectToName().size());
    {
        LogCapture capture;
        EXPECT_EQ(shader, read.FindShader("Tevra/Mixed"));
        EXPECT_EQ(nullptr, read.FindShader("Tevra/NotAShader"));
        EXPECT_EQ(nullptr, FindShaderByName("Tevra/NotAShader"));
        EXPECT_TRUE(capture.Contains("not a shader")) << capture.Text();
    }
    // The fixture's list takes shaders only, so the test destroys its materials itself.
    DestroySingleObject(mixed);
    DestroySingleObject(alone);
}

// Damaged streams are refused by the reader and leave what the mapper listed before.
TEST_F(ScriptMapperTest, CorruptedStreamsAreRefusedWithoutChangingTheList)
{
    Shader* kept = Listed("Tevra/Kept");
    Listed("Tevra/Other");
    const std::vector<uint8_t> good = Write();
    struct Corruption
    {
        const char* what;
        size_t offset; // where an int32 is replaced; SIZE_MAX: truncate to value bytes
        int32_t value;
    };
    // A count of 3 is the subtle case: the third reference begins on the last 4 bytes, those of
    // the flag, and runs past the end. The two huge values must be refused against the data that
    // is left, not used as sizes to allocate.
    const Corruption kCorruptions[] = {
        {"a negative pair count", 0, -1},
        {"a pair count past the data", 0, 0x7FFFFFFF},
        {"one pair more than stored", 0, 3},
        {"a negative name length", 16, -5},
        {"a name length past the data", 16, 0x40000000},
        {"cut inside the first reference", SIZE_MAX, 9},
        {"cut inside the second name", SIZE_MAX, 40},
        {"cut before the flag", SIZE_MAX, int32_t(good.size() - 4)},
    };
    for (const Corruption& c : kCorruptions)
    {
        std::vector<uint8_t> bytes = good;
        if (c.offset == SIZE_MAX)
            bytes.resize(size_t(c.value));
        else
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        ScriptMapper& read = m_Mapper.Install();
        // Listed before the read, so that the lookup below shows whether a refused stream replaced
        // or emptied the list.
        read.AddShader(kept);
        BinaryRead reader(bytes.data(), bytes.size());
        read.VirtualTransfer(reader);
        EXPECT_TRUE(reader.HasError()) << c.what;
        EXPECT_EQ(kept, read.FindShader("Tevra/Kept")) << c.what;
    }
}

// Remapping may give the keys a new order: names must still find their (new) shaders.
class SwapShaderIDs : public GenerateIDFunctor
{
public:
    SwapShaderIDs(int32_t a, int32_t b) : m_A(a), m_B(b) {}
    // Exchanges the two IDs and returns any other ID as it is, so unrelated references pass
    // through the remapping unchanged.
    int32_t RemapID(int32_t id, uint32_t) override { return id == m_A ? m_B : id == m_B ? m_A : id; }

private:
    int32_t m_A, m_B;
};

// The list is sorted by reference, so changing keys where they stand would leave it out of order
// and break later searches. After the exchange the name "Tevra/Low" belongs to the other shader's
// ID and the entries change places, while both names must still be found.
TEST_F(ScriptMapperTest, ARemapThatReordersKeysKeepsNamesFindingTheirShaders)
{
    Shader* low = Listed("Tevra/Low");
    Shader* high = Listed("Tevra/High");
    SwapShaderIDs swap(low->GetInstanceID(), high->GetInstanceID());
    PPtrRemapTransfer remap(&swap, true);
    Mapper().VirtualTransfer(remap);
    EXPECT_EQ(high, Mapper().FindShader("Tevra/Low"));
    EXPECT_EQ(low, Mapper().FindShader("Tevra/High"));
    const auto& map = Mapper().GetShaders().GetObjectToName();
    ASSERT_EQ(2u, map.size());
    // Checks the order of the keys directly, as a search by name alone could succeed in a badly
    // ordered map.
    EXPECT_LT(map.begin()->first.GetInstanceID(), std::next(map.begin())->first.GetInstanceID());
}
} // namespace
