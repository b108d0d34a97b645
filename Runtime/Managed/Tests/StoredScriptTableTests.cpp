// The scripting manager's stored script table through every transfer, the script-list
// searches, and the stored forms of text and script assets.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

using namespace managertests;

namespace
{
// Serializes an object into memory through its own transfer. The bytes are copied out because the
// writer, and its buffer with it, ends with this function.
std::vector<uint8_t> Write(Object& object)
{
    BinaryWrite writer;
    object.VirtualTransfer(writer);
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// Runs the same virtual transfer as Write, so the tree describes the layout of the bytes that
// Write gives for the same object. SafeBinaryRead is given both.
void GenerateTree(Object& object, TypeTree& tree)
{
    TypeTreeGenerate generate(tree);
    object.VirtualTransfer(generate);
}

// Prints one line per node: two spaces for each level, the field name, then the type name. A
// "size" of type int at level 3 becomes six spaces followed by "size int".
std::string Describe(const TypeTree& tree)
{
    std::string lines;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        lines += std::string(static_cast<size_t>(tree.GetNode(i).m_Level) * 2, ' ') + tree.GetFieldName(i) + " " +
                 tree.GetTypeName(i) + "\n";
    }
    return lines;
}

// Takes the IDs without resolving the pointers, so the lists under test may hold IDs that belong
// to no object.
std::vector<int32_t> IDs(const ScriptList& scripts)
{
    std::vector<int32_t> ids;
    for (const PPtr<ScriptAsset>& script : scripts)
        ids.push_back(script.GetInstanceID());
    return ids;
}

dynamic_array<core::string> AssemblyNameList(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> result(kMemTempAlloc);
    for (const char* name : names)
        result.push_back(core::string(name));
    return result;
}

// Owns the objects that tests create through Make and destroys them in the order they were made. A
// test must not destroy one itself, or TearDown would use a dangling pointer.
class StoredScriptTableTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object);
        return object;
    }
    // A stored table with the scripts out of order and repeated, and one type word missing.
    ManagedCodeManager* MakeStoredTable()
    {
        // The IDs are pushed straight into the list, not added through AddScriptToManager, so the
        // disorder and the repeats are still there when the table is written.
        ManagedCodeManager* table = Make<ManagedCodeManager>();
        for (int32_t id : {40, -12, 40, 7, -12})
            table->GetScripts().push_back(PPtr<ScriptAsset>::FromInstanceID(id));
        dynamic_array<int32_t> types(kMemTempAlloc);
        types.push_back(2);
        types.push_back(2);
        table->SetAssemblies(AssemblyNameList({"TevraEngine.dll", "TevraEngine.CoreModule.dll", "Game.dll"}), types);
        return table;
    }
    // Expects the table from MakeStoredTable after a read: 40, -12, 40, 7, -12 becomes -12, 7, 40,
    // and the types 2, 2 become 2, 2, 0. The ASSERT lines guard the indexing below them, but a
    // failing one leaves only this helper, not the calling test.
    void ExpectReadBack(const ManagedCodeManager& read)
    {
        EXPECT_EQ((std::vector<int32_t>{-12, 7, 40}), IDs(read.GetScripts())) << "sorted, each once";
        ASSERT_EQ(3, read.GetAssemblyCount());
        EXPECT_EQ("Game.dll", read.GetAssemblyNames()[2]);
        ASSERT_EQ(3u, read.GetAssemblyTypes().size()) << "one word per name";
        EXPECT_EQ(2, read.GetAssemblyTypes()[1]);
        EXPECT_EQ(0, read.GetAssemblyTypes()[2]) << "the missing word reads as 0";
    }

    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(StoredScriptTableTest, TheStoredFormNamesTheThreeFields)
{
    TypeTree tree;
    GenerateTree(*MakeStoredTable(), tree);
    EXPECT_EQ(3, tree.GetNode(0).m_Version) << "type version";
    // The lines follow the order of the fields in the stored data. BinaryRead is given no tree, so
    // a field that is moved, added or retyped changes what it makes of bytes written earlier.
    const std::string expected = "Base ManagedCodeManager\n"
                                 "  m_Scripts set\n"
                                 "    Array Array\n"
                                 "      size int\n"
                                 "      data PPtr<ScriptAsset>\n"
                                 "        m_FileID int\n"
                                 "        m_PathID SInt64\n"
                                 "  m_AssemblyNames vector\n"
                                 "    Array Array\n"
                                 "      size int\n"
                                 "      data string\n"
                                 "        Array Array\n"
                                 "          size int\n"
                                 "          data char\n"
                                 "  m_AssemblyTypes vector\n"
                                 "    Array Array\n"
                                 "      size int\n"
                                 "      data int\n";
    EXPECT_EQ(expected, Describe(tree));
}

TEST_F(StoredScriptTableTest, TheBinaryReaderSortsTheScriptsAndPadsTheTypes)
{
    const std::vector<uint8_t> bytes = Write(*MakeStoredTable());
    ManagedCodeManager* read = Make<ManagedCodeManager>();
    BinaryRead reader(bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    ExpectReadBack(*read);
}

TEST_F(StoredScriptTableTest, TheSafeReaderSortsTheScriptsAndPadsTheTypes)
{
    // The tree and the bytes both come from this one object; a tree that did not fit the bytes
    // would lead the safe reader astray.
    ManagedCodeManager* stored = MakeStoredTable();
    TypeTree tree;
    GenerateTree(*stored, tree);
    const std::vector<uint8_t> bytes = Write(*stored);
    ManagedCodeManager* read = Make<ManagedCodeManager>();
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    ExpectReadBack(*read);
}

namespace
{
// The table as another build stored it: the scripts as a "vector" of "PPtr<Object>".
struct OtherScriptTable
{
    dynamic_array<PPtr<Object>> m_Scripts;
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;

    // The field names equal those in the manager's tree, so stored and expected fields can be
    // paired by name although the script list has another type. The tree and the bytes both go
    // through this template, which keeps the Align calls the same in both.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Scripts, "m_Scripts");
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Align();
        transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
        transfer.Align();
    }
};
} // namespace

TEST_F(StoredScriptTableTest, ScriptsStoredWithAnotherElementTypeAreReadOneByOne)
{
    OtherScriptTable other;
    // The repeated 9 and the wrong order show that sorting also happens when elements are
    // converted one at a time: 9, 3, 9 must be read as 3, 9.
    for (int32_t id : {9, 3, 9})
        other.m_Scripts.push_back(PPtr<Object>::FromInstanceID(id));
    other.m_AssemblyNames.push_back(core::string("TevraEngine.dll"));
    other.m_AssemblyTypes.push_back(2);
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        // OtherScriptTable is not an Object, so nothing opens the root node for it. It is opened
        // by hand with the names the manager's own tree has, and the fields transferred before
        // EndTransfer become its children.
        generate.BeginTransfer("Base", "ManagedCodeManager", nullptr, kMetaNone);
        other.Transfer(generate);
        generate.EndTransfer();
    }
    BinaryWrite writer;
    other.Transfer(writer);

    ManagedCodeManager* read = Make<ManagedCodeManager>();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ((std::vector<int32_t>{3, 9}), IDs(read->GetScripts()));
    ASSERT_EQ(1, read->GetAssemblyCount());
    EXPECT_EQ("TevraEngine.dll", read->GetAssemblyNames()[0]);
}

TEST_F(StoredScriptTableTest, RemappedScriptsStaySortedAndUnique)
{
    struct Remap : GenerateIDFunctor
    {
        // Maps 40 to 1 and 7 to -12, and leaves other IDs as they are.
        int32_t RemapID(int32_t id, uint32_t) override { return id == 40 ? 1 : id == 7 ? -12 : id; }
    } remap;
    ManagedCodeManager* table = Make<ManagedCodeManager>();
    for (int32_t id : {-12, 7, 40})
        table->GetScripts().push_back(PPtr<ScriptAsset>::FromInstanceID(id));
    PPtrRemapTransfer transfer(&remap, true);
    table->VirtualTransfer(transfer);
    // The entries -12, 7, 40 turn into -12, -12, 1. Two scripts now share an ID, so the list has
    // to drop one of them to hold each script once.
    EXPECT_EQ((std::vector<int32_t>{-12, 1}), IDs(table->GetScripts()));
}

TEST_F(StoredScriptTableTest, ATruncatedTableIsRefusedWithoutGrowingLists)
{
    const std::vector<uint8_t> bytes = Write(*MakeStoredTable());
    // The lengths are no data at all, too little for the first four-byte size, a cut in the
    // middle, and a single missing byte.
    for (size_t size : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
    {
        ManagedCodeManager* read = Make<ManagedCodeManager>();
        BinaryRead reader(bytes.data(), size);
        read->VirtualTransfer(reader);
        // A cut may show up as a reader error or as a table with fewer than the three stored
        // names; either is accepted.
        EXPECT_TRUE(reader.HasError() || read->GetAssemblyCount() < 3) << size;
        // Five entries were written, repeats included, so a longer list would mean that it had
        // grown from a size the data does not back up.
        EXPECT_LE(read->GetScripts().size(), 5u) << size;
    }
}

// --- Script lists ---

class ScriptListTest : public LoadedManagerTest
{
protected:
    // The scripts are destroyed first, while the fixture's manager still exists.
    void TearDown() override
    {
        for (ScriptAsset* script : m_Scripts)
            DestroySingleObject(script);
        LoadedManagerTest::TearDown();
    }
    // Makes a script asset that only names a class; the class need not exist. The asset joins no
    // list until the test adds it, and TearDown destroys it.
    ScriptAsset* MakeScript(const char* className, const char* namespaze, const char* assembly = kScriptsImage)
    {
        ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
        script->Init(core::string(), core::string(className), core::string(namespaze), core::string(assembly));
        m_Scripts.push_back(script);
        return script;
    }
    std::vector<ScriptAsset*> m_Scripts;
};

TEST_F(ScriptListTest, AddingKeepsTheListSortedAndEachScriptOnce)
{
    ScriptList scripts(kMemTempAlloc);
    ScriptAsset* a = MakeScript("Walker", "Mechs");
    ScriptAsset* b = MakeScript("Hangar", "Mechs");
    ScriptAsset* c = MakeScript("Walker", "");
    // Adds the scripts out of order and two of them twice. The IDs are handed out at run time, so
    // the expected order is worked out by sorting them.
    for (ScriptAsset* script : {c, a, b, a, c})
        AddScriptToManager(scripts, *script);
    std::vector<int32_t> expected = {a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, IDs(scripts));
}

TEST_F(ScriptListTest, ScriptsAreFoundByNameWithTheNamespaceBeforeTheLastDot)
{
    ScriptList scripts(kMemTempAlloc);
    ScriptAsset* heavy = MakeScript("Walker", "Mechs.Heavy");
    ScriptAsset* mechs = MakeScript("Walker", "Mechs");
    ScriptAsset* global = MakeScript("Walker", "");
    ScriptAsset* bay = MakeScript("Hangar/Bay", "Mechs");
    for (ScriptAsset* script : {heavy, mechs, global, bay})
        AddScriptToManager(scripts, *script);
    // A dangling entry is skipped.
    scripts.insert(scripts.begin(), PPtr<ScriptAsset>::FromInstanceID(-999999));

    // The split is at the last dot: "Mechs.Heavy.Walker" means class Walker in namespace
    // Mechs.Heavy. ".Walker" asks for the empty namespace and finds only the global script.
    // "Heavy.Walker" fails because the whole namespace has to match, and "Mechs.Hangar" because
    // the listed class name is "Hangar/Bay".
    struct
    {
        const char* name;
        ScriptAsset* expected;
    } cases[] = {
        {"Mechs.Heavy.Walker", heavy}, {"Mechs.Walker", mechs},   {".Walker", global},       {"Mechs.Hangar/Bay", bay},
        {"Other.Walker", nullptr},     {"Mechs.Hangar", nullptr}, {"Heavy.Walker", nullptr}, {"", nullptr},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.expected, FindScriptByName(scripts, test.name)) << test.name;
    // Without a dot only the class name counts: the first listed script of that name.
    ScriptAsset* first = FindScriptByName(scripts, "Walker");
    // Three scripts are called Walker, and which one comes first depends on their instance IDs, so
    // only the class name is checked.
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Walker", first->GetScriptClassName());
    EXPECT_EQ(nullptr, FindScriptByName(scripts, nullptr));
}

TEST_F(ScriptListTest, ScriptsAreFoundByTheirClass)
{
    ScriptList scripts(kMemTempAlloc);
    ScriptAsset* walker = MakeScript("Walker", "Mechs");
    ScriptAsset* bay = MakeScript("Hangar/Bay", "Mechs");
    ScriptAsset* missing = MakeScript("Gone", "Mechs");
    for (ScriptAsset* script : {missing, walker, bay})
        AddScriptToManager(scripts, *script);
    // The dangling entry goes to the front, so the searches below have to get past it before they
    // reach a real script.
    scripts.insert(scripts.begin(), PPtr<ScriptAsset>::FromInstanceID(-999999));

    osk::Class* walkerClass = FindTestClass(kScriptsImage, "Mechs", "Walker");
    EXPECT_EQ(walkerClass, walker->GetClass());
    EXPECT_EQ(walker, FindScriptForClass(scripts, walkerClass));
    // "Hangar/Bay" names the nested class Bay inside Hangar; the class itself carries only the
    // short name, as the check below shows.
    osk::Class* bayClass = bay->GetClass();
    ASSERT_NE(nullptr, bayClass) << "nested classes are found through their outer class";
    EXPECT_STREQ("Bay", bayClass->name);
    EXPECT_EQ(bay, FindScriptForClass(scripts, bayClass));
    EXPECT_EQ(nullptr, missing->GetClass());
    // A listed script has the class name Walker too, but in namespace Mechs; matching by short
    // name alone would wrongly return it.
    EXPECT_EQ(nullptr, FindScriptForClass(scripts, FindTestClass(kScriptsImage, "Mechs.Heavy", "Walker")));
    // The script for "Gone" has a null class as well, so comparing classes without a null check
    // would return that script here.
    EXPECT_EQ(nullptr, FindScriptForClass(scripts, nullptr));
}

TEST_F(ScriptListTest, WithoutLoadedAssembliesNoScriptHasAClass)
{
    ScriptAsset* walker = MakeScript("Walker", "Mechs");
    DestroySingleObject(m_Manager);
    // The new manager has no assemblies. The script is asked for its class only after the swap, so
    // no answer from the earlier manager can be involved.
    m_Manager = MakeManager(AssemblyNameList({}), dynamic_array<int32_t>(kMemTempAlloc));
    EXPECT_EQ(nullptr, walker->GetClass());
}

// --- Stored assets ---

TEST_F(StoredScriptTableTest, TextKeepsItsZeroBytesThroughEveryReader)
{
    TextAsset* text = Make<TextAsset>();
    const char bytes[] = {'a', 0, 'b', 0, 0, 'c'};
    // The length is passed explicitly because the text contains zero bytes; treated as a C string
    // it would end after the 'a'. The array has no terminator, so sizeof gives exactly the six
    // bytes.
    text->SetScript(core::string(bytes, sizeof(bytes)));
    text->SetName("Data");
    TypeTree tree;
    GenerateTree(*text, tree);
    const int script = tree.FindChild(0, "m_Script");
    ASSERT_GE(script, 0);
    EXPECT_STREQ("string", tree.GetTypeName(script));
    // Masking first means that both bits must be set, while other flags on the node do not matter.
    EXPECT_EQ(0x4000001u, tree.GetNode(script).m_MetaFlag & 0x4000001u);
    const std::vector<uint8_t> stored = Write(*text);

    TextAsset* binary = Make<TextAsset>();
    BinaryRead binaryReader(stored.data(), stored.size());
    binary->VirtualTransfer(binaryReader);
    TextAsset* safe = Make<TextAsset>();
    SafeBinaryRead safeReader(tree, stored.data(), stored.size());
    safe->VirtualTransfer(safeReader);
    for (TextAsset* read : {binary, safe})
    {
        // The size is asserted first so that memcmp never reads past the end of a shorter text.
        ASSERT_EQ(sizeof(bytes), read->GetScript().size());
        EXPECT_EQ(0, memcmp(bytes, read->GetScript().data(), sizeof(bytes)));
        EXPECT_STREQ("Data", read->GetName());
    }
}

TEST_F(StoredScriptTableTest, ScriptAssetsKeepTheirFieldsThroughEveryReader)
{
    ScriptAsset* script = Make<ScriptAsset>();
    script->Init(core::string("source"), core::string("Hangar/Bay"), core::string("Mechs"),
                 core::string("ManagerTests.dll"));
    script->SetExecutionOrder(-20);
    TypeTree tree;
    GenerateTree(*script, tree);
    EXPECT_EQ(5, tree.GetNode(0).m_Version);
    // FindChild gives a negative index for a missing field. The assembly name is not in this list,
    // but the round trip below covers it.
    for (const char* field : {"m_Script", "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace"})
        EXPECT_GE(tree.FindChild(0, field), 0) << field;
    const std::vector<uint8_t> stored = Write(*script);

    ScriptAsset* binary = Make<ScriptAsset>();
    BinaryRead binaryReader(stored.data(), stored.size());
    binary->VirtualTransfer(binaryReader);
    ScriptAsset* safe = Make<ScriptAsset>();
    SafeBinaryRead safeReader(tree, stored.data(), stored.size());
    safe->VirtualTransfer(safeReader);
    for (ScriptAsset* read : {binary, safe})
    {
        EXPECT_EQ("source", read->GetScript());
        EXPECT_EQ(-20, read->GetExecutionOrder());
        EXPECT_EQ("Hangar/Bay", read->GetScriptClassName());
        EXPECT_EQ("Mechs", read->GetNameSpace());
        EXPECT_EQ("ManagerTests.dll", read->GetAssemblyName());
        // The full name joins the namespace and the class name with a dot, the same form that
        // FindScriptByName takes.
        EXPECT_EQ("Mechs.Hangar/Bay", read->GetScriptFullClassName());
    }
}
