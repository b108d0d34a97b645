// Values stored with another basic type are converted on reading. From the second element of an
// array of structs on, a standard conversion is done in place by the element's read plan; these
// tests hold it to what the conversion routine makes of the same stored bytes on a first read,
// for every pair of basic types in both byte orders, and check the cases it must leave to the
// routine: a routine that refuses the value, a plan met again with the field no longer
// converted, and data that ends inside a run of converted values.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using serialize_test::Blocks;
using serialize_test::Generate;
using serialize_test::Many;
using serialize_test::ReadThroughBlocks;
using serialize_test::Write;

// Padded to 4 bytes, so that every element starts where the first did and follows its plan.
template <class T>
struct One
{
    T v{};
    static const char* GetTypeString() { return "One"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(v, "v");
        transfer.Align();
    }
};

// The unsigned type of T's width, which holds any bit pattern of a stored T (a stored bool is
// whatever byte the stream holds).
template <class T>
using RawOf = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Bit patterns cut to each width: integer edges, floats and doubles at and past the edges of
// float (infinities, NaN, a value an int loses when it becomes a float, a denormal).
const uint64_t kPatterns[] = {
    0,
    1,
    2,
    0x7F,
    0x80,
    0xFF,
    0x7FFF,
    0x8000,
    0xFFFF,
    0x01000001, // 16777217: not a float
    0x7FFFFFFF,
    0x80000000,
    0xFFFFFFFF,
    0x3F000000, // 0.5f
    0xC0300000, // -2.75f
    0x7F800000, // +inf as float
    0x7FC00000, // NaN as float
    0x7149F2CA, // 1e30f
    0x123456789ABCDEF0,
    0x8000000000000000,
    0xFFFFFFFFFFFFFFFF,
    0x3FE0000000000000, // 0.5
    0x7E37E43C8800759C, // 1e300
    0xFE37E43C8800759C, // -1e300
    0x47EFFFFFE0000000, // the largest float, as a double
    0x47EFFFFFF0000000, // just past it
    0x7FF8000000000000, // NaN as double
    0x36A0000000000000, // a float denormal, as a double
};

// The stream and tree of a Many<One<Stored>> holding the patterns, in the byte order options
// name.
template <class Stored>
void StoreValues(const std::vector<uint64_t>& patterns, uint32_t options, TypeTree& tree, std::vector<uint8_t>& bytes)
{
    Many<One<Stored>> shape;
    shape.m_Items.resize(1);
    Generate(shape, tree);
    Many<One<RawOf<Stored>>> raw;
    for (uint64_t pattern : patterns)
        raw.m_Items.push_back(One<RawOf<Stored>>{static_cast<RawOf<Stored>>(pattern)});
    bytes = Write(raw);
    if ((options & kTransferSwapEndian) != 0)
    {
        ASSERT_TRUE(serialize_test::SwapStream(tree, bytes));
    }
}

// A target value no conversion makes (a bool target starts false: other bytes are no bool).
template <class T>
One<T> Untouched()
{
    One<T> one;
    if constexpr (!std::is_same_v<T, bool>)
        memset(&one.v, 0xA5, sizeof(T));
    return one;
}

template <class T>
bool IsUntouched(const One<T>& one)
{
    const One<T> untouched = Untouched<T>();
    return memcmp(&one.v, &untouched.v, sizeof(T)) == 0;
}

// Reads the stream into count untouched targets; false when the reader failed.
template <class Target>
bool ReadValues(const TypeTree& tree, const std::vector<uint8_t>& bytes, uint32_t options, size_t count,
                std::vector<One<Target>>& read)
{
    Many<One<Target>> target;
    target.m_Items.assign(count, Untouched<Target>());
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
    reader.Transfer(target, "Base");
    read = target.m_Items;
    return !reader.HasError();
}

template <class Stored, class Target>
void ExpectPlannedConversionAsUnplanned()
{
    const char* storedName = SerializeTypeName<Stored>();
    const char* targetName = SerializeTypeName<Target>();
    SCOPED_TRACE(std::string(storedName) + " read as " + targetName);
    const bool converted = std::is_same_v<Stored, Target> || FindTypeConversion(storedName, targetName) != nullptr;
    const std::vector<uint64_t> patterns(std::begin(kPatterns), std::end(kPatterns));
    for (const uint32_t options : {uint32_t(kTransferNoOptions), uint32_t(kTransferSwapEndian)})
    {
        SCOPED_TRACE(options == kTransferSwapEndian ? "other byte order" : "host byte order");
        // The first element records the plan, the others follow it: every pattern after a
        // first one.
        std::vector<uint64_t> run{patterns.back()};
        run.insert(run.end(), patterns.begin(), patterns.end());
        TypeTree tree;
        std::vector<uint8_t> bytes;
        StoreValues<Stored>(run, options, tree, bytes);
        std::vector<One<Target>> planned;
        LogCapture capture;
        ASSERT_TRUE(ReadValues<Target>(tree, bytes, options, run.size(), planned));
        EXPECT_EQ(!converted, capture.Contains("cannot be read as")) << capture.Text();
        for (size_t i = 0; i < patterns.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "pattern " << std::hex << patterns[i]);
            // Each pattern alone: a first read, through the routine.
            TypeTree singleTree;
            std::vector<uint8_t> single;
            StoreValues<Stored>({patterns[i]}, options, singleTree, single);
            std::vector<One<Target>> unplanned;
            ASSERT_TRUE(ReadValues<Target>(singleTree, single, options, 1, unplanned));
            EXPECT_EQ(0, memcmp(&unplanned[0].v, &planned[i + 1].v, sizeof(Target)));
            if constexpr (!std::is_same_v<Target, bool>)
            {
                EXPECT_EQ(!converted, IsUntouched(planned[i + 1]));
            }
        }
    }
}

using BasicTypes =
    std::tuple<uint64_t, int64_t, int32_t, uint32_t, uint16_t, int16_t, uint8_t, int8_t, bool, float, double>;

template <class Stored>
void ExpectEveryTargetOf()
{
    std::apply([](auto... targets) { (ExpectPlannedConversionAsUnplanned<Stored, decltype(targets)>(), ...); },
               BasicTypes{});
}
} // namespace

TEST(SafeBinaryReadConversionPlanTests, APlannedConversionReadsWhatTheRoutineReadsForEveryPairOfBasicTypes)
{
    std::apply([](auto... stored) { (ExpectEveryTargetOf<decltype(stored)>(), ...); }, BasicTypes{});
}

namespace
{

// Puts a routine in place of a pair's for one test; the pair's routine comes back after.
struct ReplacedConversion
{
    const char* storedType;
    const char* expectedType;
    SafeBinaryRead::ConversionFunction previous;
    ReplacedConversion(const char* stored, const char* expected, SafeBinaryRead::ConversionFunction routine)
        : storedType(stored), expectedType(expected), previous(FindTypeConversion(stored, expected))
    {
        RegisterTypeConversion(storedType, expectedType, routine);
    }
    ~ReplacedConversion() { RegisterTypeConversion(storedType, expectedType, previous); }
};

// Converts only even values.
bool ConvertEvenShorts(void* data, SafeBinaryRead& reader)
{
    int16_t value = 0;
    if (!reader.ReadStoredValue(&value, sizeof(value)) || value % 2 != 0)
        return false;
    const float result = value;
    memcpy(data, &result, sizeof(result));
    return true;
}
} // namespace

TEST(SafeBinaryReadConversionPlanTests, AValueTheRoutineRefusesKeepsItsValueOnEveryElement)
{
    struct Case
    {
        const char* name;
        SafeBinaryRead::ConversionFunction routine;
        bool evenConverted;
    };
    const Case cases[] = {
        {"a routine that refuses odd values", &ConvertEvenShorts, true},
        // A standard routine reads its own width: a 2-byte stored value is not one it reads.
        {"a standard routine of another width", FindTypeConversion("int", "float"), false},
    };
    ASSERT_NE(nullptr, cases[1].routine);
    const std::vector<uint64_t> values = {2, 3, 4, 5, 6, 0xFFFF, 8};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReplacedConversion replaced("SInt16", "float", c.routine);
        for (const uint32_t options : {uint32_t(kTransferNoOptions), uint32_t(kTransferSwapEndian)})
        {
            SCOPED_TRACE(options);
            TypeTree tree;
            std::vector<uint8_t> bytes;
            StoreValues<int16_t>(values, options, tree, bytes);
            std::vector<One<float>> inMemory;
            LogCapture capture;
            EXPECT_TRUE(ReadValues<float>(tree, bytes, options, values.size(), inMemory));
            // One warning per object.
            EXPECT_TRUE(capture.Contains("Stored field 'v' of type SInt16 cannot be read as float")) << capture.Text();
            // The same through a reader of blocks.
            Blocks blocks(bytes, 8, bytes.size());
            SafeBinaryRead reader;
            Many<One<float>> throughBlocks;
            throughBlocks.m_Items.assign(values.size(), Untouched<float>());
            EXPECT_TRUE(ReadThroughBlocks(reader, tree, blocks, 0, bytes.size(), options, throughBlocks));
            for (size_t i = 0; i < values.size(); ++i)
            {
                SCOPED_TRACE(i);
                const int16_t stored = static_cast<int16_t>(values[i]);
                if (c.evenConverted && stored % 2 == 0)
                {
                    EXPECT_EQ(static_cast<float>(stored), inMemory[i].v);
                }
                else
                {
                    EXPECT_TRUE(IsUntouched(inMemory[i]));
                }
                EXPECT_EQ(0, memcmp(&inMemory[i].v, &throughBlocks.m_Items[i].v, sizeof(float)));
            }
        }
    }
}

namespace
{
// A stored layout with the health an int, and one with it a float as today.
struct IntHealth
{
    int32_t id = 0;
    int32_t health = 0;
    static const char* GetTypeString() { return "Unit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(health, "health");
    }
};

struct FloatHealth
{
    int32_t id = 0;
    float health = 0;
    static const char* GetTypeString() { return "Unit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(health, "health");
    }
};

// Two runs of units: the stored one with either layout.
template <class First, class Second>
struct Armies
{
    std::vector<First> first;
    std::vector<Second> second;
    static const char* GetTypeString() { return "Armies"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

template <class Unit>
std::vector<Unit> MakeUnits(int32_t base, size_t count)
{
    std::vector<Unit> units;
    for (size_t i = 0; i < count; ++i)
    {
        Unit unit;
        unit.id = base + static_cast<int32_t>(i);
        // 2^24 + 1 + 2i: odd values past 2^24 show an int read as the float's bytes, or a float
        // read as an int's.
        unit.health = static_cast<decltype(unit.health)>(16777217 + 2 * static_cast<int32_t>(i));
        units.push_back(unit);
    }
    return units;
}

// Either way stored, the health reads as the float its int makes.
void ExpectUnits(const std::vector<FloatHealth>& read, int32_t base, size_t count)
{
    ASSERT_EQ(count, read.size());
    for (size_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(base + static_cast<int32_t>(i), read[i].id);
        EXPECT_EQ(static_cast<float>(16777217 + 2 * static_cast<int32_t>(i)), read[i].health);
    }
}
} // namespace

TEST(SafeBinaryReadConversionPlanTests, AFieldConvertedUnderOneStoredNodeIsReadPlainUnderAnother)
{
    const size_t count = 5;
    {
        SCOPED_TRACE("one object, the converted run first");
        Armies<IntHealth, FloatHealth> stored;
        stored.first = MakeUnits<IntHealth>(100, count);
        stored.second = MakeUnits<FloatHealth>(200, count);
        TypeTree tree;
        Generate(stored, tree);
        const std::vector<uint8_t> bytes = Write(stored);
        Armies<FloatHealth, FloatHealth> target;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(target, "Base");
        EXPECT_FALSE(reader.HasError());
        ExpectUnits(target.first, 100, count);
        ExpectUnits(target.second, 200, count);
    }
    {
        SCOPED_TRACE("one reader going on to objects stored the other way");
        Many<IntHealth> asInt;
        asInt.m_Items = MakeUnits<IntHealth>(300, count);
        Many<FloatHealth> asFloat;
        asFloat.m_Items = MakeUnits<FloatHealth>(400, count);
        TypeTree intTree;
        TypeTree floatTree;
        Generate(asInt, intTree);
        Generate(asFloat, floatTree);
        std::vector<uint8_t> stream = Write(asInt);
        const uint64_t intSize = stream.size();
        const std::vector<uint8_t> floatBytes = Write(asFloat);
        stream.insert(stream.end(), floatBytes.begin(), floatBytes.end());
        Blocks blocks(stream, 16, stream.size());
        SafeBinaryRead reader;
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            Many<FloatHealth> fromInt;
            EXPECT_TRUE(ReadThroughBlocks(reader, intTree, blocks, 0, intSize, kTransferNoOptions, fromInt));
            ExpectUnits(fromInt.m_Items, 300, count);
            Many<FloatHealth> fromFloat;
            EXPECT_TRUE(ReadThroughBlocks(reader, floatTree, blocks, intSize, floatBytes.size(), kTransferNoOptions,
                                          fromFloat));
            ExpectUnits(fromFloat.m_Items, 400, count);
        }
    }
}

namespace
{
// Every value converted: widths 2, 1, 8 and 4 stored (the double unaligned), 4 bytes each read.
struct StoredConverted
{
    int16_t a = 0;
    uint8_t b = 0;
    double c = 0;
    int32_t d = 0;
    static const char* GetTypeString() { return "Converted"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Align();
    }
};

struct Converted
{
    int32_t a = -1;
    uint32_t b = 7;
    float c = -1;
    float d = -1;
    static const char* GetTypeString() { return "Converted"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
    }
};
} // namespace

TEST(SafeBinaryReadConversionPlanTests, AStreamCutInsideARunOfConvertedValuesIsRefusedWhole)
{
    Many<StoredConverted> stored;
    for (int32_t i = 0; i < 6; ++i)
        stored.m_Items.push_back(StoredConverted{static_cast<int16_t>(-i), static_cast<uint8_t>(200 + i), 0.25 * i, i});
    TypeTree tree;
    Generate(stored, tree);
    for (const uint32_t options : {uint32_t(kTransferNoOptions), uint32_t(kTransferSwapEndian)})
    {
        SCOPED_TRACE(options);
        std::vector<uint8_t> bytes = Write(stored);
        if (options == kTransferSwapEndian)
        {
            ASSERT_TRUE(serialize_test::SwapStream(tree, bytes));
        }
        {
            // Whole, it reads.
            Many<Converted> target;
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
            reader.Transfer(target, "Base");
            EXPECT_FALSE(reader.HasError());
            ASSERT_EQ(6u, target.m_Items.size());
            for (int32_t i = 0; i < 6; ++i)
            {
                const Converted& read = target.m_Items[static_cast<size_t>(i)];
                EXPECT_EQ(-i, read.a);
                EXPECT_EQ(200u + static_cast<uint32_t>(i), read.b);
                EXPECT_EQ(0.25f * static_cast<float>(i), read.c);
                EXPECT_EQ(static_cast<float>(i), read.d);
            }
        }
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            SCOPED_TRACE(cut);
            Many<Converted> target;
            target.m_Items.resize(3);
            LogCapture capture;
            SafeBinaryRead reader(tree, bytes.data(), cut, options);
            reader.Transfer(target, "Base");
            EXPECT_TRUE(reader.HasError());
            EXPECT_TRUE(capture.Contains("does not match its type tree"));
            ASSERT_EQ(3u, target.m_Items.size());
            for (const Converted& read : target.m_Items)
            {
                EXPECT_EQ(-1, read.a);
                EXPECT_EQ(7u, read.b);
                EXPECT_EQ(-1.0f, read.c);
                EXPECT_EQ(-1.0f, read.d);
            }
        }
    }
}
