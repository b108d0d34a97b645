#pragma once
// Builds the type tree of an object from its transfer function: every Transfer call opens a
// node (field name, type name), the field's own transfer adds the children, and the node closes
// with its byte size (the sum of its children's, or -1 when any of them varies).
//
//   TypeTree tree;
//   TypeTreeGenerate generate(tree);
//   object->VirtualTransfer(generate);     // one node "Base" typed by the class name
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

struct TypeRecord;

class TypeTreeGenerate
{
public:
    explicit TypeTreeGenerate(TypeTree& tree, uint32_t options = kTransferNoOptions);
    TypeTreeGenerate(const TypeTreeGenerate&) = delete;
    TypeTreeGenerate& operator=(const TypeTreeGenerate&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    bool WritesBackReferences() const { return false; }
    uint32_t GetFlags() const { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        if constexpr (requires { SerializeTraits<T>::kIsObjectReference; })
        {
            BeginObjectReference(name, SerializeTraits<T>::GetReferencedType(), metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
        }
        else
        {
            BeginTransfer(name, SerializeTypeName<T>(), metaFlags);
            TransferChildren(data);
        }
        EndTransfer();
    }

    // The root of an object: one node "Base" typed by the class name, holding its fields.
    template <class T>
    void TransferRoot(T& object, const TypeRecord* type)
    {
        BeginTransfer("Base", RootTypeName(type), kMetaNone);
        object.Transfer(*this);
        EndTransfer();
    }

    // Opens a node under the current one; the caller sets its byte size for leaves.
    void BeginTransfer(const char* name, const char* typeName, uint32_t metaFlags);
    void EndTransfer();
    void SetCurrentByteSize(int32_t byteSize);
    // The class version the current node carries.
    void SetVersion(int16_t version);
    // The last closed field is followed by padding to a multiple of 4.
    void Align();

    // m_FileID ("int", 4 bytes) and m_PathID ("SInt64", 8 bytes) under the open node.
    void TransferObjectReference(int32_t& instanceID);

    // Plain-stream operations that field transfers may call; they add nothing to the tree.
    template <class T>
    void TransferBasicData(const T&)
    {
    }
    bool ValidateCount(uint64_t, size_t) { return true; }
    void Write(const void*, size_t) {}

    TypeTree& GetTypeTree() { return m_Tree; }

private:
    template <class T>
    void TransferChildren(T& data)
    {
        if constexpr (kIsSerializedBasicType<T>)
            SetCurrentByteSize(static_cast<int32_t>(sizeof(T)));
        else if constexpr (std::is_same_v<T, core::string>)
        {
            // The characters are padded to a multiple of 4.
            AddArray<char>();
            Align();
        }
        else if constexpr (kIsSerializedArray<T>)
            AddArray<typename T::value_type>();
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    template <class Element>
    void AddArray()
    {
        BeginTransfer("Array", "Array", kMetaNone);
        int32_t size = 0;
        Transfer(size, "size");
        Element element{};
        Transfer(element, "data");
        EndTransfer();
    }

    void BeginObjectReference(const char* name, const TypeRecord* referencedType, uint32_t metaFlags);
    static const char* RootTypeName(const TypeRecord* type);

    TypeTree& m_Tree;
    uint32_t m_Options;
    dynamic_array<int> m_Stack;
    int m_LastClosed;
};
