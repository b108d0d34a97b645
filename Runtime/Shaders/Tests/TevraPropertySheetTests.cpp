// The stored side of materials: defaults taken from a runtime sheet, values written back onto
// one, merging, and the stored stream (sorted by name, first of a repeated name wins).
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TevraPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"

namespace
{
// Fills property sheets by name, sends them through the writers and readers, and compares the
// bytes or the maps that come out. Current streams are checked against ones built by hand in
// SheetStream, while the older and sparser layouts are small structs that generate a type tree and
// write their own bytes, which SafeBinaryRead then turns into a sheet. The maps are keyed by the
// interned index of a name, so the tests get their keys from one helper. Other tests move values
// between a saved sheet and a runtime ShaderPropertySheet, or from one saved sheet into another.
int32_t SheetName(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// The bytes are copied out because the writer ends with this call. A write error is reported as a
// test failure but the bytes are still returned, so the caller's comparison runs as well.
std::vector<uint8_t> WriteSheet(TevraPropertySheet& sheet)
{
    BinaryWrite writer;
    sheet.Transfer(writer);
    EXPECT_FALSE(writer.HasError());
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// The stream of a sheet built by hand: counts and entries as the reader expects them.
struct SheetStream
{
    std::vector<uint8_t> bytes;
    // Copies the number in the host's byte order, so the result fits streams written on the same
    // machine.
    void Int(int32_t value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Float(float value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
    }
    // Length first, then the characters without a terminator, then zeros up to a multiple of 4.
    // "_Color" takes 4 + 6 + 2 = 12 bytes. The padding is measured from the start of the stream
    // and not of the text; both give the same, as the stream is kept in multiples of 4.
    void Text(const char* text)
    {
        Int(int32_t(std::strlen(text)));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

class TevraPropertySheetTest : public ShaderTestEngine
{
};

// A stored map as the test layouts write it: the generated tree names a map of Element; the
// readers and writers go through the pairs themselves.
template <class Element, class Pairs, class TransferFunction>
void TransferPropertySheetTestMap(TransferFunction& transfer, Pairs& pairs, const char* name)
{
    // A vector of pairs would not be named a map in the tree, so the map node is spelled out by
    // hand. A type tree describes types and not values, so the number of pairs plays no part in
    // it.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginTransfer(name, "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        // One empty element is enough to describe the type of all of them, and it works for empty
        // pairs too.
        Element element{};
        transfer.Transfer(element, "data");
        // The ends have to mirror the begins, array first and then map, or later fields would be
        // placed inside this one.
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(pairs, name);
}

// The layout of sheets stored at version 2: keys are records holding the name. This one stores no
// texture map at all.
struct OldPropertyKey
{
    // The tree records this name as the key's type, so a reader can tell a key record from a plain
    // string.
    static const char* GetTypeString() { return "FastPropertyName"; }
    core::string name{kMemString};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
};

struct OldSheetLayout
{
    // A vector and not a map, so that a test can store the same name twice and choose the order.
    std::vector<std::pair<OldPropertyKey, float>> floats;
    std::vector<std::pair<OldPropertyKey, ColorRGBAf>> colors;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Compiles the call just for those transfer types that have SetVersion; for the others the
        // condition is false and the line is dropped instead of being an error.
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        TransferPropertySheetTestMap<std::pair<OldPropertyKey, float>>(transfer, floats, "m_Floats");
        TransferPropertySheetTestMap<std::pair<OldPropertyKey, ColorRGBAf>>(transfer, colors, "m_Colors");
    }
};

TEST_F(TevraPropertySheetTest, AnEmptySheetWritesThreeZeroCounts)
{
    TevraPropertySheet sheet;
    const std::vector<uint8_t> bytes = WriteSheet(sheet);
    // Three maps, textures, floats and colours, each with a count of 4 bytes and no entries: 3 * 4
    // = 12.
    ASSERT_EQ(12u, bytes.size());
    for (uint8_t byte : bytes)
        EXPECT_EQ(0, byte);
}

TEST_F(TevraPropertySheetTest, WritingSortsByNameWhateverTheInterningOrder)
{
    // Interned in reverse name order, so that id order and name order disagree.
    const int32_t zeta = SheetName("_SheetZeta");
    const int32_t alpha = SheetName("_SheetAlpha");
    // Makes sure of the premise: "_SheetZeta" was interned first and has the smaller id. If the
    // ids followed the names, a writer that sorted by id would pass as well.
    ASSERT_LT(zeta, alpha);
    TevraPropertySheet sheet;
    sheet.m_Floats[zeta] = 2.0f;
    sheet.m_Floats[alpha] = 1.0f;
    // Again the name that belongs last is added first. The two differ in one letter's case, so a
    // comparison that ignored case could not order them.
    sheet.m_Colors[SheetName("_color")] = ColorRGBAf(0, 0, 0, 1);
    sheet.m_Colors[SheetName("_Color")] = ColorRGBAf(1, 1, 1, 1);

    SheetStream expected;
    // The count of the texture map, which is empty; the maps go out as textures, floats, colours.
    expected.Int(0);
    expected.Int(2);
    expected.Text("_SheetAlpha");
    expected.Float(1.0f);
    expected.Text("_SheetZeta");
    expected.Float(2.0f);
    expected.Int(2);
    expected.Text("_Color"); // uppercase first, as strcmp orders
    for (int i = 0; i < 4; ++i)
        expected.Float(1.0f);
    expected.Text("_color");
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
        expected.Float(v);
    EXPECT_EQ(expected.bytes, WriteSheet(sheet));
}

TEST_F(TevraPropertySheetTest, WrittenSheetsReadBackToTheSameEntries)
{
    TevraPropertySheet sheet;
    TevraTexEnv env;
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    // One entry in each of the three maps, with values that differ between components, so that a
    // swap of x and y or of scale and offset would show.
    sheet.m_TexEnvs[SheetName("_MainTex")] = env;
    sheet.m_Floats[SheetName("_Glossiness")] = 0.5f;
    sheet.m_Colors[SheetName("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    const std::vector<uint8_t> bytes = WriteSheet(sheet);
    TevraPropertySheet read;
    // Put in before reading and absent from the stream, so it shows whether old entries survive.
    read.m_Floats[SheetName("_Stale")] = 9.0f;
    BinaryRead reader(bytes.data(), bytes.size());
    read.Transfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(0u, read.m_Floats.count(SheetName("_Stale"))) << "reading replaces the maps";
    ASSERT_EQ(1u, read.m_TexEnvs.size());
    const TevraTexEnv& back = read.m_TexEnvs.at(SheetName("_MainTex"));
    EXPECT_EQ(3.0f, back.m_Scale.y);
    EXPECT_EQ(0.25f, back.m_Offset.y);
    EXPECT_EQ(0.5f, read.m_Floats.at(SheetName("_Glossiness")));
    EXPECT_EQ(0.3f, read.m_Colors.at(SheetName("_Color")).b);
    // Writing the result again covers the fields that are not compared one by one above.
    EXPECT_EQ(bytes, WriteSheet(read));
}

TEST_F(TevraPropertySheetTest, StoredDataNamingAPropertyTwiceKeepsTheFirstValue)
{
    SheetStream stream;
    // Textures come first with no entries, then two float pairs of one name, then no colours.
    stream.Int(0);
    stream.Int(2);
    stream.Text("_Twice");
    stream.Float(1.0f);
    stream.Text("_Twice");
    stream.Float(2.0f);
    stream.Int(0);
    TevraPropertySheet sheet;
    BinaryRead reader(stream.bytes.data(), stream.bytes.size());
    sheet.Transfer(reader);
    ASSERT_FALSE(reader.HasError());
    ASSERT_EQ(1u, sheet.m_Floats.size());
    EXPECT_EQ(1.0f, sheet.m_Floats.at(SheetName("_Twice")));
}

TEST_F(TevraPropertySheetTest, CorruptedCountsAreRefusedAndLeaveTheSheet)
{
    // A negative count, the largest positive one, and a believable one: 3 pairs are claimed, but
    // the stream holds a single pair of 16 bytes, 12 for "_Only" and 4 for its value.
    const int32_t kCounts[] = {-1, 0x7FFFFFFF, 3};
    for (int32_t count : kCounts)
    {
        SheetStream stream;
        stream.Int(0);
        stream.Int(count);
        stream.Text("_Only");
        stream.Float(1.0f);
        TevraPropertySheet sheet;
        sheet.m_Floats[SheetName("_Kept")] = 4.0f;
        BinaryRead reader(stream.bytes.data(), stream.bytes.size());
        sheet.Transfer(reader);
        EXPECT_TRUE(reader.HasError()) << count;
        // The old entry is still there, so a map must not be emptied or replaced before its stored
        // pairs have been read without error.
        EXPECT_EQ(4.0f, sheet.m_Floats.at(SheetName("_Kept"))) << count;
    }
}

TEST_F(TevraPropertySheetTest, DefaultsSkipCompanionsTakeScaleOffsetAndAreAddedOnce)
{
    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(SheetName("_Glossiness"), 0, 0.5f);
    const float color[4] = {1, 0, 0, 1};
    defaults.SetVector(SheetName("_Color"), color, 0);
    ShaderTextureBindingSnapshot binding;
    binding.dimension = 2;
    // The texture property is set up first, and the scale and offset are then stored for the same
    // key.
    defaults.SetTextureFromBinding(TexturePropertyKey(SheetName("_MainTex")), &binding);
    const float scale[2] = {2, 2}, offset[2] = {0.5f, 0};
    defaults.SetTextureScaleOffset(TexturePropertyKey(SheetName("_MainTex")), scale, offset);
    const float matrixData[16] = {};
    // Neither a float, a colour nor a texture, so it has no place in the three maps; the count of
    // colours below would show it if it were saved as one.
    defaults.SetArrayProperty(SheetName("_SheetMatrix"), kShaderPropMatrix, matrixData, 1);

    TevraPropertySheet sheet;
    // True means that something was added. The second call at the end finds the names present and
    // returns false.
    EXPECT_TRUE(sheet.AddDefaultsFromSheet(defaults));
    EXPECT_EQ(1u, sheet.m_Colors.size()) << "only _Color: companions are never saved";
    EXPECT_EQ(1u, sheet.m_Colors.count(SheetName("_Color")));
    ASSERT_EQ(1u, sheet.m_TexEnvs.size());
    const TevraTexEnv& env = sheet.m_TexEnvs.at(SheetName("_MainTex"));
    EXPECT_EQ(2.0f, env.m_Scale.x);
    EXPECT_EQ(0.5f, env.m_Offset.x);
    // The saved entry takes over scale and offset but refers to no texture.
    EXPECT_EQ(0, env.m_Texture.GetInstanceID());
    EXPECT_EQ(0.5f, sheet.m_Floats.at(SheetName("_Glossiness")));
    EXPECT_FALSE(sheet.AddDefaultsFromSheet(defaults));
}

TEST_F(TevraPropertySheetTest, ApplySkipsNamesOfAnotherKindAndKeepsThemSaved)
{
    ShaderPropertySheet runtime(kMemShader);
    const float color[4] = {1, 1, 1, 1};
    runtime.SetVector(SheetName("_Color"), color, 0);
    runtime.SetFloat(SheetName("_Glossiness"), 0, 0.5f);
    TevraPropertySheet sheet;
    sheet.m_Floats[SheetName("_Color")] = 0.25f; // saved as a float, declared as a colour
    sheet.m_Floats[SheetName("_Glossiness")] = 0.75f;
    // Values are written just where the runtime sheet has the name with the same kind.
    // "_Glossiness" is a float in both and goes from 0.5 to 0.75; "_Color" is a vector there and
    // is passed over.
    sheet.ApplyToSheet(runtime);
    float value[4];
    runtime.GetVectorAt(runtime.FindPropertyIndex(SheetName("_Color"), kShaderPropVector), value);
    EXPECT_EQ(1.0f, value[0]);
    // The float must not be added as a second property beside the vector of the same name.
    EXPECT_EQ(-1, runtime.FindPropertyIndex(SheetName("_Color"), kShaderPropFloat));
    EXPECT_EQ(0.75f, runtime.GetFloatAt(runtime.FindPropertyIndex(SheetName("_Glossiness"), kShaderPropFloat)));
    // Applying leaves the saved sheet alone, so the unused float is still there for a later write.
    EXPECT_EQ(2u, sheet.m_Floats.size());
}

TEST_F(TevraPropertySheetTest, MergeMissingFromNeverOverwrites)
{
    // The three cases of a merge: a name in both sheets, a float in the source alone, and a whole
    // map that is empty in the target.
    TevraPropertySheet target, source;
    target.m_Floats[SheetName("_Shared")] = 1.0f;
    source.m_Floats[SheetName("_Shared")] = 2.0f;
    source.m_Floats[SheetName("_New")] = 3.0f;
    source.m_Colors[SheetName("_Color")] = ColorRGBAf(1, 0, 0, 1);
    target.MergeMissingFrom(source);
    EXPECT_EQ(1.0f, target.m_Floats.at(SheetName("_Shared")));
    EXPECT_EQ(3.0f, target.m_Floats.at(SheetName("_New")));
    EXPECT_EQ(1u, target.m_Colors.size());
}
// Version 2 keys are name records; a map the stored data lacks keeps what the sheet held.
TEST_F(TevraPropertySheetTest, AVersionTwoSheetReadsToTheSameEntriesAsTheCurrentForm)
{
    OldSheetLayout old;
    OldPropertyKey gloss, color;
    gloss.name = "_OldGloss";
    color.name = "_OldColor";
    old.floats.emplace_back(gloss, 0.75f);
    old.floats.emplace_back(gloss, 0.25f); // the first of a repeated name wins
    old.colors.emplace_back(color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The layout is a plain struct and not an object, so the root node that its fields hang on is
    // opened by hand. The reader below opens the same root before the sheet asks for its fields.
    generate.BeginTransfer("Base", "TevraPropertySheet", kMetaNone);
    old.Transfer(generate);
    generate.EndTransfer();
    BinaryWrite writer;
    old.Transfer(writer);
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());

    TevraPropertySheet sheet;
    // The old layout has no texture map, so this entry tells a map left alone from one replaced by
    // an empty map.
    sheet.m_TexEnvs[SheetName("_KeptTex")] = TevraTexEnv();
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.BeginTransfer("Base", "TevraPropertySheet", nullptr);
    sheet.Transfer(reader);
    reader.EndTransfer();
    ASSERT_FALSE(reader.HasError());
    ASSERT_EQ(1u, sheet.m_Floats.size());
    EXPECT_EQ(0.75f, sheet.m_Floats.at(SheetName("_OldGloss")));
    ASSERT_EQ(1u, sheet.m_Colors.size());
    // The colour is found under the plain name, so the name was taken out of its key record.
    EXPECT_EQ(0.3f, sheet.m_Colors.at(SheetName("_OldColor")).b);
    EXPECT_EQ(1u, sheet.m_TexEnvs.count(SheetName("_KeptTex")));
}
// A stored layout whose float pairs lack their names and whose texture entries lack their scale:
// a field that the stored type lacks keeps the scratch element's value (no name, scale (1, 1)).
struct NamelessFloatPair
{
    // Has to carry the type name of a real pair, so that the tree differs from a normal sheet's
    // just by the missing name.
    static const char* GetTypeString() { return "pair"; }
    float second = 0.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(second, "second");
    }
};

struct OffsetOnlyTexEnv
{
    // The same type name as the full entry, so the missing scale is a missing field and not
    // another type.
    static const char* GetTypeString() { return "TevraTexEnv"; }
    Vector2f m_Offset{0.0f, 0.0f};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

struct SparseSheetLayout
{
    std::vector<std::pair<core::string, OffsetOnlyTexEnv>> textures;
    std::vector<NamelessFloatPair> floats;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 3 has plain strings as keys, unlike the name records of version 2, so the
        // missing fields are the one thing this layout tests.
        if constexpr (requires { transfer.SetVersion(int16_t{3}); })
            transfer.SetVersion(3);
        TransferPropertySheetTestMap<std::pair<core::string, OffsetOnlyTexEnv>>(transfer, textures, "m_TexEnvs");
        TransferPropertySheetTestMap<NamelessFloatPair>(transfer, floats, "m_Floats");
    }
};

TEST_F(TevraPropertySheetTest, FieldsTheStoredPairsLackKeepTheScratchElementsValues)
{
    SparseSheetLayout stored;
    // Two entries with different offsets, so that a value left over from the first would show in
    // the second.
    OffsetOnlyTexEnv detail, main;
    detail.m_Offset = Vector2f(0.5f, 0.25f);
    main.m_Offset = Vector2f(0.125f, 0.75f);
    stored.textures.emplace_back(core::string("_DetailTex", kMemString), detail);
    stored.textures.emplace_back(core::string("_MainTex", kMemString), main);
    stored.floats.push_back(NamelessFloatPair{0.5f});
    stored.floats.push_back(NamelessFloatPair{0.25f});
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.BeginTransfer("Base", "TevraPropertySheet", kMetaNone);
    stored.Transfer(generate);
    generate.EndTransfer();
    BinaryWrite writer;
    stored.Transfer(writer);
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());

    TevraPropertySheet sheet;
    sheet.m_Colors[SheetName("_KeptColor")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.BeginTransfer("Base", "TevraPropertySheet", nullptr);
    sheet.Transfer(reader);
    reader.EndTransfer();
    ASSERT_FALSE(reader.HasError());
    // Nameless pairs all take the scratch's "no name": the first value wins.
    ASSERT_EQ(1u, sheet.m_Floats.size());
    // An index of -1 stands for no name. Both pairs get it, so they count as one repeated name:
    // 0.5 is kept and 0.25 is dropped.
    ASSERT_EQ(1u, sheet.m_Floats.count(-1));
    EXPECT_EQ(0.5f, sheet.m_Floats.at(-1));
    ASSERT_EQ(2u, sheet.m_TexEnvs.size());
    const TevraTexEnv& second = sheet.m_TexEnvs.at(SheetName("_MainTex"));
    // The stored entry has no scale, so this is the default of 1, while the offsets below come
    // from the stream.
    EXPECT_EQ(1.0f, second.m_Scale.x);
    EXPECT_EQ(1.0f, second.m_Scale.y);
    EXPECT_EQ(0.125f, second.m_Offset.x);
    EXPECT_EQ(0.75f, second.m_Offset.y);
    EXPECT_EQ(0.25f, sheet.m_TexEnvs.at(SheetName("_DetailTex")).m_Offset.y);
    // The sparse layout stores no colours, so the map that the sheet held before is kept.
    EXPECT_EQ(1u, sheet.m_Colors.count(SheetName("_KeptColor")));
}
} // namespace
