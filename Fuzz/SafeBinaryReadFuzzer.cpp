// The type-tree-checked reader over arbitrary bytes, into a test class of every kind of field.
// The first byte picks the mode: the stream read through the class's own tree (either byte
// order), or a stored tree read from the input (blob form) and the rest of the input read
// through it. Every refusal must be clean; nothing may crash, hang or allocate by a bad count.
// The standard type conversions are registered, as the engine registers them at start-up.
//
// With TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: a stream read through the
// class's own tree, and an older layout (other basic types in arrays of structs) with its tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTreeBlob.h"

namespace
{
struct Part
{
    int16_t m_Small = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    core::string m_Label;
    bool m_On = false;

    static const char* GetTypeString() { return "Part"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Small, "m_Small");
        transfer.Align();
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_On, "m_On");
        transfer.Align();
    }
};

struct Target
{
    int32_t m_Int = 0;
    float m_Float = 0;
    double m_Double = 0;
    uint8_t m_Byte = 0;
    bool m_Flag = false;
    core::string m_Name;
    dynamic_array<int32_t> m_Numbers{kMemTempAlloc};
    dynamic_array<bool> m_Bools{kMemTempAlloc};
    std::vector<core::string> m_Words;
    std::vector<Part> m_Parts;
    std::vector<std::vector<Part>> m_Nested;
    Matrix4x4f m_Matrix{};
    uint64_t m_Big = 0;
    int32_t m_ReferenceID = 0;

    static const char* GetTypeString() { return "Target"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Bools, "m_Bools");
        transfer.Align();
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Parts, "m_Parts");
        transfer.Transfer(m_Nested, "m_Nested");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_ReferenceID, "m_FileID");
    }
};

// An older layout of Part and Target: numbers stored with other basic types.
struct OldPart
{
    int32_t m_Small = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    uint8_t m_On = 0;

    static const char* GetTypeString() { return "Part"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Small, "m_Small");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_On, "m_On");
        transfer.Align();
    }
};

struct OldTarget
{
    int16_t m_Int = 0;
    int32_t m_Float = 0;
    float m_Double = 0;
    std::vector<OldPart> m_Parts;
    uint32_t m_Big = 0;

    static const char* GetTypeString() { return "Target"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Align();
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Parts, "m_Parts");
        transfer.Transfer(m_Big, "m_Big");
    }
};

template <class T>
void AppendStream(T& value, std::vector<uint8_t>& out)
{
    BinaryWrite writer;
    writer.Transfer(value, "Base");
    out.insert(out.end(), writer.GetData(), writer.GetData() + writer.GetSize());
}

void WriteSeed(const char* folder, const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(std::string(folder) + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const char* folder)
{
    Target target;
    target.m_Int = 7;
    target.m_Name = "seed";
    target.m_Numbers.push_back(3);
    target.m_Parts.resize(3);
    target.m_Parts[1].m_Label = "part";
    std::vector<uint8_t> own{0};
    AppendStream(target, own);
    WriteSeed(folder, "own-tree", own);

    OldTarget old;
    old.m_Int = -3;
    old.m_Float = 12;
    old.m_Double = 0.5f;
    for (int32_t i = 0; i < 4; ++i)
    {
        OldPart part;
        part.m_Small = 1000 * i;
        part.m_On = static_cast<uint8_t>(i);
        old.m_Parts.push_back(part);
    }
    old.m_Big = 0xFFFFFFFFu;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.Transfer(old, "Base");
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    WriteTypeTree(tree, blob, 22, false);
    std::vector<uint8_t> older{2};
    older.insert(older.end(), blob.begin(), blob.end());
    AppendStream(old, older);
    WriteSeed(folder, "older-tree", older);
}

const TypeTree& TargetTree()
{
    static TypeTree* tree = []
    {
        TypeTree* generated = new TypeTree();
        Target target;
        TypeTreeGenerate generate(*generated);
        generate.Transfer(target, "Base");
        return generated;
    }();
    return *tree;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    RegisterStandardTypeConversions();
    TargetTree();
    if (const char* seeds = getenv("TEVRA_FUZZ_SEED_DIR"))
        WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) ? kTransferSwapEndian : 0;
    Target target;
    if ((mode & 2) == 0)
    {
        SafeBinaryRead reader(TargetTree(), data + 1, size - 1, options);
        reader.Transfer(target, "Base");
        return 0;
    }
    const uint8_t* cursor = data + 1;
    TypeTree stored;
    if (!ReadTypeTree(stored, cursor, data + size, 22, false))
        return 0;
    SafeBinaryRead reader(stored, cursor, static_cast<size_t>(data + size - cursor), options);
    reader.Transfer(target, "Base");
    return 0;
}
