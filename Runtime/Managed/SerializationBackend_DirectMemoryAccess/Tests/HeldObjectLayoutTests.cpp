// Objects held by reference in a serialized file read through the layouts that the file lists for
// their classes: in either byte order, converted where a held class changed after the file was
// written, an entry of a class that is gone passed over by its stored size, and a registry cut
// short or corrupt refused without harm.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ReferenceTypeLayouts.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"

namespace
{
using namespace fieldtests;
using Bytes = std::vector<uint8_t>;

// FieldTests.HeldOld: a class held by reference as a file stored it.
struct HeldOldObject : osk::Object
{
    int32_t m_Amount;
    osk::String* m_Label;
};
OSK_SCRIPT_CLASS(HeldOldObject);

// FieldTests.HeldNew: HeldOld later, its m_Amount renamed m_Total and made a float, one field added.
struct HeldNewObject : osk::Object
{
    float m_Total;
    osk::String* m_Label;
    int32_t m_Added;
};
OSK_SCRIPT_CLASS(HeldNewObject);

// FieldTests.HeldGone: a class whose data varies in size, renamed in files to one that is gone.
struct HeldGoneObject : osk::Object
{
    int32_t m_Value;
    osk::Array* m_Numbers; // int[]
};
OSK_SCRIPT_CLASS(HeldGoneObject);

// FieldTests.HeldListBehaviour: a behaviour holding IHeld objects by reference in an array.
struct HeldListBehaviourObject : managertests::EngineObject
{
    int32_t m_Count;
    osk::Array* m_Held; // IHeld[], SerializeReference
};
OSK_SCRIPT_CLASS(HeldListBehaviourObject);

constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;

void DefineHeldClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(kCoreModule);
    osk::Class* held = osk::ClassBuilder(image, kNamespace, "IHeld", sizeof(osk::Object)).Interface().Done();
    osk::ClassBuilder(image, kNamespace, "HeldOld", sizeof(HeldOldObject))
        .Flags(kSerializable)
        .Implements(held)
        .Field("m_Amount", osk::ByVal(c.int32), osk::OffsetOf(&HeldOldObject::m_Amount))
        .Field("m_Label", osk::ByVal(c.string), osk::OffsetOf(&HeldOldObject::m_Label))
        .Done();
    osk::ClassBuilder(image, kNamespace, "HeldNew", sizeof(HeldNewObject))
        .Flags(kSerializable)
        .Implements(held)
        .Field("m_Total", osk::ByVal(c.single), osk::OffsetOf(&HeldNewObject::m_Total))
        .Field("m_Label", osk::ByVal(c.string), osk::OffsetOf(&HeldNewObject::m_Label))
        .Field("m_Added", osk::ByVal(c.int32), osk::OffsetOf(&HeldNewObject::m_Added))
        .Done();
    osk::ClassBuilder(image, kNamespace, "HeldGone", sizeof(HeldGoneObject))
        .Flags(kSerializable)
        .Implements(held)
        .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&HeldGoneObject::m_Value))
        .Field("m_Numbers", osk::ByVal(osk::GetArrayClass(c.int32, 1)), osk::OffsetOf(&HeldGoneObject::m_Numbers))
        .Done();
    osk::ClassBuilder(image, kNamespace, "HeldListBehaviour", sizeof(HeldListBehaviourObject))
        .Parent(osk::FindClass(core, "TevraEngine", "ScriptBehaviour"))
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&HeldListBehaviourObject::m_Count))
        .Field("m_Held", osk::ByVal(osk::GetArrayClass(held, 1)), osk::OffsetOf(&HeldListBehaviourObject::m_Held))
        .FieldAttribute(osk::FindClass(core, "TevraEngine", "SerializeReference"))
        .Done();
}
osk::ImageRegistration s_HeldClasses(kImage, &DefineHeldClasses, 600);

// The names a type record gives the test classes (the assembly without its extension).
constexpr const char* kRecordAssembly = "FieldTests";

HeldOldObject* NewOld(int32_t amount, const char* label)
{
    HeldOldObject* object = static_cast<HeldOldObject*>(Scripting::NewObject(GetClass("HeldOld")).Get());
    object->m_Amount = amount;
    osk::StoreReference(reinterpret_cast<osk::Object**>(&object->m_Label), osk::NewString(label));
    return object;
}

HeldGoneObject* NewGone(int32_t value, std::initializer_list<int32_t> numbers)
{
    HeldGoneObject* object = static_cast<HeldGoneObject*>(Scripting::NewObject(GetClass("HeldGone")).Get());
    object->m_Value = value;
    osk::Array* array = osk::NewArray(osk::Corlib().int32, static_cast<int64_t>(numbers.size()));
    std::copy(numbers.begin(), numbers.end(), osk::ArrayElements<int32_t>(array));
    osk::StoreReference(reinterpret_cast<osk::Object**>(&object->m_Numbers), array);
    return object;
}

// Replaces every occurrence of from by to (of the same length); answers how many there were.
int Replace(Bytes& bytes, const Bytes& from, const Bytes& to)
{
    int count = 0;
    for (auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); it != bytes.end();
         it = std::search(it + static_cast<std::ptrdiff_t>(from.size()), bytes.end(), from.begin(), from.end()))
    {
        std::copy(to.begin(), to.end(), it);
        ++count;
    }
    return count;
}

Bytes Text(const char* text)
{
    return Bytes(text, text + strlen(text));
}

// The script ID a file lists a held class's layout under, as the file stores it.
Bytes StoredScriptID(const char* className, bool bigEndian)
{
    const SerializedGUID id = ReferenceTypeScriptID(GetScriptClassHash(kRecordAssembly, kNamespace, className));
    Bytes bytes;
    for (uint32_t word : id.data)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
    return bytes;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class HeldObjectLayoutTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        ScriptFieldTest::SetUp();
        RegisterRenamedField("HeldNew", "m_Amount", "m_Total");
    }
    // A behaviour of HeldListBehaviour holding the objects, with its script asset.
    ScriptBehaviour& Behaviour(std::initializer_list<osk::Object*> held)
    {
        m_Script = CreateEngineObject<ScriptAsset>();
        m_Script->Init(core::string(), core::string("HeldListBehaviour"), core::string(kNamespace),
                       core::string(kImage));
        m_Script->AwakeFromLoad(kAwakeFromLoadFromCode);
        ScriptBehaviour* behaviour = CreateEngineObject<ScriptBehaviour>();
        behaviour->GetManagedReference().SetScript(*behaviour, m_Script->GetInstanceID());
        HeldListBehaviourObject* fields = Fields(*behaviour);
        fields->m_Count = 5;
        osk::Array* array = osk::NewArray(osk::FindClass(osk::FindImage(kImage), kNamespace, "IHeld"),
                                          static_cast<int64_t>(held.size()));
        size_t i = 0;
        for (osk::Object* object : held)
            osk::StoreReference(&osk::ArrayElements<osk::Object*>(array)[i++], object);
        osk::StoreReference(reinterpret_cast<osk::Object**>(&fields->m_Held), array);
        return *behaviour;
    }
    static HeldListBehaviourObject* Fields(const ScriptBehaviour& behaviour)
    {
        return static_cast<HeldListBehaviourObject*>(behaviour.GetInstance().Get());
    }
    static osk::Object* Held(const HeldListBehaviourObject& fields, size_t index)
    {
        if (fields.m_Held == nullptr || index >= fields.m_Held->length)
            return nullptr;
        return osk::ArrayElements<osk::Object*>(fields.m_Held)[index];
    }
    static bool IsA(const osk::Object* object, const char* className)
    {
        return object != nullptr && object->klass == GetClass(className);
    }

    // Writes the behaviour and its script into a file of that byte order, then renames one held
    // class in it: its type records, and the script ID of its listed layout when renameLayout.
    std::string WriteRenamed(ScriptBehaviour& behaviour, bool bigEndian, const char* from, const char* to,
                             bool renameLayout = true)
    {
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        const std::string path = MakeTestFilePath(bigEndian ? "held-big.assets" : "held-little.assets");
        LogCapture log;
        EXPECT_TRUE(WriteTestFile(path, {{&behaviour, 1}, {m_Script, 2}}, {}, settings));
        // Classes met only in an array of references are listed too.
        EXPECT_FALSE(log.Contains("not all listed")) << log.Text();
        Bytes bytes = ReadFile(path);
        EXPECT_GE(Replace(bytes, Text(from), Text(to)), 2) << "the type records and the listed layout";
        if (renameLayout)
        {
            EXPECT_EQ(Replace(bytes, StoredScriptID(from, bigEndian), StoredScriptID(to, bigEndian)), 1);
        }
        WriteFile(path, bytes);
        return path;
    }
    ScriptBehaviour* Load(const std::string& path)
    {
        const core::string name(path.c_str());
        for (int64_t localID : {2, 1})
            m_Loaded.push_back(GetPersistentManager().PathAndLocalIDToInstanceID(name, localID));
        EXPECT_NE(PPtrToObject(m_Loaded[m_Loaded.size() - 2]), nullptr) << "the script asset";
        return DynamicObjectCast<ScriptBehaviour>(PPtrToObject(m_Loaded.back()));
    }

    ScriptAsset* m_Script = nullptr;
};

TEST_F(HeldObjectLayoutTest, AHeldClassChangedSinceWritingReadsThroughItsStoredLayoutInBothByteOrders)
{
    ScriptBehaviour& source = Behaviour({NewOld(7, "seven"), NewOld(-12, "twelve")});
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The file was written when the held class had HeldOld's layout under HeldNew's name.
        const std::string path = WriteRenamed(source, bigEndian, "HeldOld", "HeldNew");
        LogCapture log;
        ScriptBehaviour* loaded = Load(path);
        ASSERT_NE(loaded, nullptr);
        osk::Collect();
        const HeldListBehaviourObject* fields = Fields(*loaded);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(fields->m_Count, 5);
        ASSERT_NE(fields->m_Held, nullptr);
        ASSERT_EQ(fields->m_Held->length, 2u);
        const std::pair<float, const char*> expected[] = {{7.0f, "seven"}, {-12.0f, "twelve"}};
        for (size_t i = 0; i < 2; ++i)
        {
            const osk::Object* held = Held(*fields, i);
            ASSERT_TRUE(IsA(held, "HeldNew")) << i;
            const HeldNewObject* evolved = static_cast<const HeldNewObject*>(held);
            EXPECT_EQ(evolved->m_Total, expected[i].first) << "renamed and widened";
            EXPECT_EQ(osk::ToUtf8(evolved->m_Label), expected[i].second);
            EXPECT_EQ(evolved->m_Added, 0) << "not stored: as allocated";
        }
        EXPECT_FALSE(log.Contains("held by reference")) << log.Text();
        EXPECT_FALSE(log.Contains("no longer exists")) << log.Text();
    }
}

// An entry of a class that is gone between two good ones: with its layout listed it is passed
// over by the layout's size and the entries after it arrive; without, the plain stream cannot be
// followed past it (this machine's byte order) or not read at all (the other).
TEST_F(HeldObjectLayoutTest, AnEntryOfAMissingClassIsPassedOverByItsStoredLayout)
{
    ScriptBehaviour& source = Behaviour({NewOld(1, "first"), NewGone(2, {3, 4, 5, 6}), NewOld(7, "last")});
    struct Case
    {
        bool bigEndian;
        bool layoutListed;
        bool lastArrives;
        const char* logged;
    };
    const Case cases[] = {
        {false, true, true, "the fields that hold reference ID 1 are left null"},
        {true, true, true, "the fields that hold reference ID 1 are left null"},
        {false, false, false, "the serialized references from reference ID 1 on are lost"},
        {true, false, false, "stored in the other byte order"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << (test.bigEndian ? "big-endian" : "little-endian")
                                        << (test.layoutListed ? ", layout listed" : ", no layout"));
        const std::string path = WriteRenamed(source, test.bigEndian, "HeldGone", "HeldLost", test.layoutListed);
        LogCapture log;
        ScriptBehaviour* loaded = Load(path);
        ASSERT_NE(loaded, nullptr);
        osk::Collect();
        EXPECT_TRUE(log.Contains(test.logged)) << log.Text();
        const HeldListBehaviourObject* fields = Fields(*loaded);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(fields->m_Count, 5);
        ASSERT_TRUE(IsA(Held(*fields, 0), "HeldOld"));
        EXPECT_EQ(osk::ToUtf8(static_cast<const HeldOldObject*>(Held(*fields, 0))->m_Label), "first");
        EXPECT_EQ(Held(*fields, 1), nullptr);
        if (!test.lastArrives)
        {
            EXPECT_EQ(Held(*fields, 2), nullptr);
            continue;
        }
        ASSERT_TRUE(IsA(Held(*fields, 2), "HeldOld"));
        const HeldOldObject* last = static_cast<const HeldOldObject*>(Held(*fields, 2));
        EXPECT_EQ(last->m_Amount, 7);
        EXPECT_EQ(osk::ToUtf8(last->m_Label), "last");
    }
}

// The file finds a listed layout by the names of a type record: each listed class's own tree, for
// every lookup, and nothing for names it does not list.
TEST_F(HeldObjectLayoutTest, AFileFindsTheListedLayoutOfEachHeldClassByItsNames)
{
    ScriptBehaviour& source = Behaviour({NewOld(1, "first"), NewGone(2, {3}), NewOld(4, "again")});
    const std::string path = MakeTestFilePath("held-listed.assets");
    {
        LogCapture log;
        ASSERT_TRUE(WriteTestFile(path, {{&source, 1}, {m_Script, 2}}, {}, SerializedFileWriter::Settings()))
            << log.Text();
    }
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false, 0, 0,
                                   SerializedFile::kWholeStream),
              SerializedFile::kOpenSucceeded);
    std::map<std::string, const TypeTree*> listed;
    for (const SerializedFile::StoredType& type : file->GetReferenceTypes())
    {
        ASSERT_NE(type.tree, nullptr);
        listed[type.tree->Root().Type()] = type.tree;
    }
    EXPECT_EQ(listed.size(), 2u);
    ASSERT_EQ(listed.count("HeldOld"), 1u);
    ASSERT_EQ(listed.count("HeldGone"), 1u);
    struct Lookup
    {
        const char* className;
        const char* namespaze;
        const char* assembly;
        const TypeTree* expected;
    };
    const Lookup lookups[] = {
        {"HeldOld", kNamespace, kRecordAssembly, listed["HeldOld"]},
        {"HeldGone", kNamespace, kRecordAssembly, listed["HeldGone"]},
        {"HeldNew", kNamespace, kRecordAssembly, nullptr},
        {"HeldOld", "Elsewhere", kRecordAssembly, nullptr},
        {"HeldOld", kNamespace, "Other", nullptr},
        {"", "", "", nullptr},
    };
    for (int round = 0; round < 200; ++round)
    {
        for (const Lookup& lookup : lookups)
        {
            ASSERT_EQ(file->FindReferenceTypeLayout(lookup.className, lookup.namespaze, lookup.assembly),
                      lookup.expected)
                << lookup.className << " " << lookup.namespaze << " " << lookup.assembly << ", round " << round;
        }
    }
    file->Release();
}

// The layouts of the test's held classes as this program generates them, for readers over
// memory and for swapping a stream into big-endian order.
class GeneratedLayouts : public ReferenceTypeLayouts
{
public:
    GeneratedLayouts()
    {
        for (const char* name : {"HeldOld", "HeldGone"})
        {
            TypeTree& tree = m_Trees[name];
            EXPECT_TRUE(DescribeReferencedClass(GetClass(name), kTransferNoOptions, tree)) << name;
        }
    }
    const TypeTree* FindReferenceTypeLayout(const char* className, const char* classNamespace,
                                            const char* assemblyName) const override
    {
        if (strcmp(classNamespace, kNamespace) != 0 || strcmp(assemblyName, kRecordAssembly) != 0)
            return nullptr;
        auto it = m_Trees.find(className);
        return it != m_Trees.end() ? &it->second : nullptr;
    }

private:
    std::map<std::string, TypeTree> m_Trees;
};

// A refusal of the registry, or of the whole object when the cut or the bad number lies in what
// the stored tree itself describes (the first type record).
bool Refused(const LogCapture& log)
{
    return log.Contains("cut short or corrupt") || log.Contains("does not match its type tree");
}

// Every cut inside the registry, and corrupt lengths and counts in it, in both byte orders: the
// reader fails with a logged refusal, none of the held objects is given out, nothing is sized by
// the bad numbers.
TEST_F(HeldObjectLayoutTest, ARegistryCutShortOrCorruptIsRefused)
{
    ScriptBehaviour& source = Behaviour({NewOld(1, "first"), NewGone(2, {3, 4, 5, 6}), NewOld(7, "last")});
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        source.VirtualTransfer(generate);
    }
    const GeneratedLayouts layouts;
    BinaryWrite writer;
    source.VirtualTransfer(writer);
    ASSERT_TRUE(writer.EndWriting());
    const Bytes little(writer.GetData(), writer.GetData() + writer.GetSize());
    // The registry starts with the first type record: the length of "HeldOld" before its bytes.
    const Bytes firstRecord = Text("HeldOld");
    const auto firstName = std::search(little.begin(), little.end(), firstRecord.begin(), firstRecord.end());
    ASSERT_NE(firstName, little.end());
    const size_t registryStart = static_cast<size_t>(firstName - little.begin()) - 4;
    const Bytes goneName = Text("HeldGone");
    const size_t goneLength =
        static_cast<size_t>(std::search(little.begin(), little.end(), goneName.begin(), goneName.end()) -
                            little.begin()) -
        4;
    // HeldGone's data: m_Value, then the count of m_Numbers, after its record's three strings.
    const size_t goneCount = goneLength + 4 + 8 + 4 + 12 + 4 + 12 + 4;

    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        Bytes bytes = little;
        if (bigEndian)
        {
            std::string error;
            ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, &layouts, &error)) << error;
        }
        const uint32_t options = bigEndian ? kTransferSwapEndian : kTransferNoOptions;
        const auto read = [&](const Bytes& data, size_t length, bool& failed)
        {
            ScriptBehaviour* target = CreateEngineObject<ScriptBehaviour>();
            SafeBinaryRead reader(tree, data.data(), length, options);
            reader.SetReferenceTypeLayouts(&layouts);
            target->VirtualTransfer(reader);
            failed = reader.HasError();
            return target;
        };
        {
            bool failed = true;
            LogCapture log;
            ScriptBehaviour* whole = read(bytes, bytes.size(), failed);
            osk::Collect();
            EXPECT_FALSE(failed) << log.Text();
            ASSERT_NE(Fields(*whole), nullptr);
            ASSERT_TRUE(IsA(Held(*Fields(*whole), 2), "HeldOld"));
            EXPECT_TRUE(IsA(Held(*Fields(*whole), 1), "HeldGone"));
        }
        for (size_t length = registryStart; length < bytes.size(); ++length)
        {
            LogCapture log;
            bool failed = false;
            ScriptBehaviour* cut = read(bytes, length, failed);
            EXPECT_TRUE(failed) << "cut at " << length;
            EXPECT_TRUE(Refused(log)) << "cut at " << length << "\n" << log.Text();
            if (const HeldListBehaviourObject* fields = Fields(*cut))
            {
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_EQ(Held(*fields, i), nullptr) << "cut at " << length;
            }
        }
        struct Corruption
        {
            const char* what;
            size_t offset;
            uint32_t value;
        };
        const Corruption corruptions[] = {
            {"a name longer than the stream", goneLength, 0x7FFFFFF0u},
            {"a negative name length", goneLength, 0x80000000u},
            {"the first record's length", registryStart, 0xFFFFFFFFu},
            {"an element count larger than the stream", goneCount, 0x10000000u},
            {"a negative element count", goneCount, 0xFFFFFFF0u},
        };
        for (const Corruption& corruption : corruptions)
        {
            SCOPED_TRACE(corruption.what);
            Bytes bad = bytes;
            ASSERT_LE(corruption.offset + 4, bad.size());
            for (int i = 0; i < 4; ++i)
                bad[corruption.offset + static_cast<size_t>(i)] =
                    static_cast<uint8_t>(corruption.value >> (bigEndian ? 24 - 8 * i : 8 * i));
            LogCapture log;
            bool failed = false;
            ScriptBehaviour* corrupt = read(bad, bad.size(), failed);
            EXPECT_TRUE(failed);
            EXPECT_TRUE(Refused(log)) << log.Text();
            if (const HeldListBehaviourObject* fields = Fields(*corrupt))
            {
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_EQ(Held(*fields, i), nullptr);
            }
        }
    }
}
} // namespace
