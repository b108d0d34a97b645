#pragma once
// Reads a binary stream through the type tree it was written with, field by field by name: a
// field the stored data does not have is skipped (the object keeps its value), a field stored
// with another basic type is converted, and a stream of the other byte order
// (kTransferSwapEndian) is swapped value by value. The whole stream is checked against the
// tree before anything is read: a truncated or inconsistent stream fails as a whole, with one
// error, and reads nothing.
//
//   SafeBinaryRead reader(storedTree, bytes, size, kTransferFileReferences);
//   object->VirtualTransfer(reader);
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

struct TypeRecord;

class SafeBinaryRead
{
public:
    // Converts a field stored with another type; given the field and the reader positioned on
    // the stored field. Null when no conversion exists (the field is then skipped).
    typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& reader);

    // Results of BeginTransfer.
    enum : int
    {
        kFieldConverted = -1, // stored with another type
        kFieldMissing = 0,
        kFieldMatches = 1,
        kFieldMatchesFixedSize = 2,
    };

    SafeBinaryRead(const TypeTree& storedTree, const void* data, size_t size, uint32_t options = kTransferNoOptions);
    SafeBinaryRead(const SafeBinaryRead&) = delete;
    SafeBinaryRead& operator=(const SafeBinaryRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    bool WritesBackReferences() const { return true; }
    uint32_t GetFlags() const { return m_Options; }
    bool HasError() const { return m_Error; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        (void)metaFlags;
        ConversionFunction conversion = nullptr;
        int result;
        if constexpr (requires { SerializeTraits<T>::kIsObjectReference; })
            result = BeginObjectReference(name);
        else
            result = BeginTransfer(name, SerializeTypeName<T>(), &conversion);
        if (result == kFieldMissing)
            return;
        if (result > 0)
            TransferChildren(data);
        else if constexpr (kIsSerializedBasicType<T>)
            ReadBasic(data, CurrentValue());
        else if (conversion != nullptr)
            conversion(&data, *this);
        EndTransfer();
    }

    // A compound field read member by member whatever type name it was stored under.
    template <class T>
    void TransferIgnoringStoredType(T& data, const char* name)
    {
        if (BeginTransfer(name, SerializeTypeName<T>(), nullptr) == kFieldMissing)
            return;
        TransferChildren(data);
        EndTransfer();
    }

    // The root of an object: the stored node "Base". Missing: nothing is read. Stored under
    // another class name: skipped. While the object's fields are read, a field missing under its
    // current name is looked for under the older names registered for the class
    // (RegisterRenamedField).
    template <class T>
    void TransferRoot(T& object, const TypeRecord* type)
    {
        ConversionFunction conversion = nullptr;
        const int result = BeginTransfer("Base", RootTypeName(type), &conversion);
        if (result == kFieldMissing)
            return;
        const char* outerClassName = m_ClassName;
        m_ClassName = RootTypeName(type);
        if (result > 0)
            object.Transfer(*this);
        else if (conversion != nullptr)
            conversion(&object, *this);
        m_ClassName = outerClassName;
        EndTransfer();
    }

    // Opens the stored child of that name (or of an older name of the field) under the current
    // field.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion);
    void EndTransfer();

    // The version of the current stored field.
    bool IsOldVersion(int16_t version) const;
    bool IsVersionSmallerOrEqual(int16_t version) const;
    void SetVersion(int16_t) {}
    void Align() {}

    // Reads "m_FileID" and "m_PathID" by name; with kTransferFileReferences the pair is turned
    // into an instance ID by the persistent manager, else the file ID is the instance ID.
    void TransferObjectReference(int32_t& instanceID);

    // The current stored field as a basic value (for fields whose traits read plain data).
    template <class T>
    void TransferBasicData(T& data)
    {
        ReadBasic(data, CurrentValue());
    }
    bool ValidateCount(int64_t count, size_t minimumElementSize);
    bool ReadDirect(void* dst, size_t size);

private:
    struct Value
    {
        int32_t node;
        int32_t firstChild;
        int32_t lastChild;
        int32_t nextSibling;
        size_t offset;
        // Arrays of fixed-size basic elements keep no value per element.
        int32_t basicElementCount;
        size_t basicElementOffset;
    };

    bool Parse(int node, size_t& position, int32_t parentValue, int depth);
    int32_t AddValue(int node, size_t offset, int32_t parentValue);
    int32_t CurrentValue() const { return m_Stack.empty() ? -1 : m_Stack.back(); }
    int32_t FindArrayValue(int32_t value) const;
    void Fail(const char* reason, size_t position);
    int BeginObjectReference(const char* name);
    // The stored child of the current field with that name, else with an older name registered
    // for the field of the class being read; -1 when there is none.
    int32_t FindChildValue(const char* name) const;
    int32_t FindChildValueNamed(const char* name) const;
    static const char* RootTypeName(const TypeRecord* type);

    // Reads a stored basic value at an offset, converting from its stored type.
    bool ReadBasicAt(size_t offset, int storedNode, void* out, SerializedBasicType outType);
    template <class T>
    void ReadBasic(T& data, int32_t value)
    {
        if (value < 0)
            return;
        if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> raw = static_cast<std::underlying_type_t<T>>(data);
            ReadBasic(raw, value);
            data = static_cast<T>(raw);
        }
        else
        {
            const Value& v = m_Values[static_cast<size_t>(value)];
            ReadBasicAt(v.offset, v.node, &data, SerializedBasicTypeFromName(SerializeTypeName<T>()));
        }
    }

    template <class T>
    void TransferChildren(T& data)
    {
        if constexpr (kIsSerializedBasicType<T>)
            ReadBasic(data, CurrentValue());
        else if constexpr (std::is_same_v<T, core::string>)
            ReadString(data);
        else if constexpr (kIsSerializedArray<T>)
            ReadArray(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    void ReadString(core::string& data);

    // New elements start value-initialised (references as 0).
    template <class Container>
    static void ResizeContainer(Container& data, size_t count)
    {
        if constexpr (requires { data.resize_initialized(count, true); })
            data.resize_initialized(count, true);
        else
            data.resize(count);
    }

    template <class Container>
    void ReadArray(Container& data)
    {
        using Element = typename Container::value_type;
        const int32_t arrayValue = FindArrayValue(CurrentValue());
        if (arrayValue < 0)
            return;
        const Value& array = m_Values[static_cast<size_t>(arrayValue)];
        const int dataNode = m_Tree.FindChild(array.node, "data");
        if (array.basicElementCount >= 0)
        {
            ResizeContainer(data, static_cast<size_t>(array.basicElementCount));
            if constexpr (kIsSerializedBasicType<Element>)
            {
                const size_t stride = static_cast<size_t>(m_Tree.GetNode(dataNode).byteSize);
                for (int32_t i = 0; i < array.basicElementCount; ++i)
                {
                    if constexpr (std::is_enum_v<Element>)
                    {
                        std::underlying_type_t<Element> raw{};
                        ReadBasicAt(array.basicElementOffset + stride * static_cast<size_t>(i), dataNode, &raw,
                                    SerializedBasicTypeFromName(SerializeTypeName<Element>()));
                        data[static_cast<size_t>(i)] = static_cast<Element>(raw);
                    }
                    else
                        ReadBasicAt(array.basicElementOffset + stride * static_cast<size_t>(i), dataNode,
                                    &data[static_cast<size_t>(i)],
                                    SerializedBasicTypeFromName(SerializeTypeName<Element>()));
                }
            }
            return;
        }
        // One value per element after the "size" value.
        size_t count = 0;
        for (int32_t child = array.firstChild; child >= 0; child = m_Values[static_cast<size_t>(child)].nextSibling)
            count += m_Values[static_cast<size_t>(child)].node == dataNode ? 1 : 0;
        ResizeContainer(data, count);
        size_t index = 0;
        for (int32_t child = array.firstChild; child >= 0; child = m_Values[static_cast<size_t>(child)].nextSibling)
        {
            if (m_Values[static_cast<size_t>(child)].node != dataNode)
                continue;
            m_Stack.push_back(child);
            TransferChildren(data[index++]);
            m_Stack.pop_back();
        }
    }

    const TypeTree& m_Tree;
    const uint8_t* m_Data;
    size_t m_Size;
    uint32_t m_Options;
    bool m_Error;
    dynamic_array<Value> m_Values;     // 0 is the root above the stored "Base"
    dynamic_array<int32_t> m_Stack;    // open values
    const char* m_ClassName = nullptr; // the class whose fields are being read
};
