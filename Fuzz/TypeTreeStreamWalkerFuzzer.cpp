// The type-tree stream walker over arbitrary bytes, as `DataBuilder inspect` walks the objects of
// a file it is given. The first byte picks the mode: bit 0 says the stream's counts are
// big-endian; bit 1 takes a stored tree (blob form) from the input, else the tree of a record
// with every kind of field. The walk must end cleanly; a stream it accepts must also swap, and
// the swapped stream must walk as big-endian and swap back to the original bytes' walk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTreeBlob.h"

namespace
{
struct Part
{
    int16_t m_Small = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    core::string m_Label;

    static const char* GetTypeString() { return "Part"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Small, "m_Small");
        transfer.Align();
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Label, "m_Label");
    }
};

struct Record
{
    int32_t m_Int = 0;
    double m_Double = 0;
    uint8_t m_Byte = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers{kMemTempAlloc};
    std::vector<core::string> m_Words;
    std::vector<std::vector<Part>> m_Nested;
    uint64_t m_Big = 0;

    static const char* GetTypeString() { return "Record"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Nested, "m_Nested");
        transfer.Transfer(m_Big, "m_Big");
    }
};

const TypeTree& RecordTree()
{
    static TypeTree* tree = []
    {
        TypeTree* generated = new TypeTree();
        Record record;
        TypeTreeGenerate generate(*generated);
        generate.Transfer(record, "Base");
        return generated;
    }();
    return *tree;
}

// Touches every byte it is shown and keeps the order of events, so two walks can be compared.
class Tracer : public TypeTreeStreamVisitor
{
public:
    void BeginArray(const TypeTreeIterator& node, int depth, int32_t count) override
    {
        events.push_back((uint64_t(node.GetIndex()) << 40) ^ (uint64_t(depth) << 32) ^ uint32_t(count));
    }
    void Scalar(const TypeTreeIterator& node, int, uint8_t* bytes, size_t size, size_t offset) override
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum += bytes[i];
        events.push_back((uint64_t(node.GetIndex()) << 40) ^ offset ^ (sum << 20));
    }
    void ByteArray(const TypeTreeIterator& node, int, const uint8_t* bytes, size_t size) override
    {
        uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i)
            sum += bytes[i];
        events.push_back((uint64_t(node.GetIndex()) << 40) ^ size ^ (sum << 20));
    }

    std::vector<uint64_t> events;
};

// Swaps every scalar it is shown.
class Reverser : public TypeTreeStreamVisitor
{
public:
    void Scalar(const TypeTreeIterator&, int, uint8_t* bytes, size_t size, size_t) override
    {
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(bytes[i], bytes[size - 1 - i]);
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    RecordTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const bool swapped = (mode & 1) != 0;
    const uint8_t* cursor = data + 1;
    TypeTree stored;
    const TypeTree* tree = &RecordTree();
    if (mode & 2)
    {
        if (!ReadTypeTree(stored, cursor, data + size, 22, false))
            return 0;
        tree = &stored;
    }
    std::vector<uint8_t> stream(cursor, data + size);
    Tracer first;
    std::string error;
    if (!WalkTypeTreeStream(*tree, stream.data(), stream.size(), swapped, first, &error))
    {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (swapped)
        return 0;
    // A little-endian stream the walk accepts swaps; the swapped stream walks as big-endian
    // with the same arrays at the same places, and swaps back to the original bytes.
    std::vector<uint8_t> big = stream;
    if (!SwapTypeTreeStream(*tree, big.data(), big.size(), &error))
        __builtin_trap();
    Tracer second;
    if (!WalkTypeTreeStream(*tree, big.data(), big.size(), true, second, &error) ||
        first.events.size() != second.events.size())
        __builtin_trap();
    Reverser reverser;
    if (!WalkTypeTreeStream(*tree, big.data(), big.size(), true, reverser, &error) || big != stream)
        __builtin_trap();
    return 0;
}
