#pragma once
// The test class of the serialization tests: integers, floats, a bool followed by padding,
// strings, arrays of scalars, strings and nested structs, object references and a matrix; and
// helpers that write it, describe it and turn a stream into the other byte order.
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace serialize_test
{
struct Inner
{
    int16_t m_Small = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    core::string m_Label;

    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Small, "m_Small");
        transfer.Align();
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Label, "m_Label");
    }
};

struct TestRecord
{
    int32_t m_Int = 0;
    float m_Float = 0;
    double m_Double = 0;
    uint8_t m_Byte = 0;
    bool m_Flag = false;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers{kMemTempAlloc};
    std::vector<core::string> m_Words;
    Inner m_Inner;
    std::vector<Inner> m_Inners;
    PPtr<Object> m_Reference;
    dynamic_array<PPtr<Object>> m_References{kMemTempAlloc};
    Matrix4x4f m_Matrix{};
    uint64_t m_Big = 0;

    static const char* GetTypeString() { return "TestRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Transfer(m_Flag, "m_Flag", kMetaBoolean);
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Inner, "m_Inner");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Reference, "m_Reference", kMetaStrongReference);
        transfer.Transfer(m_References, "m_References");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.Transfer(m_Big, "m_Big");
    }
};

TestRecord MakeFilledRecord();
// The record's plain stream.
std::vector<uint8_t> WriteRecord(TestRecord& record, uint32_t options = kTransferNoOptions);
// The record's type tree, rooted at "Base".
void GenerateRecordTree(TestRecord& record, TypeTree& tree, uint32_t options = kTransferNoOptions);
// The stream in the other byte order: every scalar and count that the tree describes is
// swapped in place. False when the stream does not follow the tree.
bool SwapStream(const TypeTree& tree, std::vector<uint8_t>& bytes);
} // namespace serialize_test
