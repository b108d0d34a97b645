#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Serialize/ConstantStringTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An object reference as the object model keeps one: the instance ID.
struct ObjectRef
{
    int32_t instanceID = 0;
    bool operator==(const ObjectRef& other) const { return instanceID == other.instanceID; }
};

template <class T>
std::vector<uint8_t> Write(T& value)
{
    BinaryWrite writer;
    writer.Transfer(value, "Base");
    EXPECT_FALSE(writer.HasError());
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

template <class T>
bool Read(const std::vector<uint8_t>& bytes, T& value)
{
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(value, "Base");
    return !reader.HasError() && reader.AtEnd();
}

std::vector<uint8_t> Int32(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

template <>
struct SerializeTraits<ObjectRef>
{
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction>
    static void Transfer(ObjectRef& data, TransferFunction& transfer)
    {
        transfer.TransferObjectReference(data.instanceID);
    }
};

TEST(ContainerTransferTests, StringIsLengthBytesAndPadding)
{
    core::string text("hello");
    const std::vector<uint8_t> expected = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0};
    EXPECT_EQ(expected, Write(text));

    core::string empty;
    EXPECT_EQ(Int32(0), Write(empty));

    core::string back("previous contents that are longer");
    EXPECT_TRUE(Read(expected, back));
    EXPECT_EQ(core::string("hello"), back);
}

TEST(ContainerTransferTests, StringsRoundTripAcrossStorageSizes)
{
    for (size_t length : {0, 1, 3, 4, 15, 16, 17, 1000})
    {
        std::string source(length, 'x');
        for (size_t i = 0; i < length; ++i)
            source[i] = static_cast<char>('a' + i % 26);
        core::string text(source.c_str(), source.size());
        const std::vector<uint8_t> bytes = Write(text);
        EXPECT_EQ(0u, bytes.size() % 4);
        EXPECT_EQ(4 + (length + 3) / 4 * 4, bytes.size());
        core::string back;
        EXPECT_TRUE(Read(bytes, back)) << length;
        EXPECT_EQ(source, std::string(back.c_str(), back.size()));
    }
}

TEST(ContainerTransferTests, CorruptedStringLengthsAreRefused)
{
    const struct
    {
        int32_t length;
        size_t bytesAfter;
    } cases[] = {
        {-1, 8},
        {9, 8},
        {0x7FFFFFFF, 8},
        {static_cast<int32_t>(0x80000000u), 8},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> bytes = Int32(c.length) + std::vector<uint8_t>(c.bytesAfter, 'z');
        core::string value("unchanged");
        BinaryRead reader(bytes.data(), bytes.size());
        reader.Transfer(value, "Base");
        EXPECT_TRUE(reader.HasError()) << c.length;
        EXPECT_EQ(core::string("unchanged"), value) << c.length;
    }
}

TEST(ContainerTransferTests, ConstantStringsReadBackIntoTheCommonBlock)
{
    ConstantString common("m_Name", kMemString);
    ConstantString custom("m_HitPoints", kMemString);
    const std::vector<uint8_t> bytes = Write(common);
    EXPECT_EQ(Int32(6) + std::vector<uint8_t>({'m', '_', 'N', 'a', 'm', 'e', 0, 0}), bytes);

    ConstantString back("SomethingElse", kMemString);
    EXPECT_TRUE(Read(bytes, back));
    EXPECT_EQ(common.c_str(), back.c_str());
    EXPECT_TRUE(IsCommonString(back.c_str()));

    EXPECT_TRUE(Read(Write(custom), back));
    EXPECT_STREQ("m_HitPoints", back.c_str());
    EXPECT_TRUE(back.owns_heap_text());
    EXPECT_EQ(1, back.get_reference_count());
}

TEST(ContainerTransferTests, VectorsOfConstantStringsRoundTrip)
{
    std::vector<ConstantString> names;
    for (const char* text : {"m_Name", "", "Turret", "PPtr<GameObject>", "a fairly long custom field name"})
        names.emplace_back(text, kMemString);
    const std::vector<uint8_t> bytes = Write(names);

    std::vector<ConstantString> back(7);
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(names.size(), back.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(names[i] == back[i]) << i;
    EXPECT_TRUE(IsCommonString(back[3].c_str()));
}

TEST(ContainerTransferTests, ObjectReferenceArraysRoundTrip)
{
    dynamic_array<ObjectRef> references;
    for (int32_t id : {0, -12, 4, 7000})
        references.push_back(ObjectRef{id});
    const std::vector<uint8_t> bytes = Write(references);
    EXPECT_EQ(4u + 4 * 12, bytes.size());

    dynamic_array<ObjectRef> back;
    back.push_back(ObjectRef{99});
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(4u, back.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(references[i].instanceID, back[i].instanceID);
}

TEST(ContainerTransferTests, StringAndReferencePairsRoundTrip)
{
    std::vector<std::pair<core::string, ObjectRef>> pairs;
    pairs.emplace_back(core::string("_MainTex"), ObjectRef{-40});
    pairs.emplace_back(core::string("a name longer than fifteen"), ObjectRef{3});
    const std::vector<uint8_t> bytes = Write(pairs);
    std::vector<std::pair<core::string, ObjectRef>> back;
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(pairs[0].first, back[0].first);
    EXPECT_EQ(-40, back[0].second.instanceID);
    EXPECT_EQ(pairs[1].first, back[1].first);
    EXPECT_EQ(3, back[1].second.instanceID);
}

TEST(ContainerTransferTests, ScalarArraysAreOneBlock)
{
    dynamic_array<uint32_t> values;
    for (uint32_t i = 0; i < 100; ++i)
        values.push_back(i * 7919u);
    const std::vector<uint8_t> bytes = Write(values);
    ASSERT_EQ(4u + 400u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data() + 4, values.data(), 400));

    dynamic_array<uint32_t> back(3, 1u);
    ASSERT_TRUE(Read(bytes, back));
    ASSERT_EQ(100u, back.size());
    EXPECT_EQ(0, memcmp(back.data(), values.data(), 400));

    std::vector<float> floats = {1.5f, -2.0f};
    std::vector<float> floatsBack;
    ASSERT_TRUE(Read(Write(floats), floatsBack));
    EXPECT_EQ(floats, floatsBack);
}

TEST(ContainerTransferTests, CountsBeyondTheRemainingBytesAreRefused)
{
    // Each case: the stored count, then too few bytes for that many elements.
    dynamic_array<uint32_t> values(2, 5u);
    const std::vector<uint8_t> scalarBytes = Int32(3) + std::vector<uint8_t>(8, 0);
    BinaryRead scalarReader(scalarBytes.data(), scalarBytes.size());
    scalarReader.Transfer(values, "Base");
    EXPECT_TRUE(scalarReader.HasError());
    EXPECT_EQ(2u, values.size());
    EXPECT_EQ(5u, values[1]);

    // A huge count must not size the container.
    std::vector<ConstantString> names(1);
    const std::vector<uint8_t> hugeBytes = Int32(0x7FFFFFF0) + Int32(0) + Int32(0);
    BinaryRead hugeReader(hugeBytes.data(), hugeBytes.size());
    hugeReader.Transfer(names, "Base");
    EXPECT_TRUE(hugeReader.HasError());
    EXPECT_EQ(1u, names.size());

    dynamic_array<ObjectRef> references;
    const std::vector<uint8_t> referenceBytes = Int32(2) + std::vector<uint8_t>(20, 0);
    BinaryRead referenceReader(referenceBytes.data(), referenceBytes.size());
    referenceReader.Transfer(references, "Base");
    EXPECT_TRUE(referenceReader.HasError());
    EXPECT_EQ(0u, references.size());

    std::vector<core::string> strings;
    const std::vector<uint8_t> negative = Int32(-3);
    BinaryRead negativeReader(negative.data(), negative.size());
    negativeReader.Transfer(strings, "Base");
    EXPECT_TRUE(negativeReader.HasError());
    EXPECT_TRUE(strings.empty());
}

TEST(ContainerTransferTests, TruncatedElementsFailTheRead)
{
    std::vector<core::string> strings = {core::string("first"), core::string("second")};
    std::vector<uint8_t> bytes = Write(strings);
    ASSERT_GE(bytes.size(), 4u);
    bytes.erase(bytes.end() - 4, bytes.end());
    std::vector<core::string> back;
    EXPECT_FALSE(Read(bytes, back));
}

namespace
{
// Bytes in memory served in 16-byte blocks, whose direct reads (the path of large blocks) fail
// as a read error of the disk would.
class FailingDirectReads : public CacheReaderBase
{
public:
    explicit FailingDirectReads(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}
    bool DirectRead(void*, uint64_t, size_t) override { return false; }
    bool LockCacheBlock(size_t block, const uint8_t** start, const uint8_t** end) override
    {
        const size_t begin = block * kBlock;
        if (begin >= m_Bytes.size())
            return false;
        *start = m_Bytes.data() + begin;
        *end = m_Bytes.data() + std::min(m_Bytes.size(), begin + kBlock);
        return true;
    }
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return kBlock; }
    const char* GetPathName() const override { return "failing"; }
    uint64_t GetStreamLength() const override { return m_Bytes.size(); }

private:
    static constexpr size_t kBlock = 16;
    std::vector<uint8_t> m_Bytes;
};
} // namespace

TEST(ContainerTransferTests, AScalarBlockThatCannotBeReadLeavesZeros)
{
    // The array is not filled before its block is read over it: a failed read must still leave
    // zeros, never what the memory held before.
    dynamic_array<float> values;
    for (int i = 0; i < 64; ++i)
        values.push_back(static_cast<float>(i) + 0.5f);
    const std::vector<uint8_t> bytes = Write(values);
    FailingDirectReads source(bytes);
    CachedReader cache;
    cache.InitRead(source, 0, bytes.size());
    dynamic_array<float> back;
    LogCapture capture;
    {
        BinaryRead reader(cache);
        reader.Transfer(back, "Base");
        EXPECT_TRUE(reader.HasError());
    }
    cache.EndRead();
    ASSERT_EQ(64u, back.size());
    for (float value : back)
        ASSERT_EQ(0.0f, value);
}
