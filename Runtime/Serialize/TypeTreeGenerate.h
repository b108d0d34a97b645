#pragma once
// Builds the type tree of an object from its transfer function: every Transfer call opens a
// node (field name, type name), the field's own transfer adds the children, and the node closes
// with its byte size (the sum of its children's, or -1 when any of them varies). Padding is
// not counted: a field followed by padding carries kMetaAlignAfter and its ancestors
// kMetaAnyChildAligns. Each node gets the next running index and, for fields inside the object,
// its byte offset.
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

struct StreamingInfo;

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

    // The object whose fields are described: fields inside [object, object + size) record their
    // byte offset in the tree; fields inside the script object record theirs with the top bit
    // set.
    void SetNativeObject(const void* object, size_t size);
    void SetScriptObject(const void* object, size_t size);

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        if constexpr (requires { SerializeTraits<T>::kIsObjectReference; })
        {
            BeginObjectReference(name, SerializeTraits<T>::GetReferencedType(), &data, metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
        }
        else
        {
            BeginTransfer(name, SerializeTypeName<T>(), &data, metaFlags);
            TransferChildren(data);
        }
        EndTransfer();
    }

    // The root of an object: the root node "Base" typed by the class name, holding its fields.
    template <class T>
    void TransferRoot(T& object, const TypeRecord* type)
    {
        if (m_NativeObject == nullptr)
            SetNativeObject(&object, sizeof(T));
        BeginTransfer("Base", RootTypeName(type), &object, kMetaNone);
        object.Transfer(*this);
        EndTransfer();
    }

    // Opens a node under the current one (the first call names the root); the caller sets its
    // byte size for leaves. The node inherits its parent's meta flags.
    void BeginTransfer(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void BeginTransfer(const char* name, const char* typeName, uint32_t metaFlags)
    {
        BeginTransfer(name, typeName, nullptr, metaFlags);
    }
    void EndTransfer();
    // An array node with its "size" child; the caller then transfers one element "data".
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, uint32_t metaFlags);
    void EndArrayTransfer();
    void SetCurrentByteSize(int32_t byteSize);
    // ORs meta flags into the current node.
    void AddMetaFlag(uint32_t flags);
    // ORs type flags into the current node (TypeTreeNode: array, reference kinds).
    void AddTypeFlags(uint8_t flags);
    // The version the current node carries.
    void SetVersion(int16_t version);
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int16_t) const { return false; }
    bool IsVersionSmallerOrEqual(int16_t) const { return false; }
    // The stream continues at a multiple of 4: the current node's last child is marked.
    void Align();

    // m_FileID ("int", 4 bytes) and m_PathID ("SInt64", 8 bytes) under the open node.
    void TransferObjectReference(int32_t& instanceID);
    // A byte blob whose layout the tree does not describe: "TypelessData" array of "UInt8".
    void TransferTypelessSize(int32_t& size, const char* name, uint32_t metaFlags = kMetaNone);
    void TransferTypelessBytes(int32_t count, void* bytes);
    // A reference to data kept outside the object: offset, size and path.
    void TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t metaFlags = kMetaNone);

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
            AddArray<char>(kMetaHideInEditor);
            Align();
        }
        else if constexpr (kIsSerializedArray<T>)
            AddArray<typename T::value_type>(kMetaNone);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    template <class Element>
    void AddArray(uint32_t metaFlags)
    {
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    void BeginObjectReference(const char* name, const TypeRecord* referencedType, const void* address,
                              uint32_t metaFlags);
    static const char* RootTypeName(const TypeRecord* type);

    TypeTree& m_Tree;
    uint32_t m_Options;
    int m_Current; // the open node; -1 before the root opens
    dynamic_array<int> m_Open;
    const uint8_t* m_NativeObject = nullptr;
    size_t m_NativeSize = 0;
    const uint8_t* m_ScriptObject = nullptr;
    size_t m_ScriptSize = 0;
    uint32_t m_Position = 0;
    int32_t m_NextIndex = 0;
    bool m_Typeless = false;
};
