#pragma once
// Fills records from JSON text through their transfer functions. The text is parsed once, at
// construction; each transfer of a named member looks the member up in the current JSON object,
// makes it the current node while the value is read, and restores the enclosing node afterwards.
// A member the text does not hold leaves the value as it was; DidReadLastProperty tells whether
// the last transfer found its member. A text that does not parse (syntax error, two root values,
// a comment) reads nothing and reports nothing. The tokens NaN, Inf and Infinity (with an
// optional minus sign) are numbers.
//
//   JSONRead reader(text);
//   settings.Transfer(reader);
//
// Values of another kind convert by fixed rules (numbers saturate or wrap, strings are parsed);
// an array member holding neither an array nor null logs "Unexpected node type.". A text nested
// deeper than kJSONMaxNestingDepth is refused with an error, as if it did not parse.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Modules/JSONSerialize/Public/JSONValueForms.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"
#include "Runtime/Serialize/TransferFlags.h"

// Texts nested deeper than this (arrays and objects) are refused with an error.
inline constexpr size_t kJSONMaxNestingDepth = 512;

class ManagedReferencesRegistry;
class RenamedFieldTable;

class JSONRead
{
public:
    struct Frame
    {
        int32_t dataVersion; // -1 until looked up
        uint32_t metaFlags;
    };

    // Parses a copy of text's strings (text may go away after construction).
    explicit JSONRead(const char* text, uint32_t options = kTransferNoOptions, MemLabelId label = kMemTempAlloc);
    // inPlace: strings are unescaped inside text, which must outlive the reader.
    JSONRead(char* text, uint32_t options, MemLabelId label, bool inPlace);
    ~JSONRead();
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    uint32_t GetFlags() const { return m_Options; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // The parsed document; its root is null after a failed parse.
    const JSONDocument& GetDocument() const { return m_Document; }
    // Whether the text failed to parse (a text refused for its nesting does not count).
    bool HasParseError() const { return m_ParseFailed; }

    bool DidReadLastProperty() const { return m_DidReadLastProperty; }

    // The child of node for name: the first member of that name of an object; for an array the
    // element under the array cursor, which advances (none past the end); none otherwise.
    const JSONValue* FindMember(const JSONValue* node, const char* name);
    // FindMember, then the former names registered for (typeName, name): the reader's own table
    // first, then the engine's.
    const JSONValue* FindMemberWithConversions(const char* typeName, const JSONValue* node, const char* name);

    void PushFrame(uint32_t metaFlags);
    void PopFrame() { m_Frames.pop_back(); }
    uint32_t GetMetaFlags() const { return m_Frames.back().metaFlags; }
    // The version of the value being read: its "serializedVersion" member (1 when absent or -1),
    // looked up once per value.
    int32_t GetDataVersion();
    // Records the version a type body declares; reading does not depend on it.
    void SetVersion(int32_t version) { m_DeclaredVersion = version; }
    bool IsOldVersion(int32_t version) { return GetDataVersion() == version; }
    bool IsVersionSmallerOrEqual(int32_t version) { return GetDataVersion() <= version; }
    void Align() {}
    bool WritesBackReferences() const { return true; }
    // The body of an object reference in the current node: "m_FileID" is the instance ID
    // ("m_PathID" is read and dropped); under kTransferFileReferences the pair is a file index
    // and local ID, turned into an instance ID by the persistent manager (0 without one).
    void TransferObjectReference(int32_t& instanceID);

    // The registry of the objects that fields hold by reference, attached by the code that runs a
    // script object's fields over the reader (none otherwise: such fields are then skipped), and
    // the number of objects the text holds for it, which bounds the IDs the fields may name.
    void SetManagedReferences(ManagedReferencesRegistry* registry, int32_t entryCount)
    {
        m_ManagedReferences = registry;
        m_ManagedReferenceEntries = entryCount;
    }
    ManagedReferencesRegistry* GetManagedReferences() const { return m_ManagedReferences; }
    int32_t GetManagedReferenceEntries() const { return m_ManagedReferenceEntries; }

    // The reader's own former names, tried before the engine's table when a member is missing
    // (none by default). The table must outlive the reader.
    void SetNameConversions(const RenamedFieldTable* table) { m_NameConversions = table; }

    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JSONValue* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    void SetCurrentTypeName(const char* typeName) { m_CurrentTypeName = typeName; }

    // Reads the named member of the current object into data (see the header comment). A null
    // name takes the next element of the current array. useOwnTypeName keys the former-name
    // lookup by T's type name instead of the enclosing value's.
    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kMetaNone, bool useOwnTypeName = false)
    {
        const JSONValue* member = BeginMember(name, metaFlags, useOwnTypeName ? JSONTypeName<T>() : m_CurrentTypeName);
        if (member == nullptr)
            return;
        const JSONValue* parent = m_CurrentNode;
        const char* parentType = m_CurrentTypeName;
        m_CurrentNode = member;
        m_CurrentTypeName = JSONTypeName<T>();
        PushFrame(metaFlags);
        ReadBody(data);
        PopFrame();
        m_CurrentNode = parent;
        m_CurrentTypeName = parentType;
        m_DidReadLastProperty = true;
    }

    // The same for a native array (dynamic_array or std::vector).
    template <class Container>
    void TransferArray(Container& data, const char* name, uint32_t metaFlags = kMetaNone, bool useOwnTypeName = false)
    {
        static_assert(kIsSerializedArray<Container>);
        Transfer(data, name, metaFlags, useOwnTypeName);
    }

    // A member entered by hand (script-object transfers): EnterMember finds the named member
    // and makes it the current node with typeName and a frame of metaFlags; false, with nothing
    // changed, when there is nothing to read. LeaveMember restores the enclosing node and sets
    // the found flag.
    struct EnteredMember
    {
        const JSONValue* parent;
        const char* parentType;
    };
    bool EnterMember(const char* name, uint32_t metaFlags, const char* typeName, EnteredMember& entered)
    {
        const JSONValue* member = BeginMember(name, metaFlags, m_CurrentTypeName);
        if (member == nullptr)
            return false;
        entered = EnteredMember{m_CurrentNode, m_CurrentTypeName};
        m_CurrentNode = member;
        m_CurrentTypeName = typeName;
        PushFrame(metaFlags);
        return true;
    }
    void LeaveMember(const EnteredMember& entered)
    {
        PopFrame();
        m_CurrentNode = entered.parent;
        m_CurrentTypeName = entered.parentType;
        m_DidReadLastProperty = true;
    }
    // Logs the error of an array member that holds neither an array nor null.
    void LogUnexpectedNodeType();

    // The conversions of the current node, for readers that walk the document themselves.
    uint32_t ReadUnsignedValue();
    void ReadStringValue(core::string& out);

    // The body of a value of T read from the current node.
    template <class T>
    void ReadBody(T& data)
    {
        if constexpr (std::is_enum_v<T>)
        {
            std::underlying_type_t<T> value = static_cast<std::underlying_type_t<T>>(data);
            ReadBody(value);
            data = static_cast<T>(value);
        }
        else if constexpr (std::is_same_v<T, bool>)
            data = ReadTruthValue(*m_CurrentNode);
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        {
            if constexpr (std::is_signed_v<T>)
                data = static_cast<T>(ReadSignedRule(*m_CurrentNode));
            else
                data = static_cast<T>(ReadUnsignedRule(*m_CurrentNode, (GetMetaFlags() & kMetaBoolean) != 0));
        }
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
            Read64(&data, std::is_signed_v<T>);
        else if constexpr (std::is_same_v<T, float>)
            data = ReadFloat(*m_CurrentNode);
        else if constexpr (std::is_same_v<T, double>)
            data = ReadDouble(*m_CurrentNode);
        else if constexpr (std::is_same_v<T, core::string>)
            ReadStringValue(data);
        else if constexpr (kIsSerializedArray<T>)
            ReadArrayBody(data);
        else if constexpr (kHasJSONForm<T>)
            JSONForm<T>::Transfer(data, *this);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    // Conversion rules of single nodes.
    static int32_t ReadSignedRule(const JSONValue& node);
    static uint32_t ReadUnsignedRule(const JSONValue& node, bool booleanFlag);
    static uint8_t ReadTruthValue(const JSONValue& node);
    static float ReadFloat(const JSONValue& node);
    static double ReadDouble(const JSONValue& node);

private:
    void Construct(char* text, const char* constText, bool inPlace);
    // Clears the found flag, applies the skip rule and finds the member; null when there is
    // nothing to read.
    const JSONValue* BeginMember(const char* name, uint32_t metaFlags, const char* typeName);
    // 64-bit integers (hex flag, signed or unsigned rules); value points at 8 bytes.
    void Read64(void* value, bool isSigned);

    template <class Container>
    void ReadArrayBody(Container& data)
    {
        using Element = typename Container::value_type;
        const JSONValue& node = *m_CurrentNode;
        if (node.IsNull())
        {
            data.clear();
            return;
        }
        if (!node.IsArray())
        {
            LogUnexpectedNodeType();
            return;
        }
        const size_t count = node.Size();
        // Elements added by growing start zeroed (value-initialised), so that members the
        // JSON leaves out never hold stale memory.
        if constexpr (requires { data.resize_initialized(count, JSONElementDefault<Element>::Make()); })
            data.resize_initialized(count, JSONElementDefault<Element>::Make());
        else
            data.resize(count, JSONElementDefault<Element>::Make());
        const char* arrayType = m_CurrentTypeName;
        m_CurrentTypeName = JSONTypeName<Element>();
        for (size_t i = 0; i < count; ++i)
        {
            m_CurrentNode = &node[static_cast<rapidjson::SizeType>(i)];
            // Each element is a value of its own: its version is looked up in it.
            PushFrame(0);
            ReadBody(data[i]);
            PopFrame();
        }
        m_CurrentNode = &node;
        m_CurrentTypeName = arrayType;
    }

    uint32_t m_Options;
    MemLabelId m_Label;
    ManagedReferencesRegistry* m_ManagedReferences = nullptr;
    int32_t m_ManagedReferenceEntries = 0;
    int32_t m_DeclaredVersion = 0;
    const char* m_CurrentTypeName = nullptr;
    bool m_DidReadLastProperty = false;
    const JSONValue* m_CurrentNode = nullptr;
    dynamic_array<Frame> m_Frames;
    dynamic_array<const JSONValue*> m_EnclosingNodes;
    const RenamedFieldTable* m_NameConversions = nullptr;
    JSONDocument m_Document;
    bool m_ParseFailed = false;
    dynamic_array<uint32_t> m_ArrayCursors;
};
