/*
 * Checks how SafeBinaryRead fits stored bytes to today's classes with the help of a type tree, and
 * that it refuses streams which do not fit their tree. For the layout cases, Old turns one generic
 * lambda into both a writer and a tree describer, Store runs the two, and ReadInto reads the
 * result into a Mech whose defaults show which fields were left alone. Other tests build their
 * bytes by hand or damage a good stream, and some put the same input through the plain BinaryRead
 * as well. Renamed fields and conversions are registered through free functions, outside any
 * reader, so a registration holds for later reads until it is replaced or cleared.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Testing/LogCapture.h"

using namespace serialize_test;

namespace
{
// Today's layout of the class "Mech".
struct Mech
{
    // The defaults of m_Count, m_Speed and m_Added are markers: the cases below expect -1, -1 and
    // 77 where nothing was read into the field. Changing one means changing those expectations,
    // and a case must not store the default as its value, or it could not tell a read from a skip.
    int32_t m_Count = -1;
    float m_Speed = -1;
    core::string m_Name{"unset"};
    int32_t m_Added = 77;
    bool m_Active = false;
    Vector3f m_Position = Vector3f(0, 0, 0);
    dynamic_array<uint16_t> m_Ids{kMemTempAlloc};

    static const char* GetTypeString() { return "Mech"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Added, "m_Added");
        transfer.Transfer(m_Active, "m_Active");
        // m_Active is a single byte, so the padding here brings m_Position back to a 4-byte
        // boundary. A case that stores m_Active last has to call Align too if it wants the same
        // layout.
        transfer.Align();
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Ids, "m_Ids");
    }
};

// An older layout: fields named, typed and ordered as the lambdas say.
struct OldMech
{
    // A generic lambda cannot be held in one std::function, so its two instantiations are kept
    // side by side. Both must come from the same lambda, or the tree would describe other bytes
    // than those written.
    std::function<void(BinaryWrite&)> write;
    std::function<void(TypeTreeGenerate&)> describe;

    // The same name as today's class, so that the stored root matches the target and a rename
    // registered for "Mech" applies to it.
    static const char* GetTypeString() { return "Mech"; }
    void Transfer(BinaryWrite& transfer) { write(transfer); }
    void Transfer(TypeTreeGenerate& transfer) { describe(transfer); }
};

// Instantiates the lambda once for BinaryWrite and once for TypeTreeGenerate. Each closure
// captures its own copy of it, so the returned object does not depend on the argument's lifetime.
template <class Fields>
OldMech Old(Fields fields)
{
    OldMech old;
    old.write = [fields](BinaryWrite& transfer) { fields(transfer); };
    old.describe = [fields](TypeTreeGenerate& transfer) { fields(transfer); };
    return old;
}

// The tree and the bytes belong together: reading and SwapStream both interpret the bytes by this
// tree.
struct Stored
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// Runs the layout twice, first for the bytes and then for the tree. The bytes are copied out
// because the writer ends with this function. The parameter is not const because OldMech's
// Transfer is not.
Stored Store(OldMech& old)
{
    Stored stored;
    BinaryWrite writer;
    writer.Transfer(old, "Base");
    stored.bytes.assign(writer.GetData(), writer.GetData() + writer.GetSize());
    TypeTreeGenerate generate(stored.tree);
    generate.Transfer(old, "Base");
    return stored;
}

// Starts from a Mech with its defaults, so any field the reader leaves alone can be recognised in
// the result. The error flag is written only when the caller passes a pointer for it.
Mech ReadInto(const Stored& stored, uint32_t options, bool* error = nullptr)
{
    Mech mech;
    SafeBinaryRead reader(stored.tree, stored.bytes.data(), stored.bytes.size(), options);
    reader.Transfer(mech, "Base");
    if (error != nullptr)
        *error = reader.HasError();
    return mech;
}

// Taking the value by copy gives Transfer a named variable to work on, so the lambdas can pass
// literals and temporaries. The overload for TypeTreeGenerate does the same, which lets one lambda
// body serve both.
template <class T>
void Field(BinaryWrite& t, T value, const char* name)
{
    t.Transfer(value, name);
}
template <class T>
void Field(TypeTreeGenerate& t, T value, const char* name)
{
    t.Transfer(value, name);
}
} // namespace

TEST(SafeBinaryReadLayoutTests, OlderLayoutsReadIntoTodaysClass)
{
    RegisterRenamedField("Mech", "m_OldCount", "m_Count");
    struct Case
    {
        const char* what;
        OldMech old;
        uint32_t options;
        std::function<void(const Mech&)> check;
        // Text the log must contain. Null leaves the log unchecked; it does not demand an empty
        // one.
        const char* logged;
    };
    const Case cases[] = {
        {"same layout",
         Old(
             [](auto& t)
             {
                 // Only the first four fields are stored, with today's names, types and order; the
                 // check covers just these.
                 Field(t, int32_t(5), "m_Count");
                 Field(t, 2.5f, "m_Speed");
                 Field(t, core::string("atlas"), "m_Name");
                 Field(t, int32_t(9), "m_Added");
             }),
         0,
         [](const Mech& m)
         {
             EXPECT_EQ(5, m.m_Count);
             EXPECT_EQ(2.5f, m.m_Speed);
             EXPECT_EQ("atlas", std::string(m.m_Name.c_str()));
             EXPECT_EQ(9, m.m_Added);
         },
         nullptr},
        {"renamed field",
         Old(
             [](auto& t)
             {
                 // Finds its way into m_Count only through the rename registered at the top of the
                 // test.
                 Field(t, int32_t(6), "m_OldCount");
                 Field(t, 1.5f, "m_Speed");
             }),
         0, [](const Mech& m) { EXPECT_EQ(6, m.m_Count); }, nullptr},
        {"int stored where a float is now",
         Old(
             [](auto& t)
             {
                 Field(t, int32_t(3), "m_Count");
                 // -7 is exact as a float, so the check can compare for equality. The bytes of the
                 // int taken as a float would not give -7.
                 Field(t, int32_t(-7), "m_Speed");
             }),
         0, [](const Mech& m) { EXPECT_EQ(-7.0f, m.m_Speed); }, nullptr},
        {"field removed since",
         Old(
             [](auto& t)
             {
                 Field(t, int32_t(4), "m_Count");
                 // The two strings differ in length, so the removed array cannot be skipped as
                 // count times one fixed element size.
                 std::vector<core::string> gone = {core::string("a"), core::string("bcd")};
                 Field(t, gone, "m_Removed");
                 // One byte and its padding stand before m_Speed. Skipping the removed field
                 // without the padding would read m_Speed from the wrong place.
                 Field(t, int8_t(1), "m_Byte");
                 t.Align();
                 Field(t, 8.0f, "m_Speed");
             }),
         0,
         [](const Mech& m)
         {
             EXPECT_EQ(4, m.m_Count);
             EXPECT_EQ(8.0f, m.m_Speed);
         },
         nullptr},
        {"field added since",
         Old(
             [](auto& t)
             {
                 Field(t, int32_t(2), "m_Count");
                 Field(t, core::string("x"), "m_Name");
             }),
         0,
         [](const Mech& m)
         {
             // m_Speed and m_Added have no stored field and keep their defaults, while m_Name,
             // which comes between them in today's order, is still found.
             EXPECT_EQ(77, m.m_Added);
             EXPECT_EQ(-1.0f, m.m_Speed);
             EXPECT_EQ("x", std::string(m.m_Name.c_str()));
         },
         nullptr},
        {"fields in another order",
         Old(
             [](auto& t)
             {
                 // Today's class asks for m_Count first, yet it is stored last, behind a string of
                 // variable length. The values come out right only if fields are found by name and
                 // not by position.
                 Field(t, Vector3f(1, 2, 3), "m_Position");
                 Field(t, core::string("late"), "m_Name");
                 Field(t, int32_t(12), "m_Count");
             }),
         0,
         [](const Mech& m)
         {
             EXPECT_EQ(12, m.m_Count);
             EXPECT_EQ(3.0f, m.m_Position.z);
             EXPECT_EQ("late", std::string(m.m_Name.c_str()));
         },
         nullptr},
        {"narrower and wider integers",
         Old(
             [](auto& t)
             {
                 // The sign must survive the widening: -300 read as an unsigned 16-bit value would
                 // give 65236.
                 Field(t, int16_t(-300), "m_Count");
                 // Narrowing keeps the low 32 bits: 0x100000005 becomes 5.
                 Field(t, uint64_t(0x100000005ull), "m_Added");
                 dynamic_array<int32_t> ids(kMemTempAlloc);
                 // Array elements are converted one by one, each cut to its low 16 bits: 70000 -
                 // 65536 = 4464, and -1 becomes 0xFFFF.
                 ids.push_back(70000);
                 ids.push_back(-1);
                 Field(t, ids, "m_Ids");
             }),
         0,
         [](const Mech& m)
         {
             EXPECT_EQ(-300, m.m_Count);
             EXPECT_EQ(5, m.m_Added);
             ASSERT_EQ(2u, m.m_Ids.size());
             EXPECT_EQ(uint16_t(70000 & 0xFFFF), m.m_Ids[0]);
             EXPECT_EQ(uint16_t(0xFFFF), m.m_Ids[1]);
         },
         nullptr},
        // A float is never squeezed into an integer field: the field keeps its value.
        {"float stored where an int is now",
         Old(
             [](auto& t)
             {
                 Field(t, 1e30f, "m_Count");
                 Field(t, -1e30f, "m_Added");
             }),
         0,
         [](const Mech& m)
         {
             // A refused conversion is logged but is no reader error: the loop below still expects
             // the error flag to be false for this case.
             EXPECT_EQ(-1, m.m_Count);
             EXPECT_EQ(77, m.m_Added);
         },
         "cannot be read as int"},
        {"stored bool of value 2",
         Old(
             [](auto& t)
             {
                 // A C++ bool cannot properly hold 2, so Field is of no use here. The writer puts
                 // out the raw byte and the describer builds a matching one-byte "bool" node by
                 // hand; the two branches must go on covering the same single byte.
                 if constexpr (std::is_same_v<std::decay_t<decltype(t)>, BinaryWrite>)
                 {
                     const uint8_t raw = 2;
                     t.Write(&raw, 1);
                 }
                 else
                 {
                     t.BeginTransfer("m_Active", "bool", kMetaNone);
                     t.SetCurrentByteSize(1);
                     t.EndTransfer();
                 }
                 t.Align();
             }),
         0, [](const Mech& m) { EXPECT_TRUE(m.m_Active); }, nullptr},
        {"UInt8 stored where a bool is now",
         Old(
             [](auto& t)
             {
                 // 0x80 has its lowest bit clear, so the check fails if the conversion keeps only
                 // that bit instead of testing for non-zero.
                 Field(t, uint8_t(0x80), "m_Active");
                 t.Align();
             }),
         0, [](const Mech& m) { EXPECT_TRUE(m.m_Active); }, nullptr},
    };
    for (const Case& c : cases)
    {
        // The cases are const, while Store needs a layout it can call the non-const Transfer on.
        OldMech old = c.old;
        Stored stored = Store(old);
        for (const bool bigEndian : {false, true})
        {
            // SwapStream changes the bytes in place, so each byte order works on its own copy of
            // what was stored.
            Stored input = stored;
            if (bigEndian)
            {
                ASSERT_TRUE(SwapStream(input.tree, input.bytes)) << c.what;
            }
            LogCapture capture;
            // Starts as true, so the expectation below holds only if ReadInto has really reported
            // success.
            bool error = true;
            const Mech mech = ReadInto(input, c.options | (bigEndian ? uint32_t(kTransferSwapEndian) : 0u), &error);
            EXPECT_FALSE(error) << c.what;
            c.check(mech);
            if (c.logged != nullptr)
            {
                EXPECT_TRUE(capture.Contains(c.logged)) << c.what << ": " << capture.Text();
            }
            // An ASSERT inside a check returns from that lambda only, and the checks do not name
            // their case. Stopping here ends the test at the first failing case and says which one
            // and in which byte order.
            if (HasFailure())
                FAIL() << c.what << (bigEndian ? " (big-endian)" : "");
        }
    }
    ClearRenamedFields();
}

TEST(SafeBinaryReadLayoutTests, ARegisteredConversionReplacesTheStandardOne)
{
    // The registry is process-wide: the standard conversion goes back in place whatever happens,
    // so that tests run after this one in the same process read with it.
    struct Restore
    {
        // Looked up when the object is constructed, so it has to be declared before the first
        // RegisterTypeConversion below; otherwise it would save the replacement.
        SafeBinaryRead::ConversionFunction standard = FindTypeConversion("int", "float");
        ~Restore() { RegisterTypeConversion("int", "float", standard); }
    } restore;
    Stored stored;
    {
        OldMech old = Old([](auto& t) { Field(t, int32_t(5), "m_Speed"); });
        stored = Store(old);
    }
    EXPECT_EQ(5.0f, ReadInto(stored, 0).m_Speed);
    RegisterTypeConversion("int", "float",
                           [](void* data, SafeBinaryRead&)
                           {
                               // Ignores the stored 5 and writes a constant, so a result of 42 can
                               // only come from this routine.
                               const float fixed = 42;
                               memcpy(data, &fixed, 4);
                               return true;
                           });
    EXPECT_EQ(42.0f, ReadInto(stored, 0).m_Speed);
    // Puts the routine for a double target, if there is one, in the place of the one for float. A
    // double is wider than m_Speed, so writing it there would run into the next member; the field
    // is expected to keep its -1 instead.
    RegisterTypeConversion("int", "float", FindTypeConversion("int", "double"));
    EXPECT_EQ(-1.0f, ReadInto(stored, 0).m_Speed);
}

namespace
{
// Transfers no field, so an element takes no bytes in the stream and an array of them is nothing
// but its count. The size of the data therefore sets no natural limit on that count.
struct Nothing
{
    static const char* GetTypeString() { return "Nothing"; }
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

struct Nested
{
    std::vector<std::vector<Nothing>> m_Lists;
    static const char* GetTypeString() { return "Nested"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lists, "m_Lists");
    }
};
} // namespace

// Cases found by fuzzing the checked reader.
TEST(SafeBinaryReadLayoutTests, FuzzFindingsStayFixed)
{
    // Arrays of arrays of elements that store nothing: the counts are bounded by the bytes of the
    // stream as a whole, not per array (a 446-byte input used to take seconds and 571 MB).
    Nested shape;
    shape.m_Lists.resize(1);
    shape.m_Lists[0].resize(1);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(shape, "Base");
    struct Case
    {
        int32_t outer;
        int32_t inner;
        size_t padding;
        bool refused;
    };
    // A stream is 4 bytes for the outer count, 4 for each inner count, and the padding. 2x3 is 6
    // elements in 12 bytes and passes; 3x100 is 300 elements in 416 bytes and passes thanks to its
    // padding. The last case has 65537 elements in 70008 bytes and is still refused, so enough
    // padding alone does not admit an array.
    const Case cases[] = {
        {2, 3, 0, false},     {110, 65536, 0, true},
        {110, 5, 0, true}, // 550 elements of nothing in a 444-byte stream: over the budget
        {3, 100, 400, false}, {1, 65537, 70000, true},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        auto put = [&](int32_t v)
        {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), p, p + 4);
        };
        // The inner counts follow the outer one directly, since the elements between them store
        // nothing. They are copied in host byte order, which is what a reader without the swap
        // option expects.
        put(c.outer);
        for (int32_t i = 0; i < c.outer; ++i)
            put(c.inner);
        // Appends zero bytes that no field claims. They raise the size of the stream without being
        // an error in themselves, as the 3x100 case shows.
        bytes.resize(bytes.size() + c.padding);
        LogCapture capture;
        Nested read;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(read, "Base");
        EXPECT_EQ(c.refused, reader.HasError()) << c.outer << "x" << c.inner;
        if (c.refused)
        {
            // The refusal must come before the target is resized, so not even the outer list may
            // have grown.
            EXPECT_TRUE(read.m_Lists.empty());
            EXPECT_TRUE(capture.Contains("array larger than the stream")) << capture.Text();
        }
        else
        {
            // Has to be an ASSERT: back() on an empty vector is undefined.
            ASSERT_EQ(static_cast<size_t>(c.outer), read.m_Lists.size());
            EXPECT_EQ(static_cast<size_t>(c.inner), read.m_Lists.back().size());
        }
    }
}

TEST(SafeBinaryReadLayoutTests, CorruptedStreamsFailCleanlyWithALogEntry)
{
    TestRecord source = MakeFilledRecord();
    const std::vector<uint8_t> good = WriteRecord(source);
    TypeTree tree;
    GenerateRecordTree(source, tree);
    // The sum is 20, which puts the element count of the next field at 20 + 4 + 4 = 28. Both
    // offsets follow TestRecord's stored order and the name MakeFilledRecord gives, so a change to
    // either must be carried over here, or the cases would damage other bytes.
    const size_t nameCount = 4 + 4 + 8 + 1 + 1 + 2; // m_Name's length, after the padded scalars
    const size_t numbersCount = nameCount + 4 + 4;  // "mech" takes exactly 4 bytes
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Each case overwrites one 32-bit count. The last uses the stream's whole length as the
    // element count: the elements start only at byte 32, so even at one byte each they would run
    // past the end.
    const Case cases[] = {
        {"negative string length", nameCount, -1},
        {"huge string length", nameCount, 0x7FFFFFFF},
        {"negative element count", numbersCount, -5},
        {"huge element count", numbersCount, 0x40000000},
        {"count just past the end", numbersCount, static_cast<int32_t>(good.size())},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + c.at, &c.value, 4);
        {
            // Each reader gets a block and a LogCapture of its own, so a message from one cannot
            // satisfy the check on the other.
            LogCapture capture;
            TestRecord copy;
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.Transfer(copy, "Base");
            EXPECT_TRUE(reader.HasError()) << c.what;
            EXPECT_TRUE(capture.Contains("does not match its type tree")) << c.what << capture.Text();
            EXPECT_EQ(0, copy.m_Int) << "nothing is read from a stream that does not fit its tree";
        }
        {
            LogCapture capture;
            TestRecord copy;
            // The plain reader has no tree to check the stream against. Only an error and some log
            // text are asked of it, not that the target stays untouched.
            BinaryRead reader(bytes.data(), bytes.size());
            reader.Transfer(copy, "Base");
            EXPECT_TRUE(reader.HasError()) << c.what;
            EXPECT_FALSE(capture.Text().empty()) << c.what;
        }
    }
    // Truncation at every byte.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        // Copied into a vector of exactly this length, so that reading past the cut leaves the
        // vector instead of landing on the remaining good bytes. At a cut of 0 the size is 0 and
        // data() may be null.
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // Shared by both readers, so the check on its text shows only that at least one of them
        // logged something.
        LogCapture capture;
        TestRecord checked;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(checked, "Base");
        EXPECT_TRUE(reader.HasError()) << cut;
        TestRecord plain;
        BinaryRead plainReader(bytes.data(), bytes.size());
        plainReader.Transfer(plain, "Base");
        EXPECT_TRUE(plainReader.HasError()) << cut;
        EXPECT_FALSE(capture.Text().empty()) << cut;
    }
}

TEST(SafeBinaryReadLayoutTests, FixedSizeArraysAreLocatedByArithmeticAndStringsOneByOne)
{
    TestRecord source = MakeFilledRecord();
    const std::vector<uint8_t> bytes = WriteRecord(source);
    TypeTree tree;
    GenerateRecordTree(source, tree);
    // Read only the nested array, element by element, in stored order then backwards.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    // Walks the tree by hand: the record, then the field, then its array. Each level that was
    // entered is closed again below, innermost first.
    ASSERT_EQ(SafeBinaryRead::kFieldMatches, reader.BeginTransfer("Base", "TestRecord", nullptr));
    ASSERT_EQ(SafeBinaryRead::kFieldMatches, reader.BeginTransfer("m_Inners", "vector", nullptr, true));
    int32_t size = 0;
    ASSERT_TRUE(reader.BeginArrayTransfer("Array", "Array", size));
    EXPECT_EQ(3, size);
    std::vector<Inner> inners(3);
    // Each Transfer of "data" takes the next element. The vector's fixed size matches the count
    // checked just before.
    for (Inner& inner : inners)
        reader.Transfer(inner, "data");
    reader.EndArrayTransfer();
    reader.EndTransfer();
    // A marker value: a failed BeginArrayTransfer must not write to the size. It opens no level
    // either, so no EndArrayTransfer follows it, and the EndTransfer after it closes the record.
    int32_t missing = 5;
    EXPECT_FALSE(reader.BeginArrayTransfer("m_Nothing", "vector", missing));
    EXPECT_EQ(5, missing);
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(source.m_Inners[i].m_Label, inners[i].m_Label);
        EXPECT_EQ(source.m_Inners[i].m_Small, inners[i].m_Small);
    }
}

namespace
{
struct Flags
{
    dynamic_array<bool> m_Bools{kMemTempAlloc};
    bool m_One = false;
    static const char* GetTypeString() { return "Flags"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bools, "m_Bools");
        transfer.Transfer(m_One, "m_One");
        transfer.Align();
    }
};

// Looks at the byte itself. Comparing the bool would not do, as the compiler may assume it is 0 or
// 1 and so hide any other value.
uint8_t StoredByte(const bool& value)
{
    uint8_t byte;
    memcpy(&byte, &value, 1);
    return byte;
}
} // namespace

// Stored bools are bytes that may hold any value: every reader gives true for all but 0, and
// never puts another value than 0 or 1 into a bool.
TEST(SafeBinaryReadLayoutTests, StoredBoolsAreNormalised)
{
    Flags shape;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(shape, "Base");
    // A little-endian count of 4, the four element bytes 0, 1, 2 and 255, then 7 for m_One and
    // three bytes of padding for the closing Align.
    const std::vector<uint8_t> bytes = {4, 0, 0, 0, 0, 1, 2, 255, 7, 0, 0, 0};
    for (const bool checked : {false, true})
    {
        Flags flags;
        bool error = false;
        if (checked)
        {
            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            reader.Transfer(flags, "Base");
            error = reader.HasError();
        }
        else
        {
            BinaryRead reader(bytes.data(), bytes.size());
            reader.Transfer(flags, "Base");
            error = reader.HasError();
        }
        EXPECT_FALSE(error) << checked;
        ASSERT_EQ(4u, flags.m_Bools.size()) << checked;
        const uint8_t expected[] = {0, 1, 1, 1};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], StoredByte(flags.m_Bools[i])) << checked << " " << i;
        EXPECT_EQ(1, StoredByte(flags.m_One)) << checked;
    }
}

namespace
{
// From an aligned start an element takes 8 bytes: m_A, three of padding, two for m_B, two more of
// padding. From any other start the padding comes out differently.
struct Padded
{
    uint8_t m_A = 0;
    int16_t m_B = 0;
    static const char* GetTypeString() { return "Padded"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_A, "m_A");
        transfer.Align();
        transfer.Transfer(m_B, "m_B");
        transfer.Align();
    }
};

// kAlignLead decides where the elements begin. With it, m_Lead is padded to 4, the count ends at 8
// and the elements start at 8, 16, 24, always 8 apart. Without it, the count ends at 5 and the
// elements start at 5, 12, 20: the first takes 7 bytes and the others 8, so one stride would miss
// the second.
template <bool kAlignLead>
struct PaddedList
{
    uint8_t m_Lead = 0;
    std::vector<Padded> m_List;
    // Stored behind the list, so it reads correctly only if the whole length of the list was
    // worked out correctly.
    int32_t m_Tail = 0;
    static const char* GetTypeString() { return "PaddedList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lead, "m_Lead");
        if (kAlignLead)
            transfer.Align();
        transfer.Transfer(m_List, "m_List");
        transfer.Transfer(m_Tail, "m_Tail");
    }
};

template <bool kAlignLead>
void CheckPaddedList()
{
    PaddedList<kAlignLead> source;
    source.m_Lead = 9;
    for (int i = 0; i < 5; ++i)
    {
        Padded padded;
        // Every element gets its own pair of values, from 1 and 0 up to 5 and -400, so an element
        // read from a neighbour's place shows.
        padded.m_A = static_cast<uint8_t>(i + 1);
        padded.m_B = static_cast<int16_t>(-100 * i);
        source.m_List.push_back(padded);
    }
    source.m_Tail = 0x12345678;
    BinaryWrite writer;
    writer.Transfer(source, "Base");
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(source, "Base");
    PaddedList<kAlignLead> copy;
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    reader.Transfer(copy, "Base");
    EXPECT_FALSE(reader.HasError()) << kAlignLead;
    ASSERT_EQ(5u, copy.m_List.size()) << kAlignLead;
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(source.m_List[i].m_A, copy.m_List[i].m_A) << kAlignLead << " " << i;
        EXPECT_EQ(source.m_List[i].m_B, copy.m_List[i].m_B) << kAlignLead << " " << i;
    }
    EXPECT_EQ(0x12345678, copy.m_Tail) << kAlignLead;
}
} // namespace

// Elements with padding inside are located by one stride when the array's data is aligned, and
// walked one by one when it is not; both give the stored values.
TEST(SafeBinaryReadLayoutTests, PaddedElementsAreLocatedAlignedOrNot)
{
    CheckPaddedList<true>();
    CheckPaddedList<false>();
}
