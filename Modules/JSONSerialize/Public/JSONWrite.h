#pragma once
// Turns records into JSON text through their transfer functions. Construction makes a document
// whose root is an empty object; each transfer of a named member adds one member to the current
// object (or one element to the current array), in transfer order; OutputToString gives the
// compact or the 4-space indented text, as often as asked.
//
//   JSONWrite writer;
//   event.Transfer(writer);
//   core::string text;
//   writer.OutputToString(text);
//
// Number text: integers in decimal; doubles as the shortest digits that read back to the same
// value ("1.5", "100.0", "1e21", "0.000001", "1e-7"), zero of either sign "0.0", and "NaN",
// "Infinity", "-Infinity". A float is widened to double first (0.1f is 0.10000000149011612).
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONValueForms.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"

class JSONWrite
{
public:
    enum OutputFlags : uint32_t
    {
        kOutputCompact = 0,
        kOutputIndented = 1,
    };

    // text is kept (copied) for the caller; the writer does not read it.
    explicit JSONWrite(uint32_t options = kTransferNoOptions, const char* text = nullptr);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsRemapping() { return false; }
    uint32_t GetFlags() const { return m_Options; }

    void PushFrame(uint32_t metaFlags);
    void PopFrame() { m_Frames.pop_back(); }
    uint32_t GetMetaFlags() const { return m_Frames.back().metaFlags; }

    // Adds node to parent: a new member of an object (name copied, duplicates kept), an element
    // at the end of an array (name ignored); any other parent logs "Unexpected node type." and
    // drops node. node is left empty.
    void AppendToNode(JSONValue& parent, const char* name, JSONValue& node);
    // Adds "serializedVersion" holding the version as a decimal string to the current node.
    void SetVersion(int32_t version);
    // Replaces the current node by a copy of text.
    void SetStringValue(const char* text);
    // A named object outside the member transfers: members transferred until EndObject go into
    // it, and EndObject adds it to the enclosing named object (or the root).
    void BeginObject(const char* name);
    void EndObject();
    void Align() {}
    bool WritesBackReferences() const { return false; }
    // The body of an object reference: "m_FileID" the instance ID and "m_PathID" 0, or under
    // kTransferFileReferences the persistent manager's file index and local ID ((0, 0) for 0 or
    // an unknown object).
    void TransferObjectReference(int32_t& instanceID);

    // The text of the whole document (flags: kOutputIndented for the indented form).
    void OutputToString(core::string& out, uint32_t flags = kOutputCompact) const;

    JSONValue& GetCurrentNode() { return *m_CurrentNode; }
    void SetCurrentNode(JSONValue& node) { m_CurrentNode = &node; }
    JSONValueAllocator& GetAllocator() { return m_Allocator; }
    const JSONDocument& GetDocument() const { return m_Document; }

    // Adds the named member holding data's JSON form to the current node.
    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        if ((metaFlags & kMetaSkipInFlaggedTransfers) != 0 && (m_Options & kTransferSkipFlaggedFields) != 0)
            return;
        PushFrame(metaFlags);
        JSONValue* parent = m_CurrentNode;
        JSONValue node(rapidjson::kObjectType);
        m_CurrentNode = &node;
        WriteBody(data);
        AppendToNode(*parent, name, node);
        PopFrame();
        m_CurrentNode = parent;
    }

    template <class Container>
    void TransferArray(Container& data, const char* name, uint32_t metaFlags = kMetaNone)
    {
        static_assert(kIsSerializedArray<Container>);
        Transfer(data, name, metaFlags);
    }

    // The body of a value of T into the current node.
    template <class T>
    void WriteBody(T& data)
    {
        JSONValue& node = *m_CurrentNode;
        if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> value = static_cast<std::underlying_type_t<T>>(data);
            WriteBody(value);
        }
        else if constexpr (std::is_same_v<T, bool>)
            node.SetBool(data);
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        {
            if constexpr (std::is_signed_v<T>)
                node.SetInt(static_cast<int32_t>(data));
            else if (sizeof(T) == 1 && (GetMetaFlags() & kMetaBoolean) != 0)
                node.SetBool(data != 0);
            else
                node.SetUint(static_cast<uint32_t>(data));
        }
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        {
            if ((GetMetaFlags() & 0x1000000u) != 0)
                WriteHex64(&data);
            else if constexpr (std::is_signed_v<T>)
                node.SetInt64(static_cast<int64_t>(data));
            else
                node.SetUint64(static_cast<uint64_t>(data));
        }
        else if constexpr (std::is_floating_point_v<T>)
            node.SetDouble(static_cast<double>(data));
        else if constexpr (std::is_same_v<T, core::string>)
            SetStringValue(data.c_str());
        else if constexpr (kIsSerializedArray<T>)
        {
            node.SetArray();
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (kHasJSONForm<T>)
            JSONForm<T>::Transfer(data, *this);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

private:
    struct NamedObject
    {
        JSONValue node;
        core::string name;
    };
    struct Frame
    {
        uint32_t metaFlags;
    };

    void WriteHex64(const void* value);

    uint32_t m_Options;
    std::vector<NamedObject> m_NamedObjects;
    dynamic_array<Frame> m_Frames;
    JSONValue* m_CurrentNode = nullptr;
    core::string m_Text;
    JSONValueAllocator m_Allocator;
    JSONDocument m_Document;
};
