// Compounds read more than once (the elements of an array of structs) are read the second time
// on by a plan recorded from the first. These tests hold the plan to reading exactly what a
// search reads: when the transfer asks differently from one element to the next, when a field
// after a variable-sized one ends the plan, when the same stored struct starts at another
// alignment, when one reader goes on to objects of another stored layout, when several
// readers read one tree at once, and when the data ends inside a planned run.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
using serialize_test::Blocks;
using serialize_test::Generate;
using serialize_test::Many;
using serialize_test::ReadThroughBlocks;
using serialize_test::Write;

struct Pair
{
    float x = -1;
    float y = -1;
    static const char* GetTypeString() { return "Pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// The stored (older) layout of Rec: health stored as an int after the position, a and b both
// stored.
struct StoredRec
{
    int32_t kind = 0;
    Pair pos;
    int32_t health = 0;
    uint8_t flag = 0;
    int32_t a = 0;
    int32_t b = 0;
    static const char* GetTypeString() { return "Rec"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "kind");
        transfer.Transfer(pos, "pos");
        transfer.Transfer(health, "health");
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// Today's class: health is a float, asked for before the position; which of a and b it reads
// depends on the kind just read; "missing" was never stored.
struct Rec
{
    int32_t kind = 1;
    float health = -1;
    Pair pos;
    int32_t a = -1;
    int32_t b = -1;
    int32_t missing = -7;
    uint8_t flag = 0xEE;
    static const char* GetTypeString() { return "Rec"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "kind");
        transfer.Transfer(health, "health");
        transfer.Transfer(pos, "pos");
        if (kind == 2)
            transfer.Transfer(b, "b");
        else
            transfer.Transfer(a, "a");
        transfer.Transfer(missing, "missing");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
};

// The stream of value in the byte order the options name.
template <class T>
std::vector<uint8_t> Write(T& value, const TypeTree& tree, uint32_t options)
{
    std::vector<uint8_t> bytes = Write(value);
    if ((options & kTransferSwapEndian) != 0)
    {
        EXPECT_TRUE(serialize_test::SwapStream(tree, bytes));
    }
    return bytes;
}

StoredRec MakeStoredRec(size_t i)
{
    StoredRec rec;
    rec.kind = i % 3 == 1 ? 2 : 1;
    rec.pos.x = static_cast<float>(i) + 0.5f;
    rec.pos.y = -static_cast<float>(i);
    rec.health = 100 + static_cast<int32_t>(i);
    rec.flag = static_cast<uint8_t>(i * 7);
    rec.a = 1000 + static_cast<int32_t>(i);
    rec.b = 2000 + static_cast<int32_t>(i);
    return rec;
}

Many<StoredRec> MakeStoredRecs(size_t count)
{
    Many<StoredRec> stored;
    for (size_t i = 0; i < count; ++i)
        stored.m_Items.push_back(MakeStoredRec(i));
    return stored;
}

// What Rec reads from a StoredRec.
Rec ExpectedRec(const StoredRec& stored)
{
    Rec rec;
    rec.kind = stored.kind;
    rec.health = static_cast<float>(stored.health);
    rec.pos = stored.pos;
    if (stored.kind == 2)
        rec.b = stored.b;
    else
        rec.a = stored.a;
    rec.flag = stored.flag;
    return rec;
}

void ExpectSameRecs(const std::vector<Rec>& expected, const std::vector<Rec>& read)
{
    ASSERT_EQ(expected.size(), read.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("element " + std::to_string(i));
        EXPECT_EQ(expected[i].kind, read[i].kind);
        EXPECT_EQ(expected[i].health, read[i].health);
        EXPECT_EQ(expected[i].pos.x, read[i].pos.x);
        EXPECT_EQ(expected[i].pos.y, read[i].pos.y);
        EXPECT_EQ(expected[i].a, read[i].a);
        EXPECT_EQ(expected[i].b, read[i].b);
        EXPECT_EQ(expected[i].missing, read[i].missing);
        EXPECT_EQ(expected[i].flag, read[i].flag);
    }
}

} // namespace

TEST(SafeBinaryReadPlanTests, ElementsReadByPlanMatchASearchWhateverTheTransferAsks)
{
    // Element 0 records the plan (a kind-1 element); every kind-2 element asks for "b" where
    // the plan asks for "a" and must go on by searching from where the plan left off.
    struct Case
    {
        const char* name;
        uint32_t options;
        size_t blockSize; // 0: the stream in memory
    };
    const Case cases[] = {
        {"in memory", kTransferNoOptions, 0},
        {"in memory, other byte order", kTransferSwapEndian, 0},
        {"through 12-byte blocks", kTransferNoOptions, 12},
        {"through 12-byte blocks, other byte order", kTransferSwapEndian, 12},
        {"through 64-byte blocks", kTransferNoOptions, 64},
    };
    const size_t count = 10;
    Many<StoredRec> stored = MakeStoredRecs(count);
    TypeTree tree;
    Generate(stored, tree);
    std::vector<Rec> expected;
    for (const StoredRec& rec : stored.m_Items)
        expected.push_back(ExpectedRec(rec));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Write(stored, tree, c.options);
        Many<Rec> target;
        target.m_Items.resize(count);
        LogCapture capture;
        if (c.blockSize == 0)
        {
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(), c.options);
            reader.Transfer(target, "Base");
            EXPECT_FALSE(reader.HasError());
        }
        else
        {
            Blocks blocks(bytes, c.blockSize, bytes.size());
            SafeBinaryRead reader;
            EXPECT_TRUE(ReadThroughBlocks(reader, tree, blocks, 0, bytes.size(), c.options, target));
        }
        EXPECT_EQ("", capture.Text());
        ExpectSameRecs(expected, target.m_Items);
    }
}

namespace
{
struct Inner
{
    uint8_t c = 0;
    int32_t d = 0;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(c, "c");
        transfer.Align();
        transfer.Transfer(d, "d");
    }
};

// A byte array (not aligned after) puts the struct after it at any alignment.
struct Varied
{
    int32_t a = 0;
    std::vector<uint8_t> bytes;
    Inner inner;
    int32_t b = 0;
    static const char* GetTypeString() { return "Varied"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(bytes, "bytes");
        transfer.Transfer(inner, "inner");
        transfer.Transfer(b, "b");
    }
};
} // namespace

TEST(SafeBinaryReadPlanTests, AStructAtAnotherAlignmentOrAfterAVariableFieldIsNotReadByOffsets)
{
    // Element i holds i % 5 bytes: its "inner" starts at every alignment in turn, and the
    // offset of "inner" and "b" from the element's start differs from element to element.
    Many<Varied> stored;
    for (size_t i = 0; i < 11; ++i)
    {
        Varied varied;
        varied.a = static_cast<int32_t>(i);
        varied.bytes.assign(i % 5, static_cast<uint8_t>(0xA0 + i));
        varied.inner.c = static_cast<uint8_t>(i + 1);
        varied.inner.d = 500 + static_cast<int32_t>(i);
        varied.b = -static_cast<int32_t>(i);
        stored.m_Items.push_back(varied);
    }
    TypeTree tree;
    Generate(stored, tree);
    for (uint32_t options : {static_cast<uint32_t>(kTransferNoOptions), static_cast<uint32_t>(kTransferSwapEndian)})
    {
        SCOPED_TRACE(options);
        const std::vector<uint8_t> bytes = Write(stored, tree, options);
        Many<Varied> target;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), options);
        reader.Transfer(target, "Base");
        EXPECT_FALSE(reader.HasError());
        ASSERT_EQ(stored.m_Items.size(), target.m_Items.size());
        for (size_t i = 0; i < stored.m_Items.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(stored.m_Items[i].a, target.m_Items[i].a);
            EXPECT_EQ(stored.m_Items[i].bytes, target.m_Items[i].bytes);
            EXPECT_EQ(stored.m_Items[i].inner.c, target.m_Items[i].inner.c);
            EXPECT_EQ(stored.m_Items[i].inner.d, target.m_Items[i].inner.d);
            EXPECT_EQ(stored.m_Items[i].b, target.m_Items[i].b);
        }
    }
}

namespace
{
// Two stored layouts of one class, and the class.
struct Rec2LayoutA
{
    int32_t a = 0;
    int32_t b = 0;
    float c = 0;
    static const char* GetTypeString() { return "Rec2"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

struct Rec2LayoutB
{
    float c = 0;
    int16_t b = 0;
    int32_t a = 0;
    int32_t extra = 0;
    static const char* GetTypeString() { return "Rec2"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(c, "c");
        transfer.Transfer(b, "b");
        transfer.Align();
        transfer.Transfer(a, "a");
        transfer.Transfer(extra, "extra");
    }
};

struct Rec2
{
    int32_t a = -1;
    int32_t b = -1;
    float c = -1;
    static const char* GetTypeString() { return "Rec2"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

template <class Layout>
Many<Layout> MakeLayout(int object, size_t count)
{
    Many<Layout> many;
    for (size_t i = 0; i < count; ++i)
    {
        Layout item;
        item.a = 100 * object + static_cast<int32_t>(i);
        item.b = static_cast<int16_t>(10 * object + static_cast<int32_t>(i));
        item.c = static_cast<float>(object) + static_cast<float>(i) / 2;
        many.m_Items.push_back(item);
    }
    return many;
}
} // namespace

TEST(SafeBinaryReadPlanTests, OneReaderGoingOnToObjectsOfAnotherStoredLayoutReadsEachByItsOwnTree)
{
    // Objects of layouts A, B, A, B, B, A back to back in one stream, read one after the other
    // by one reader: nothing learnt from one object's tree may serve the next.
    const bool layoutB[] = {false, true, false, true, true, false};
    const size_t count = 4;
    TypeTree treeA;
    TypeTree treeB;
    {
        Many<Rec2LayoutA> a = MakeLayout<Rec2LayoutA>(0, 1);
        Many<Rec2LayoutB> b = MakeLayout<Rec2LayoutB>(0, 1);
        Generate(a, treeA);
        Generate(b, treeB);
    }
    std::vector<uint8_t> stream;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (size_t object = 0; object < std::size(layoutB); ++object)
    {
        std::vector<uint8_t> bytes;
        if (layoutB[object])
        {
            Many<Rec2LayoutB> many = MakeLayout<Rec2LayoutB>(static_cast<int>(object), count);
            bytes = Write(many);
        }
        else
        {
            Many<Rec2LayoutA> many = MakeLayout<Rec2LayoutA>(static_cast<int>(object), count);
            bytes = Write(many);
        }
        ranges.emplace_back(stream.size(), bytes.size());
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    Blocks blocks(stream, 16, stream.size());
    SafeBinaryRead reader;
    for (size_t object = 0; object < std::size(layoutB); ++object)
    {
        SCOPED_TRACE(object);
        Many<Rec2> target;
        EXPECT_TRUE(ReadThroughBlocks(reader, layoutB[object] ? treeB : treeA, blocks, ranges[object].first,
                                      ranges[object].second, kTransferNoOptions, target));
        ASSERT_EQ(count, target.m_Items.size());
        for (size_t i = 0; i < count; ++i)
        {
            const int o = static_cast<int>(object);
            EXPECT_EQ(100 * o + static_cast<int32_t>(i), target.m_Items[i].a);
            EXPECT_EQ(10 * o + static_cast<int32_t>(i), target.m_Items[i].b);
            EXPECT_EQ(static_cast<float>(o) + static_cast<float>(i) / 2, target.m_Items[i].c);
        }
    }
}

namespace
{
struct StoredPair
{
    int32_t a = 0;
    int32_t oldx = 0;
    static const char* GetTypeString() { return "StoredPair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(oldx, "oldx");
    }
};

struct StoredOuter
{
    StoredPair s;
    static const char* GetTypeString() { return "Outer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(s, "s");
    }
};

// Two classes asking the same names; only the second knows "x" was once "oldx".
template <const char* kClassName>
struct View
{
    int32_t a = -1;
    int32_t x = -1;
    static const char* GetTypeString() { return kClassName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(x, "x");
    }
};
const char kFirstView[] = "FirstView";
const char kSecondView[] = "SecondView";

// Reads its stored "s" twice, as each view.
struct Outer
{
    View<kFirstView> first;
    View<kSecondView> second;
    static const char* GetTypeString() { return "Outer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferIgnoringStoredType(first, "s");
        transfer.TransferIgnoringStoredType(second, "s");
    }
};
} // namespace

TEST(SafeBinaryReadPlanTests, AStructReadUnderAnotherClassNameIsNotReadByTheFirstClassPlan)
{
    RegisterRenamedField(kSecondView, "oldx", "x");
    Many<StoredOuter> stored;
    for (int32_t i = 0; i < 4; ++i)
    {
        StoredOuter outer;
        outer.s.a = 10 + i;
        outer.s.oldx = 20 + i;
        stored.m_Items.push_back(outer);
    }
    TypeTree tree;
    Generate(stored, tree);
    const std::vector<uint8_t> bytes = Write(stored);
    Many<Outer> target;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(target, "Base");
    EXPECT_FALSE(reader.HasError());
    ASSERT_EQ(4u, target.m_Items.size());
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Outer& outer = target.m_Items[static_cast<size_t>(i)];
        EXPECT_EQ(10 + i, outer.first.a);
        EXPECT_EQ(-1, outer.first.x);
        EXPECT_EQ(10 + i, outer.second.a);
        EXPECT_EQ(20 + i, outer.second.x);
    }
    ClearRenamedFields();
}

TEST(SafeBinaryReadPlanTests, ConcurrentReadersOfOneTreeEachReadTheirOwnWay)
{
    // Each reader records its own plans over the shared tree while the others do.
    const size_t count = 200;
    Many<StoredRec> stored = MakeStoredRecs(count);
    TypeTree tree;
    Generate(stored, tree);
    const std::vector<uint8_t> bytes = Write(stored);
    std::vector<Rec> expected;
    for (const StoredRec& rec : stored.m_Items)
        expected.push_back(ExpectedRec(rec));
    const int threadCount = 4;
    std::vector<std::vector<std::vector<Rec>>> results(threadCount);
    threadtests::RunConcurrently(threadCount,
                                 [&](int index)
                                 {
                                     for (int round = 0; round < 10; ++round)
                                     {
                                         Many<Rec> target;
                                         target.m_Items.resize(count);
                                         SafeBinaryRead reader(tree, bytes.data(), bytes.size());
                                         reader.Transfer(target, "Base");
                                         results[static_cast<size_t>(index)].push_back(target.m_Items);
                                     }
                                 });
    for (const auto& rounds : results)
    {
        ASSERT_EQ(10u, rounds.size());
        for (const std::vector<Rec>& read : rounds)
            ExpectSameRecs(expected, read);
    }
}

TEST(SafeBinaryReadPlanTests, AStreamInMemoryCutInsideAPlannedRunIsRefusedWhole)
{
    const size_t count = 4;
    Many<StoredRec> stored = MakeStoredRecs(count);
    TypeTree tree;
    Generate(stored, tree);
    const std::vector<uint8_t> bytes = Write(stored);
    // Every cut from inside the first element to the last byte.
    for (size_t cut = 5; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        Many<Rec> target;
        target.m_Items.resize(2);
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), cut);
        reader.Transfer(target, "Base");
        EXPECT_TRUE(reader.HasError());
        EXPECT_TRUE(capture.Contains("does not match its type tree"));
        ASSERT_EQ(2u, target.m_Items.size());
        ExpectSameRecs({Rec(), Rec()}, target.m_Items);
    }
}

TEST(SafeBinaryReadPlanTests, ASourceEndingInsideAPlannedRunReadsUpToItsEndThenNothing)
{
    // The object claims its whole size but its source ends early: every value that lies wholly
    // before the end and is asked for before the first failed read is read; the rest keep their
    // values.
    const size_t count = 4;
    Many<StoredRec> stored = MakeStoredRecs(count);
    TypeTree tree;
    Generate(stored, tree);
    const std::vector<uint8_t> bytes = Write(stored);
    // The elements follow the count, 28 bytes each: kind at 0, pos at 4, health at 12, flag at
    // 16 (then padding), a at 20, b at 24.
    ASSERT_EQ(4 + 28 * count, bytes.size());
    for (size_t cut :
         {size_t(6), size_t(32), size_t(33), size_t(46), size_t(60), size_t(64), size_t(100), bytes.size() - 1})
    {
        SCOPED_TRACE(cut);
        // Today's fields in the order asked, with the offset and size stored.
        std::vector<Rec> expected(count);
        bool failed = false;
        auto fits = [&](size_t offset, size_t size)
        {
            failed = failed || offset + size > cut;
            return !failed;
        };
        for (size_t i = 0; i < count; ++i)
        {
            const size_t base = 4 + 28 * i;
            const StoredRec& from = stored.m_Items[i];
            Rec& rec = expected[i];
            if (fits(base, 4))
                rec.kind = from.kind;
            if (fits(base + 12, 4))
                rec.health = static_cast<float>(from.health);
            if (fits(base + 4, 4))
                rec.pos.x = from.pos.x;
            if (fits(base + 8, 4))
                rec.pos.y = from.pos.y;
            if (rec.kind == 2 && fits(base + 24, 4))
                rec.b = from.b;
            else if (rec.kind != 2 && fits(base + 20, 4))
                rec.a = from.a;
            if (fits(base + 16, 1))
                rec.flag = from.flag;
        }
        Blocks blocks(bytes, 8, cut);
        Many<Rec> target;
        target.m_Items.resize(count);
        LogCapture capture;
        SafeBinaryRead reader;
        ReadThroughBlocks(reader, tree, blocks, 0, bytes.size(), kTransferNoOptions, target);
        // The last bytes belong to a field that is not asked for.
        EXPECT_EQ(failed, capture.Contains("Position out of bounds!"));
        ExpectSameRecs(expected, target.m_Items);
    }
}

namespace
{
// A field stored twice under one name: the search finds the first one at or after the last
// field found.
struct StoredRepeats
{
    int32_t kind = 0;
    int32_t first = 0;
    int32_t x = 0;
    int32_t second = 0;
    static const char* GetTypeString() { return "Repeats"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "kind");
        transfer.Transfer(first, "v");
        transfer.Transfer(x, "x");
        transfer.Transfer(second, "v");
    }
};

// Asks for "v" after "x": the one stored after "x". Kind 2 asks for a field never stored in
// between, which a plan recorded from kind 1 does not hold.
struct Repeats
{
    int32_t kind = 0;
    int32_t x = -1;
    int32_t w = -1;
    int32_t v = -1;
    static const char* GetTypeString() { return "Repeats"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(kind, "kind");
        transfer.Transfer(x, "x");
        if (kind == 2)
            transfer.Transfer(w, "w");
        transfer.Transfer(v, "v");
    }
};
} // namespace

TEST(SafeBinaryReadPlanTests, AfterTheTransferLeavesThePlanTheSearchResumesAtTheLastFieldFound)
{
    Many<StoredRepeats> stored;
    for (int32_t i = 0; i < 6; ++i)
    {
        StoredRepeats item;
        item.kind = i % 2 == 0 ? 1 : 2;
        item.first = 10 * i;
        item.x = 10 * i + 1;
        item.second = 10 * i + 2;
        stored.m_Items.push_back(item);
    }
    TypeTree tree;
    Generate(stored, tree);
    const std::vector<uint8_t> bytes = Write(stored);
    Many<Repeats> target;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(target, "Base");
    EXPECT_FALSE(reader.HasError());
    ASSERT_EQ(6u, target.m_Items.size());
    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const Repeats& item = target.m_Items[static_cast<size_t>(i)];
        EXPECT_EQ(10 * i + 1, item.x);
        EXPECT_EQ(-1, item.w);
        EXPECT_EQ(10 * i + 2, item.v);
    }
}
