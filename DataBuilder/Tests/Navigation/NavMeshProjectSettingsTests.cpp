// The project's navigation settings: defaults, lookups, the repairs after loading (area names,
// agent types, areas lists of the wrong length) and the stored form in both byte orders.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"

// Fixture that starts the object model and owns what the tests create. TEST_F bodies are classes
// derived from this one, and friendship is not inherited in C++, so tests reach the settings'
// members through the static accessors here.
class NavMeshProjectSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    // Whatever is in m_Made gets destroyed here, so an object a test destroys itself must not be
    // listed. The agent test keeps its game objects and meshes out of it for that reason.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    // The object is listed for TearDown before anything else happens to it. Passing false leaves
    // out the Reset call, for tests that want the values to come from a stream.
    NavMeshProjectSettings& Make(bool reset = true)
    {
        NavMeshProjectSettings* settings = CreateObjectFromCode<NavMeshProjectSettings>();
        m_Made.push_back(settings);
        if (reset)
            settings->Reset();
        return *settings;
    }
    static NavMeshAreaData* Areas(NavMeshProjectSettings& s) { return s.m_Areas; }
    static dynamic_array<NavMeshBuildSettings>& Settings(NavMeshProjectSettings& s) { return s.m_Settings; }
    // Names run parallel to Settings by index, so a test that appends an agent type appends its
    // name too.
    static dynamic_array<core::string>& Names(NavMeshProjectSettings& s) { return s.m_SettingNames; }

    std::vector<Object*> m_Made;
};

namespace
{
// Stored settings of any shape: the areas given, then the agent types unless left out.
struct StoredProjectSettings
{
    std::vector<NavMeshAreaData> areas;
    bool storeAreas = true;
    // Differs from the value Reset gives, so finding 12 afterwards proves the field was read.
    int32_t lastAgentTypeID = 12;
    std::vector<NavMeshBuildSettings> settings;
    std::vector<core::string> names;
    // When false the field is missing from both the type tree and the bytes, as in data stored
    // without names.
    bool storeNames = true;

    // The same body describes the layout to the type tree and writes the bytes, so the two agree
    // as long as the flags do not change between the passes. Order and alignment matter as well:
    // the plain reader has no names to go by and finds the fields by position.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if (storeAreas)
            transfer.Transfer(areas, "areas");
        transfer.Align();
        transfer.Transfer(lastAgentTypeID, "m_LastAgentTypeID");
        transfer.Transfer(settings, "m_Settings");
        transfer.Align();
        if (storeNames)
            transfer.Transfer(names, "m_SettingNames");
        transfer.Align();
    }

    // Stores this object and loads it into target through the checked reader. Returns false if the
    // byte swap or the read failed. The repairs have run by the time it returns, so callers can
    // check target at once.
    bool ReadInto(NavMeshProjectSettings& target, bool bigEndian = false)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "NavMeshProjectSettings", kMetaNone);
        generate.SetVersion(2);
        Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        Transfer(writer);
        // Copied out of the writer because the swap changes the bytes in place. It walks the type
        // tree to learn where each value begins and how wide it is.
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        if (bigEndian)
        {
            std::string error;
            if (!SwapStreamToBigEndian(tree, bytes, nullptr, &error))
                return false;
        }
        // The option must match the bytes: swapped data read without it would give wrong lengths
        // and values.
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? kTransferSwapEndian : kTransferNoOptions);
        target.VirtualTransfer(reader);
        return !reader.HasError();
    }
};

std::vector<NavMeshAreaData> NamedAreas(size_t count, const char* first = "Ground")
{
    std::vector<NavMeshAreaData> areas(count);
    for (size_t i = 0; i < count; ++i)
    {
        areas[i].name = i == 0 ? first : ("area " + std::to_string(i)).c_str();
        // Costs from 10 upwards cannot be mistaken for the defaults of 1 and 2, so a cost alone
        // tells whether an area came from the store.
        areas[i].cost = 10.0f + float(i);
    }
    return areas;
}

// Fields other than the two given keep the defaults of NavMeshBuildSettings.
NavMeshBuildSettings AgentType(int32_t id, float radius)
{
    NavMeshBuildSettings s;
    s.agentTypeID = id;
    s.agentRadius = radius;
    return s;
}
} // namespace

TEST_F(NavMeshProjectSettingsTest, ResetGivesThreeNamedAreasAndTheHumanoid)
{
    NavMeshProjectSettings& s = Make();
    LogCapture capture;
    // The capture is checked right after this loop, so valid areas must also be read without a
    // message.
    for (uint32_t area = 0; area < 32; ++area)
        EXPECT_EQ(area == 2 ? 2.0f : 1.0f, s.GetAreaCost(area)) << area;
    EXPECT_EQ("", capture.Text());
    // 32 is the first index past the end, and 0xFFFFFFFF is what -1 becomes as an unsigned index.
    // Such a lookup costs 0 and logs one error, three in all.
    for (uint32_t area : {32u, 1000u, 0xFFFFFFFFu})
        EXPECT_EQ(0.0f, s.GetAreaCost(area)) << area;
    size_t errors = 0;
    for (const LogCapture::Print& print : capture.Prints())
        errors += print.text.find("Index out of bounds") != std::string::npos ? 1 : 0;
    EXPECT_EQ(3u, errors);
    EXPECT_EQ("Walkable", s.GetAreaName(0));
    EXPECT_EQ("Not Walkable", s.GetAreaName(1));
    EXPECT_EQ("Jump", s.GetAreaName(2));
    EXPECT_EQ(-887442657, s.GetLastAgentTypeID());

    ASSERT_EQ(1, s.GetSettingsCount());
    const NavMeshBuildSettings* humanoid = s.GetSettingsByIndex(0);
    ASSERT_NE(nullptr, humanoid);
    // Both lookups must give the same entry, not an equal copy. Here index and identity are both
    // 0, but they are different keys, as the later cases with identities 9 and 5 show.
    EXPECT_EQ(humanoid, s.GetSettingsByID(0));
    EXPECT_EQ(0.75f, humanoid->agentClimb);
    EXPECT_EQ(0.5f, humanoid->agentRadius);
    EXPECT_EQ("Humanoid", s.GetSettingsName(0));
    // One past the last entry, a negative index and an unknown identity give null and not some
    // fallback entry.
    EXPECT_EQ(nullptr, s.GetSettingsByIndex(1));
    EXPECT_EQ(nullptr, s.GetSettingsByIndex(-1));
    EXPECT_EQ(nullptr, s.GetSettingsByID(7));
}

TEST_F(NavMeshProjectSettingsTest, StoredDataIsRepairedAfterLoading)
{
    // stored goes in; area0, ids and names are what must be found after loading. The cases start
    // from the same valid base and change one thing, so a failure points at one repair.
    struct Case
    {
        const char* name;
        StoredProjectSettings stored;
        const char* area0;
        std::vector<int32_t> ids;
        std::vector<const char*> names;
    };
    StoredProjectSettings base;
    base.areas = NamedAreas(32);
    base.settings = {AgentType(0, 0.4f), AgentType(9, 1.0f)};
    base.names = {"Small", "Big"};
    std::vector<Case> cases;
    cases.push_back({"kept as stored", base, "Ground", {0, 9}, {"Small", "Big"}});
    // The old name is replaced on an exact match. The next case, Defaults, has one letter more and
    // must stay as it is.
    Case defaultArea{"area 0 named Default", base, "Walkable", {0, 9}, {"Small", "Big"}};
    defaultArea.stored.areas[0].name = "Default";
    cases.push_back(defaultArea);
    Case defaults{"area 0 named Defaults", base, "Defaults", {0, 9}, {"Small", "Big"}};
    defaults.stored.areas[0].name = "Defaults";
    cases.push_back(defaults);
    // Two agent types end up with a single name, so the names list is not padded to the length of
    // the settings.
    Case noNames{"no names stored", base, "Ground", {0, 9}, {"Humanoid"}};
    noNames.stored.storeNames = false;
    cases.push_back(noNames);
    // The empty first name is filled in where it stands, and the second keeps its place.
    Case emptyName{"an empty first name", base, "Ground", {0, 9}, {"Humanoid", "Big"}};
    emptyName.stored.names[0] = "";
    cases.push_back(emptyName);
    // No entry has identity 0, so a default one is put in front: {5} becomes {0, 5}. The names do
    // not move along with it, so Small now goes with the inserted entry and Big with identity 5.
    Case other{"only identity 5", base, "Ground", {0, 5}, {"Small", "Big"}};
    other.stored.settings = {AgentType(5, 2.0f)};
    cases.push_back(other);
    // The first entry alone decides. {9, 0} has identity 0, but not in front, and becomes {0, 9,
    // 0} with the stored one kept.
    Case laterZero{"identity 0 not first", base, "Ground", {0, 9, 0}, {"Small", "Big"}};
    laterZero.stored.settings = {AgentType(9, 1.0f), AgentType(0, 0.4f)};
    cases.push_back(laterZero);
    Case none{"no agent types", base, "Ground", {0}, {"Small", "Big"}};
    none.stored.settings.clear();
    cases.push_back(none);

    for (bool bigEndian : {false, true})
        for (Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big-endian" : ""));
            NavMeshProjectSettings& s = Make();
            ASSERT_TRUE(c.stored.ReadInto(s, bigEndian));
            EXPECT_EQ(c.area0, s.GetAreaName(0));
            // 10 + 1 from NamedAreas, where Reset would have left 1.
            EXPECT_EQ(11.0f, s.GetAreaCost(1));
            EXPECT_EQ(12, s.GetLastAgentTypeID());
            ASSERT_EQ(int32_t(c.ids.size()), s.GetSettingsCount());
            for (size_t i = 0; i < c.ids.size(); ++i)
                EXPECT_EQ(c.ids[i], s.GetSettingsByIndex(int32_t(i))->agentTypeID) << i;
            // The same condition as the repair: a default entry is inserted when the list is empty
            // or does not begin with identity 0.
            if (c.stored.settings.empty() || c.stored.settings[0].agentTypeID != 0)
            {
                EXPECT_EQ(0.75f, s.GetSettingsByIndex(0)->agentClimb) << "the inserted default agent type";
            }
            ASSERT_EQ(c.names.size(), Names(s).size());
            for (size_t i = 0; i < c.names.size(); ++i)
                EXPECT_EQ(c.names[i], s.GetSettingsName(int32_t(i)));
        }
}

TEST_F(NavMeshProjectSettingsTest, AreasListsOfAnotherLengthFillOnlyWhatTheyHold)
{
    // Nothing stored, a few, one short of 32, and more than 32. The exact length is covered by the
    // repair cases.
    for (size_t count : {size_t(0), size_t(3), size_t(31), size_t(40)})
    {
        SCOPED_TRACE(count);
        StoredProjectSettings stored;
        stored.areas = NamedAreas(count);
        stored.settings = {AgentType(0, 0.5f)};
        stored.names = {"Humanoid"};
        // The reset beforehand matters: areas the store does not reach keep these defaults, which
        // is what the loop below checks.
        NavMeshProjectSettings& s = Make();
        LogCapture capture;
        ASSERT_TRUE(stored.ReadInto(s));
        for (uint32_t area = 0; area < 32; ++area)
        {
            const bool fromStore = area < count;
            // With 3 stored areas, area 2 costs 12 from the store and area 3 keeps its 1. With
            // none stored, area 2 keeps its default of 2. With 40, the first 32 are taken and the
            // rest dropped.
            EXPECT_EQ(fromStore ? 10.0f + float(area) : (area == 2 ? 2.0f : 1.0f), s.GetAreaCost(area)) << area;
        }
        EXPECT_EQ(count >= 1 ? "Ground" : "Walkable", s.GetAreaName(0));
        EXPECT_EQ(count >= 3 ? "area 2" : "Jump", s.GetAreaName(2));
        EXPECT_TRUE(capture.Contains("instead of 32"));

        // The plain reader repairs the same way.
        NavMeshProjectSettings& plain = Make();
        BinaryWrite writer;
        stored.Transfer(writer);
        // This reader gets no type tree. With 40 areas the eight extra ones must still be
        // consumed, or the fields after them would be read from the wrong place.
        BinaryRead reader(writer.GetData(), writer.GetSize());
        plain.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        EXPECT_EQ(count >= 3 ? "area 2" : "Jump", plain.GetAreaName(2));
        // 40 areas reach index 31, giving 10 + 31 = 41. With 31 the last stored index is 30, so
        // area 31 keeps its default.
        EXPECT_EQ(count > 31 ? 41.0f : 1.0f, plain.GetAreaCost(31));
    }
}

TEST_F(NavMeshProjectSettingsTest, WrittenSettingsReadBackAlike)
{
    NavMeshProjectSettings& written = Make();
    Areas(written)[5].name = "Water";
    Areas(written)[5].cost = 3.5f;
    // Appended behind the entry Reset made, so identity 0 stays in front and no repair alters the
    // data on the way back.
    Settings(written).push_back(AgentType(77, 1.25f));
    Names(written).push_back("Mech");
    BinaryWrite writer;
    written.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // Generated from the same object that was written, so the tree describes exactly these bytes.
    // The checked reader depends on that; the plain one ignores the tree.
    written.VirtualTransfer(generate);
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked reader" : "plain reader");
        // Without the Reset call, so that matching values are not simply defaults set here.
        NavMeshProjectSettings& read = Make(false);
        if (checked)
        {
            SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
            read.VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError());
        }
        else
        {
            BinaryRead reader(writer.GetData(), writer.GetSize());
            read.VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError());
        }
        for (uint32_t area = 0; area < 32; ++area)
        {
            EXPECT_EQ(written.GetAreaName(area), read.GetAreaName(area));
            EXPECT_EQ(written.GetAreaCost(area), read.GetAreaCost(area));
        }
        // The entry from Reset plus the added one; its name is found at the same index, 1.
        ASSERT_EQ(2, read.GetSettingsCount());
        EXPECT_EQ(1.25f, read.GetSettingsByID(77)->agentRadius);
        EXPECT_EQ("Mech", read.GetSettingsName(1));
    }
}

TEST_F(NavMeshProjectSettingsTest, SceneSettingsNameTheirDataByReference)
{
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    m_Made.push_back(settings);
    EXPECT_EQ(nullptr, settings->GetNavMeshData());
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    m_Made.push_back(data);
    settings->SetNavMeshData(data);
    BinaryWrite writer;
    settings->VirtualTransfer(writer);
    NavMeshSettings* read = CreateObjectFromCode<NavMeshSettings>();
    m_Made.push_back(read);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    // Compares pointers: the stream holds a reference, which reading resolves to the live object,
    // not to a copy. The data must therefore still exist when the settings are read.
    EXPECT_EQ(data, read->GetNavMeshData());
}

// An agent added to a game object takes its size from the renderer's local bounds (standing on
// the ground, enclosing them) and the agent type of the closest size.
TEST_F(NavMeshProjectSettingsTest, AnAddedAgentIsSizedToItsRendererAndTakesTheClosestAgentType)
{
    // Puts project settings in the manager's place, where an added agent looks up its agent types.
    TestManagerSlot<NavMeshProjectSettings> slot{ManagerContext::kNavMeshProjectSettings};
    NavMeshProjectSettings& project = slot.Install();
    // Taken by value, so the copies stay good when the push_back calls below move the array's
    // storage.
    NavMeshBuildSettings small = Settings(project)[0];
    small.agentTypeID = 11, small.agentRadius = 0.3f, small.agentHeight = 1.0f;
    NavMeshBuildSettings tall = Settings(project)[0];
    tall.agentTypeID = 22, tall.agentRadius = 1.0f, tall.agentHeight = 4.0f;
    Settings(project).push_back(small);
    Settings(project).push_back(tall);
    Names(project).push_back(core::string("Small"));
    Names(project).push_back(core::string("Tall"));

    struct Case
    {
        const char* what;
        bool renderer;
        Vector3f corner; // the far corner of the mesh's bounds (the near one is at the origin)
        Vector3f scale;
        float radius, height, baseOffset;
        int32_t agentTypeID;
    };
    // The size follows the box's reach from the origin: radius is the larger of x and z, base
    // offset is y and height is twice y. For (0.6, 2.0, 0.9) that is 0.9, 2.0 and 4.0. In the last
    // case the size stays local, but the agent type is matched on the scaled one: 0.3 * 3 = 0.9
    // and 1.0 * 4 = 4.0, closest to identity 22.
    const Case cases[] = {
        {"no renderer: the defaults, the humanoid", false, Vector3f(), Vector3f(1, 1, 1), 0.5f, 2.0f, 0.0f, 0},
        {"a small box", true, Vector3f(0.3f, 0.5f, 0.2f), Vector3f(1, 1, 1), 0.3f, 1.0f, 0.5f, 11},
        {"a tall box, radius from z", true, Vector3f(0.6f, 2.0f, 0.9f), Vector3f(1, 1, 1), 0.9f, 4.0f, 2.0f, 22},
        {"a small box scaled up", true, Vector3f(0.3f, 0.5f, 0.2f), Vector3f(3, 4, 3), 0.3f, 1.0f, 0.5f, 22},
    };
    for (const Case& c : cases)
    {
        GameObject* gameObject = CreateGameObject(c.what, "Transform", nullptr);
        // Scale, mesh and renderer have to be in place before the agent is added, because it picks
        // its size and type at that moment.
        gameObject->QueryTransform()->SetLocalScale(c.scale);
        Mesh* mesh = nullptr;
        if (c.renderer)
        {
            mesh = CreateObjectFromCode<Mesh>();
            const Vector3f points[2] = {Vector3f(0, 0, 0), c.corner};
            mesh->SetVertices(points, 2);
            // Two opposite corners are enough to span the box; without this call the bounds would
            // not follow the new vertices.
            mesh->RecalculateBounds();
            static_cast<MeshFilter*>(AddComponent(*gameObject, TypeOf<MeshFilter>()))->SetSharedMesh(mesh);
            AddComponent(*gameObject, TypeOf<MeshRenderer>());
        }
        auto* agent = static_cast<NavMeshAgent*>(AddComponent(*gameObject, TypeOf<NavMeshAgent>()));
        ASSERT_NE(nullptr, agent) << c.what;
        EXPECT_FLOAT_EQ(c.radius, agent->GetRadius()) << c.what;
        EXPECT_FLOAT_EQ(c.height, agent->GetHeight()) << c.what;
        EXPECT_FLOAT_EQ(c.baseOffset, agent->GetBaseOffset()) << c.what;
        EXPECT_EQ(c.agentTypeID, agent->GetAgentTypeID()) << c.what;
        // The game object goes first, so its mesh filter is gone before the mesh it uses. The mesh
        // is no component and has to be destroyed separately.
        DestroyObjectHighLevel(gameObject);
        if (mesh != nullptr)
            DestroySingleObject(mesh);
    }
}
