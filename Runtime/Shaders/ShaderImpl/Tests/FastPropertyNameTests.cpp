// Shader property names: interned ids, built-in ids with their tags, names of ids, the name
// hash, and interning from several threads.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Interns the name when it is new, so even a call made just to compare ids can take the next id
// and shift those handed out later.
int32_t IdOf(const char* name)
{
    return FastPropertyName::FromName(name).index;
}
// Ids from 0x80000000 up do not fit int32_t as literals; the cast keeps their bits, and they come
// out negative.
int32_t Id(uint32_t value)
{
    return static_cast<int32_t>(value);
}
// Sets the index directly and interns nothing, so ids that no name has produced can be asked for
// their text too.
const char* NameOf(int32_t id)
{
    FastPropertyName property;
    property.index = id;
    return property.GetName();
}
} // namespace

TEST(FastPropertyNameTest, BuiltinNamesCarryTheirTableAndIndex)
{
    struct Case
    {
        const char* name;
        uint32_t id;
        const char* canonical;
    };
    // The top two bits of an id choose the table and the rest is the index in it: 0x4000000A is
    // vector 10, 0x80000007 is matrix 7 and 0xC0000019 is texture 25. Aliases share one id, so
    // GetName gives back the canonical spelling and not the text that was looked up.
    const Case cases[] = {
        {"tevra_LightColor0", 0x40000000u, "tevra_LightColor0"},
        {"tevra_LightColor", 0x40000000u, "tevra_LightColor0"}, // an array names its first element
        {"glstate_light2_position", 0x4000000Au, "tevra_LightPosition2"},
        {"tevra_SHAr", 0x40000044u, "tevra_SHAr"},
        {"tevra_HalfStereoSeparation", 0x40000078u, "tevra_HalfStereoSeparation"},
        {"_World2Shadow1", 0x80000007u, "tevra_WorldToShadow1"},
        {"tevra_World2Shadow1", 0x80000007u, "tevra_WorldToShadow1"},
        {"tevra_WorldToShadow1", 0x80000007u, "tevra_WorldToShadow1"},
        {"_World2Shadow", 0x80000006u, "tevra_WorldToShadow0"},
        {"glstate_matrix_projection", 0x80000000u, "glstate_matrix_projection"},
        {"_LightMatrix0", 0x8000000Fu, "tevra_WorldToLight"},
        {"white", 0xC0000000u, "white"},
        {"tevra_ProbeVolumeSH", 0xC0000019u, "tevra_ProbeVolumeSH"},
    };
    for (const Case& c : cases)
    {
        const FastPropertyName property = FastPropertyName::FromName(c.name);
        EXPECT_EQ(property.index, Id(c.id)) << c.name;
        EXPECT_TRUE(property.IsBuiltin()) << c.name;
        EXPECT_STREQ(property.GetName(), c.canonical) << c.name;
    }
    EXPECT_EQ(GetBuiltinVectorArraySize(0), 8u);
    EXPECT_EQ(GetBuiltinVectorArraySize(1), 1u);
    EXPECT_EQ(GetBuiltinVectorArraySize(90), 6u);
    EXPECT_EQ(GetBuiltinMatrixArraySize(6), 4u);
    EXPECT_EQ(GetBuiltinMatrixArraySize(21), 0u) << "past the table";
}

TEST(FastPropertyNameTest, IdsThatNameNothingReadAsNoninit)
{
    // The placeholder text is not interned like other names but maps to -1, as null does. An unset
    // name that was stored as this text therefore comes back unset.
    EXPECT_EQ(IdOf("<noninit>"), -1);
    EXPECT_EQ(IdOf(nullptr), -1);
    EXPECT_STREQ(NameOf(-1), "<noninit>");
    EXPECT_STREQ(NameOf(Id(0x40000079u)), "<noninit>") << "vector index 121";
    EXPECT_STREQ(NameOf(Id(0x80000015u)), "<noninit>") << "matrix index 21";
    EXPECT_STREQ(NameOf(Id(0xC000001Au)), "<noninit>") << "texture index 26";
    // Both table bits are clear, which makes this the highest id of the interned range.
    EXPECT_STREQ(NameOf(0x3FFFFFFF), "<noninit>") << "an interned id not handed out";
    FastPropertyName untouched;
    EXPECT_EQ(untouched.index, -1);
    // -1 has the top two bits set, just as texture ids do, so IsBuiltin has to tell the unset
    // value apart from them.
    EXPECT_FALSE(untouched.IsBuiltin());
}

TEST(FastPropertyNameTest, InternedNamesTakeTheNextIdOnceEach)
{
    // 0 is a real id, so it cannot be used to mean "no name".
    EXPECT_EQ(IdOf(""), 0) << "the empty name is always 0";
    EXPECT_STREQ(NameOf(0), "");
    // The names carry the test's own prefix so that they are new here. The ids follow each other
    // only while nothing else interns between these calls.
    const int32_t first = IdOf("FastPropertyNameTest_First");
    const int32_t second = IdOf("FastPropertyNameTest_Second");
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(IdOf("FastPropertyNameTest_First"), first) << "interned once";
    EXPECT_EQ(IdOf("FastPropertyNameTest_Third"), second + 1) << "a repeated name takes no id";
    EXPECT_STREQ(NameOf(first), "FastPropertyNameTest_First");

    // The registry keeps its own copy of the text.
    std::string text = "FastPropertyNameTest_Copied";
    const int32_t copied = IdOf(text.c_str());
    // Changes the caller's buffer after interning; a registry that had kept the pointer would now
    // give a name that starts with X.
    text[0] = 'X';
    EXPECT_STREQ(NameOf(copied), "FastPropertyNameTest_Copied");
}

TEST(FastPropertyNameTest, ThreadsInterningTheSameNamesAgreeOnTheirIds)
{
    const int kThreads = 4;
    const int kNames = 200;
    // Marks where the id counter stands. The 200 shared names take the next 200 ids, so the name
    // interned after the threads must get before + 201.
    const int32_t before = IdOf("FastPropertyNameTest_Before");
    // Each thread fills a row of its own, sized before the threads start, so the results need no
    // lock and the registry is the only thing they contend for.
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it while the thread runs; ids
        // can be captured by reference because the threads are joined before it goes out of scope.
        threads.emplace_back(
            [t, &ids]()
            {
                for (int i = 0; i < kNames; ++i)
                    ids[t][i] = IdOf(("FastPropertyNameTest_Shared" + std::to_string(i)).c_str());
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each name is interned once by every thread; a row that differs from the first one shows a
    // name that was given two ids.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]);
    // Exactly one new id per name: the next name follows them all.
    EXPECT_EQ(IdOf("FastPropertyNameTest_After"), before + kNames + 1);
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(NameOf(ids[0][i]), "FastPropertyNameTest_Shared" + std::to_string(i));
}

// The hash keeps the low 28 bits of the CRC, which drops the first hex digit: 0xCBF43926 becomes
// 0x0BF43926.
TEST(FastPropertyNameTest, NameHashIsTheMasked28BitCrc)
{
    // CRC-32 of "123456789" is 0xCBF43926.
    EXPECT_EQ(PropertyNameHash("123456789"), 0x0BF43926u);
    EXPECT_EQ(PropertyNameHash(""), 0u);
    const int32_t id = IdOf("FastPropertyNameTest_Hashed");
    EXPECT_EQ(FindPropertyByNameHash(PropertyNameHash("FastPropertyNameTest_Hashed")), id);
    EXPECT_EQ(FindPropertyByNameHash(PropertyNameHash("_MainTex")), IdOf("_MainTex"));
    // Hashing a name does not intern it, so this one stays unknown to the registry and gives -1.
    EXPECT_EQ(FindPropertyByNameHash(PropertyNameHash("FastPropertyNameTest_NeverInterned")), -1);
}

// Runs in a child process: it tears the registry down, which would invalidate every id the test
// process holds.
TEST(FastPropertyNameDeathTest, NamesDroppedFromAFullDeferredListAreReportedByNameAtStartUp)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reports through its exit code, 0 when both checks hold. Of the 1100 names, 0 to
    // 1023 fill the deferred list and 76 are dropped: 1024 to 1087 are reported by name, and the
    // other 1100 - 1088 = 12 only as a number. All texts are stored before the first Init, so
    // growth of the vector cannot move a text already passed on, and names has its full size from
    // the start because start-up sets the ids of the queued objects in place.
    EXPECT_EXIT(
        {
            CleanupFastPropertyNames();
            const int kNames = 1100;
            static std::vector<std::string> texts;
            static std::vector<FastPropertyName> names(kNames);
            for (int i = 0; i < kNames; ++i)
                texts.push_back("_Deferred" + std::to_string(i));
            for (int i = 0; i < kNames; ++i)
                names[size_t(i)].Init(texts[size_t(i)].c_str());
            LogCapture capture;
            InitializeFastPropertyNames();
            const bool reported = capture.Contains("Shader property name '_Deferred1024' was interned before "
                                                   "start-up when the list of deferred names was full") &&
                                  capture.Contains("'_Deferred1087'") && capture.Contains("12 more shader property");
            const bool queuedOnesKept = names[1023].index != FastPropertyName::kNotInitialized &&
                                        names[1024].index == FastPropertyName::kNotInitialized;
            std::exit(reported && queuedOnesKept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
