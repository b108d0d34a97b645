/*
 * Builds a record with fixed contents, writes it, describes it as a type tree, and reverses the
 * byte order of a stream by walking that tree. The walk goes depth first in stored order and
 * shares one position across all levels, so each value is swapped where the one before it ended.
 */
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"

namespace serialize_test
{
TestRecord MakeFilledRecord()
{
    TestRecord record;
    record.m_Int = -123456;
    record.m_Float = 3.5f;
    record.m_Double = -0.125;
    record.m_Byte = 200;
    record.m_Flag = true;
    record.m_Name = "mech";
    // Gives -7, 993, 1993, 2993 and 3993, so one element is negative.
    for (int32_t i = 0; i < 5; ++i)
        record.m_Numbers.push_back(i * 1000 - 7);
    record.m_Words = {core::string("alpha"), core::string(""), core::string("gamma ray")};
    record.m_Inner.m_Small = -3;
    record.m_Inner.m_Position = Vector3f(1, 2, 3);
    record.m_Inner.m_Label = "inner";
    for (int16_t i = 0; i < 3; ++i)
    {
        Inner inner;
        inner.m_Small = static_cast<int16_t>(i + 10);
        inner.m_Position = Vector3f(i, -i, 0.5f);
        // Labels of 12, 1 and 12 characters give the elements different stored sizes, so an
        // element's offset can't be worked out from its index.
        inner.m_Label = i == 1 ? "x" : "longer label";
        record.m_Inners.push_back(inner);
    }
    record.m_Reference = PPtr<Object>::FromInstanceID(42);
    record.m_References.push_back(PPtr<Object>::FromInstanceID(-8));
    record.m_References.push_back(PPtr<Object>::FromInstanceID(0));
    for (int i = 0; i < 16; ++i)
        record.m_Matrix.m_Data[i] = static_cast<float>(i);
    // All eight bytes differ, so a wrong byte order shows: reversed, this reads
    // 0x0807060504030201.
    record.m_Big = 0x0102030405060708ull;
    return record;
}

std::vector<uint8_t> WriteRecord(TestRecord& record, uint32_t options)
{
    BinaryWrite writer(options);
    writer.Transfer(record, "Base");
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

void GenerateRecordTree(TestRecord& record, TypeTree& tree, uint32_t options)
{
    TypeTreeGenerate generate(tree, options);
    generate.SetNativeObject(&record, sizeof(record));
    generate.Transfer(record, "Base");
}

namespace
{
// Exchanges bytes from both ends towards the middle; sizes 0 and 1 are left as they are.
void Swap(uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(bytes[i], bytes[size - 1 - i]);
}

// Swaps one node with all that lies below it and moves position past it. On false, the bytes
// swapped so far stay swapped.
bool SwapNode(const TypeTree& tree, int node, std::vector<uint8_t>& bytes, size_t& position)
{
    const TypeTreeNode& n = tree.GetNode(node);
    if (n.IsArray())
    {
        if (position + 4 > bytes.size())
            return false;
        // The count is read before its bytes are reversed, because the loop below needs it in this
        // machine's order. The input must therefore be in native order.
        int32_t count = 0;
        memcpy(&count, bytes.data() + position, 4);
        Swap(bytes.data() + position, 4);
        position += 4;
        // An array node's first child is the count and the second describes an element; that one
        // node is walked again for each element.
        const int data = tree.GetNextSibling(tree.GetFirstChild(node));
        for (int32_t i = 0; i < count; ++i)
        {
            if (!SwapNode(tree, data, bytes, position))
                return false;
        }
    }
    else if (tree.GetFirstChild(node) != TypeTree::kNone)
    {
        for (int child = tree.GetFirstChild(node); child != TypeTree::kNone; child = tree.GetNextSibling(child))
        {
            if (!SwapNode(tree, child, bytes, position))
                return false;
        }
    }
    else
    {
        const size_t size = static_cast<size_t>(n.m_ByteSize);
        if (position + size > bytes.size())
            return false;
        Swap(bytes.data() + position, size);
        position += size;
    }
    // Rounds up to a multiple of four from the stream's start: 5 becomes 8, 8 stays 8. Padding is
    // stepped over, not swapped.
    if (n.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~static_cast<size_t>(3);
    return true;
}
} // namespace

bool SwapStream(const TypeTree& tree, std::vector<uint8_t>& bytes)
{
    size_t position = 0;
    // Bytes left over after the root count as a mismatch too.
    return SwapNode(tree, 0, bytes, position) && position == bytes.size();
}
} // namespace serialize_test
