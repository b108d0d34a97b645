// What the checked reader remembers from one element or field to the next (where a searched-for
// field was found, which type names matched) must never change what it reads: names that live
// in a reused buffer, orders that change from element to element and one stored field read
// under two class names all read as a fresh search would.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
void Append(std::vector<uint8_t>& bytes, const void* value, size_t size)
{
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
}

int32_t StoredValue(size_t element, const std::string& name)
{
    const int32_t base = static_cast<int32_t>(element) * 10;
    if (name == "a")
        return base + 1;
    if (name == "b")
        return base + 2;
    if (name == "c")
        return base + 3;
    return -1; // not stored: the field keeps its value
}

// Asks for the fields its order names, each through the same name buffer.
struct Item
{
    const std::vector<std::vector<const char*>>* orders = nullptr;
    size_t index = 0;
    std::vector<int32_t> read;

    static const char* GetTypeString() { return "Item"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        char name[16];
        for (const char* asked : (*orders)[(index * 5) % orders->size()])
        {
            strncpy(name, asked, sizeof(name) - 1);
            name[sizeof(name) - 1] = 0;
            int32_t value = -1;
            transfer.Transfer(value, name);
            read.push_back(value);
        }
    }
};

struct Items
{
    std::vector<Item> m_Items;
    static const char* GetTypeString() { return "Items"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Items, "m_Items");
    }
};

// Reads the fields by the names asked, whatever class name the stored field has.
template <const char* kClassName>
struct Asker
{
    std::vector<const char*> names;
    std::vector<int32_t> read;

    static const char* GetTypeString() { return kClassName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (const char* name : names)
        {
            int32_t value = -1;
            transfer.Transfer(value, name);
            read.push_back(value);
        }
    }
};

const char kPlainName[] = "Plain";
const char kRenamedName[] = "Renamed";
} // namespace

TEST(SafeBinaryReadRepeatTests, ElementsAskingInChangingOrdersThroughOneNameBufferReadTheirOwnFields)
{
    // Element i stores a = 10i+1, b = 10i+2, c = 10i+3 and a byte aligned after it.
    const std::vector<std::vector<const char*>> orders = {
        {"a", "b", "c"},       {"c", "a", "b"}, {"b", "a"},      {"c", "b", "a"},
        {"a", "missing", "c"}, {"b", "c", "a"}, {"c", "c", "a"}, {"missing", "b"},
    };
    const size_t count = 3 * orders.size();
    TypeTree tree;
    tree.AddNode("Items", "Base", 0, -1, kMetaNone);
    tree.AddNode("vector", "m_Items", 1, -1, kMetaNone);
    tree.AddNode("Array", "Array", 2, -1, kMetaNone);
    tree.AddNode("int", "size", 3, 4, kMetaNone);
    tree.AddNode("Item", "data", 3, -1, kMetaAnyChildAligns);
    tree.AddNode("int", "a", 4, 4, kMetaNone);
    tree.AddNode("int", "b", 4, 4, kMetaNone);
    tree.AddNode("int", "c", 4, 4, kMetaNone);
    tree.AddNode("UInt8", "f", 4, 1, kMetaAlignAfter);
    std::vector<uint8_t> bytes;
    const int32_t storedCount = static_cast<int32_t>(count);
    Append(bytes, &storedCount, 4);
    for (size_t i = 0; i < count; ++i)
    {
        for (const char* name : {"a", "b", "c"})
        {
            const int32_t value = StoredValue(i, name);
            Append(bytes, &value, 4);
        }
        const uint8_t flag[4] = {static_cast<uint8_t>(i), 0, 0, 0};
        Append(bytes, flag, 4);
    }

    Items items;
    items.m_Items.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        items.m_Items[i].orders = &orders;
        items.m_Items[i].index = i;
    }
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(items, "Base");
    EXPECT_FALSE(reader.HasError());

    ASSERT_EQ(count, items.m_Items.size());
    for (size_t i = 0; i < count; ++i)
    {
        const std::vector<const char*>& asked = orders[(i * 5) % orders.size()];
        std::vector<int32_t> expected;
        for (const char* name : asked)
            expected.push_back(StoredValue(i, name));
        EXPECT_EQ(expected, items.m_Items[i].read) << "element " << i;
    }
}

TEST(SafeBinaryReadRepeatTests, AFieldFoundUnderOneClassNameIsSearchedAgainUnderAnotherWithItsFormerNames)
{
    // "m_Inner" stores m_Old = 1, m_B = 2, m_C = 3; the class "Renamed" once called m_B m_Old.
    TypeTree tree;
    tree.AddNode("Outer", "Base", 0, -1, kMetaNone);
    tree.AddNode("Inner", "m_Inner", 1, 12, kMetaNone);
    tree.AddNode("int", "m_Old", 2, 4, kMetaNone);
    tree.AddNode("int", "m_B", 2, 4, kMetaNone);
    tree.AddNode("int", "m_C", 2, 4, kMetaNone);
    std::vector<uint8_t> bytes;
    for (int32_t value = 1; value <= 3; ++value)
        Append(bytes, &value, 4);
    RegisterRenamedField(kRenamedName, "m_Old", "m_B");

    struct Case
    {
        std::vector<bool> renamedClass; // per read of m_Inner: as "Renamed", else as "Plain"
        std::vector<std::vector<int32_t>> expected;
    };
    const Case cases[] = {
        {{false, true}, {{3, 2}, {3, 1}}},
        {{true, false}, {{3, 1}, {3, 2}}},
        {{false, false, true, true}, {{3, 2}, {3, 2}, {3, 1}, {3, 1}}},
    };
    for (const Case& c : cases)
    {
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        ASSERT_NE(SafeBinaryRead::kFieldMissing, reader.BeginTransfer("Base", "Outer", nullptr));
        std::vector<std::vector<int32_t>> read;
        for (bool renamed : c.renamedClass)
        {
            if (renamed)
            {
                Asker<kRenamedName> asker{{"m_C", "m_B"}, {}};
                reader.TransferIgnoringStoredType(asker, "m_Inner");
                read.push_back(asker.read);
            }
            else
            {
                Asker<kPlainName> asker{{"m_C", "m_B"}, {}};
                reader.TransferIgnoringStoredType(asker, "m_Inner");
                read.push_back(asker.read);
            }
        }
        reader.EndTransfer();
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(c.expected, read) << "first read as " << (c.renamedClass[0] ? "Renamed" : "Plain");
    }
    ClearRenamedFields();
}

TEST(SafeBinaryReadRepeatTests, ATypeNameBufferThatChangesIsComparedByItsText)
{
    TypeTree tree;
    tree.AddNode("Record", "Base", 0, -1, kMetaNone);
    tree.AddNode("int", "m_X", 1, 4, kMetaNone);
    const int32_t stored = 7;
    std::vector<uint8_t> bytes;
    Append(bytes, &stored, 4);

    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    ASSERT_NE(SafeBinaryRead::kFieldMissing, reader.BeginTransfer("Base", "Record", nullptr));
    char typeName[16];
    struct Ask
    {
        const char* type;
        int expected;
    };
    const Ask asks[] = {
        {"int", SafeBinaryRead::kFieldMatchesFixedSize},
        {"float", SafeBinaryRead::kFieldConverted},
        {"int", SafeBinaryRead::kFieldMatchesFixedSize},
        {"SInt16", SafeBinaryRead::kFieldConverted},
    };
    for (const Ask& ask : asks)
    {
        strncpy(typeName, ask.type, sizeof(typeName) - 1);
        typeName[sizeof(typeName) - 1] = 0;
        SafeBinaryRead::ConversionFunction conversion = nullptr;
        const int result = reader.BeginTransfer("m_X", typeName, &conversion);
        EXPECT_EQ(ask.expected, result) << ask.type;
        EXPECT_EQ(result == SafeBinaryRead::kFieldConverted, conversion != nullptr) << ask.type;
        if (result != SafeBinaryRead::kFieldMissing)
            reader.EndTransfer();
    }
    // The same field through the typed reads, after the buffer held other names.
    int32_t asInt = 0;
    float asFloat = 0;
    reader.Transfer(asInt, "m_X");
    reader.Transfer(asFloat, "m_X");
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(7, asInt);
    EXPECT_EQ(7.0f, asFloat);
}

namespace
{
// Asks for z, then y, then x: each found by a search from the first field.
struct Bytes
{
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t z = 0;
    static const char* GetTypeString() { return "Bytes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(z, "z");
        transfer.Transfer(y, "y");
        transfer.Transfer(x, "x");
    }
};

struct ManyBytes
{
    std::vector<Bytes> m_Items;
    static const char* GetTypeString() { return "ManyBytes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Items, "m_Items");
    }
};
} // namespace

TEST(SafeBinaryReadRepeatTests, FieldsFoundAgainAreLocatedFromElementsOfEveryAlignment)
{
    // x is aligned after, so the elements take 6 bytes from an aligned start and 4 from a
    // start 2 bytes past one: y lies 4 or 2 bytes into its element.
    TypeTree tree;
    tree.AddNode("ManyBytes", "Base", 0, -1, kMetaAnyChildAligns);
    tree.AddNode("vector", "m_Items", 1, -1, kMetaAnyChildAligns);
    tree.AddNode("Array", "Array", 2, -1, kMetaAnyChildAligns);
    tree.AddNode("int", "size", 3, 4, kMetaNone);
    tree.AddNode("Bytes", "data", 3, -1, kMetaAnyChildAligns);
    tree.AddNode("UInt8", "x", 4, 1, kMetaAlignAfter);
    tree.AddNode("UInt8", "y", 4, 1, kMetaNone);
    tree.AddNode("UInt8", "z", 4, 1, kMetaNone);
    const int32_t count = 5;
    std::vector<uint8_t> bytes;
    Append(bytes, &count, 4);
    for (int32_t i = 0; i < count; ++i)
    {
        bytes.push_back(static_cast<uint8_t>(10 + i));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0xEE);
        bytes.push_back(static_cast<uint8_t>(20 + i));
        bytes.push_back(static_cast<uint8_t>(30 + i));
    }

    ManyBytes many;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(many, "Base");
    EXPECT_FALSE(reader.HasError());
    ASSERT_EQ(static_cast<size_t>(count), many.m_Items.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const Bytes& item = many.m_Items[static_cast<size_t>(i)];
        EXPECT_EQ(std::vector<int>({10 + i, 20 + i, 30 + i}), std::vector<int>({item.x, item.y, item.z}))
            << "element " << i;
    }
}

namespace
{
// Written between asks: a name that lives in writable static storage.
char gNameBuffer[16];
} // namespace

TEST(SafeBinaryReadRepeatTests, LiteralNamesAndWritableBuffersOfTheSameTextsReadTheFieldTheirTextNames)
{
    // A literal found equal once may be known by its address; a writable buffer never is, even
    // when it held that literal's text or lives in the program's static storage.
    TypeTree tree;
    tree.AddNode("Record", "Base", 0, -1, kMetaNone);
    for (const char* name : {"a", "b", "c"})
        tree.AddNode("int", name, 1, 4, kMetaNone);
    std::vector<uint8_t> bytes;
    for (const char* name : {"a", "b", "c"})
    {
        const int32_t value = StoredValue(0, name);
        Append(bytes, &value, 4);
    }
    struct Ask
    {
        bool literal;
        const char* text;
    };
    const std::vector<Ask> asks = {
        {true, "a"},  {false, "a"}, {false, "b"}, {true, "b"},        {false, "a"},       {true, "a"},
        {false, "c"}, {false, "b"}, {true, "c"},  {false, "missing"}, {true, "missing"},  {false, "c"},
        {true, "a"},  {false, "b"}, {true, "b"},  {false, "a"},       {false, "missing"}, {true, "c"},
    };
    std::unique_ptr<char[]> heapBuffer(new char[sizeof(gNameBuffer)]);
    const struct
    {
        const char* what;
        char* buffer;
    } buffers[] = {{"static buffer", gNameBuffer}, {"heap buffer", heapBuffer.get()}};
    for (const auto& b : buffers)
    {
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        ASSERT_NE(SafeBinaryRead::kFieldMissing, reader.BeginTransfer("Base", "Record", nullptr));
        for (size_t i = 0; i < asks.size(); ++i)
        {
            const char* name = asks[i].text;
            if (!asks[i].literal)
            {
                strncpy(b.buffer, asks[i].text, sizeof(gNameBuffer) - 1);
                b.buffer[sizeof(gNameBuffer) - 1] = 0;
                name = b.buffer;
            }
            int32_t value = -1;
            reader.Transfer(value, name);
            EXPECT_EQ(StoredValue(0, asks[i].text), value) << b.what << ", ask " << i << ": " << asks[i].text;
        }
        reader.EndTransfer();
        EXPECT_FALSE(reader.HasError()) << b.what;
    }
}
