/*
 * Parses JSON text into a document and answers the lookups and value conversions that the transfer
 * templates of JSONRead ask for. Construction parses the whole text through a builder that counts
 * nesting; a failure leaves a null root, in which no member is found. After that, BeginMember
 * finds a node, the caller makes it current and pushes a frame, and the Read functions convert it
 * by its JSON kind. Frames carry the meta flags and the cached data version, so each push needs
 * its pop, and the bottom frame must stay.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include <cmath>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ObjectReferenceFieldsRead.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The parse recurses one level per array or object, and stops at the nesting limit (a few dozen
// bytes of stack per level in an optimised build).
constexpr unsigned kJSONParseFlags = rapidjson::kParseNanAndInfFlag;
// Starting size in bytes of the document's parse stack, which grows when needed.
constexpr size_t kJSONParseStackCapacity = 1024;
constexpr size_t kJSONReserveFrames = 64;

// Builds the document from the parser's events and stops the parse at the first array or object
// nested deeper than the limit, so that the text is refused before its document is walked.
class JSONDepthLimitedBuilder
{
public:
    explicit JSONDepthLimitedBuilder(JSONDocument& document) : m_Document(document) {}
    bool TooDeep() const { return m_TooDeep; }

    bool Null() { return m_Document.Null(); }
    bool Bool(bool b) { return m_Document.Bool(b); }
    bool Int(int i) { return m_Document.Int(i); }
    bool Uint(unsigned u) { return m_Document.Uint(u); }
    bool Int64(int64_t i) { return m_Document.Int64(i); }
    bool Uint64(uint64_t u) { return m_Document.Uint64(u); }
    bool Double(double d) { return m_Document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
    // Enter runs first: when it refuses, the document never sees the event, and the false result
    // makes the parser stop.
    bool StartObject() { return Enter() && m_Document.StartObject(); }
    bool EndObject(rapidjson::SizeType memberCount)
    {
        // The parser sends an end event only for a container whose start was accepted, so the
        // depth never drops below 0.
        --m_Depth;
        return m_Document.EndObject(memberCount);
    }
    bool StartArray() { return Enter() && m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType elementCount)
    {
        --m_Depth;
        return m_Document.EndArray(elementCount);
    }

private:
    bool Enter()
    {
        // The outermost container is level 1. With a limit of 512, the 512th open container passes
        // and the 513th stops the parse.
        if (++m_Depth <= kJSONMaxNestingDepth)
            return true;
        m_TooDeep = true;
        return false;
    }

    JSONDocument& m_Document;
    size_t m_Depth = 0;
    bool m_TooDeep = false;
};

// Parses stream into document (left as it was when the text does not parse); false on any
// error, tooDeep telling whether the error was the nesting limit.
template <unsigned kFlags, class Stream>
bool ParseWithDepthLimit(JSONDocument& document, Stream& stream, bool& tooDeep)
{
    bool parsed = false;
    auto generate = [&](JSONDocument& target)
    {
        JSONDepthLimitedBuilder builder(target);
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator> reader;
        // A stop by the builder looks like any other parse error here, which is why the builder is
        // asked separately whether the depth caused it.
        parsed = !reader.Parse<kFlags>(stream, builder).IsError();
        tooDeep = builder.TooDeep();
        return parsed;
    };
    // Populate takes over the built root only when generate returns true, so a half-built tree is
    // dropped.
    document.Populate(generate);
    return parsed;
}

// A double truncated toward zero into 0..4294967295 (NaN gives 0).
uint32_t SaturateToUInt32(double value)
{
    // Written as a negated comparison because NaN fails every ordering test and so lands here with
    // zero and the negatives.
    if (!(value > 0.0))
        return 0;
    // Converting a double outside the target's range is undefined in C++, so the bound comes
    // before the cast. 4294967295.5 still passes and truncates to 4294967295.
    if (value >= 4294967296.0)
        return 4294967295u;
    return static_cast<uint32_t>(value);
}
} // namespace

JSONRead::JSONRead(const char* text, uint32_t options, MemLabelId label)
    : m_Options(options), m_Label(label), m_Frames(kMemTempAlloc), m_EnclosingNodes(kMemTempAlloc),
      m_Document(rapidjson::kNullType, nullptr, kJSONParseStackCapacity), m_ArrayCursors(kMemTempAlloc)
{
    Construct(nullptr, text, false);
}

JSONRead::JSONRead(char* text, uint32_t options, MemLabelId label, bool inPlace)
    : m_Options(options), m_Label(label), m_Frames(kMemTempAlloc), m_EnclosingNodes(kMemTempAlloc),
      m_Document(rapidjson::kNullType, nullptr, kJSONParseStackCapacity), m_ArrayCursors(kMemTempAlloc)
{
    Construct(text, text, inPlace);
}

JSONRead::~JSONRead() = default;

void JSONRead::Construct(char* text, const char* constText, bool inPlace)
{
    m_Frames.reserve(kJSONReserveFrames);
    m_EnclosingNodes.reserve(kJSONReserveFrames);
    // The bottom frame lets GetMetaFlags and GetDataVersion use back() before a member has been
    // entered.
    m_Frames.push_back(Frame{-1, 0});
    m_ArrayCursors.push_back(0);
    // The parse fills m_Document in place, so this pointer to the root stays right whatever the
    // outcome.
    m_CurrentNode = &m_Document;
    // Documents are built, walked and copied recursively: a text nested deeper than any engine
    // record is refused by the parse itself as soon as it gets that deep, before it can exhaust
    // the stack.
    bool parsed = true, tooDeep = false;
    if (inPlace && text != nullptr)
    {
        // The parser writes unescaped strings over text and the document points into it, hence the
        // lifetime rule for the caller's buffer.
        rapidjson::InsituStringStream stream(text);
        parsed = ParseWithDepthLimit<kJSONParseFlags | rapidjson::kParseInsituFlag>(m_Document, stream, tooDeep);
    }
    else if (constText != nullptr)
    {
        rapidjson::StringStream stream(constText);
        parsed = ParseWithDepthLimit<kJSONParseFlags>(m_Document, stream, tooDeep);
    }
    if (parsed)
        return;
    m_Document.SetNull();
    // A text refused for its depth did not parse either: callers that test the parse see it.
    m_ParseFailed = true;
    if (tooDeep)
        TEVRA_LOG_ERROR("JSON text nested deeper than %u levels; nothing is read", static_cast<unsigned>(kJSONMaxNestingDepth));
}

const JSONValue* JSONRead::FindMember(const JSONValue* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = strlen(name);
        // Members are scanned in text order, so of duplicate names the first wins, and a lookup
        // costs time in proportion to the member count.
        for (JSONValue::ConstMemberIterator it = node->MemberBegin(); it != node->MemberEnd(); ++it)
        {
            const JSONValue& memberName = it->name;
            if (memberName.GetStringLength() == length && memcmp(memberName.GetString(), name, length) == 0)
                return &it->value;
        }
        return nullptr;
    }
    // The name plays no part for an array: each call hands out the next element.
    if (node->IsArray())
    {
        // The cursor is bounded by the array: past its end there is no element.
        uint32_t& cursor = m_ArrayCursors.back();
        if (cursor >= node->Size())
            return nullptr;
        return &(*node)[cursor++];
    }
    return nullptr;
}

const JSONValue* JSONRead::FindMemberWithConversions(const char* typeName, const JSONValue* node, const char* name)
{
    const JSONValue* found = FindMember(node, name);
    // Former names are tried only for a named member of a known type, so running off the end of an
    // array returns here.
    if (found != nullptr || typeName == nullptr || name == nullptr)
        return found;
    core::string oldName;
    if (m_NameConversions != nullptr)
    {
        // n counts through the former names of one field until the table has no more; the first
        // one present in the node wins.
        for (size_t n = 0; m_NameConversions->FindOldName(typeName, name, n, oldName); ++n)
        {
            found = FindMember(node, oldName.c_str());
            if (found != nullptr)
                return found;
        }
    }
    for (size_t n = 0; FindRenamedFieldOldName(typeName, name, n, oldName); ++n)
    {
        found = FindMember(node, oldName.c_str());
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

void JSONRead::PushFrame(uint32_t metaFlags)
{
    const uint32_t inherited = m_Frames.size() != 0 ? m_Frames.back().metaFlags : 0;
    // Flags add up going inward. ReadArrayBody pushes 0 for each element, so a flag set on an
    // array member reaches its elements only through this OR.
    m_Frames.push_back(Frame{-1, metaFlags | inherited});
}

const JSONValue* JSONRead::BeginMember(const char* name, uint32_t metaFlags, const char* typeName)
{
    // Cleared before any early return, so a skipped or missing member reports false; the caller
    // sets it once the value is read.
    m_DidReadLastProperty = false;
    if ((metaFlags & kMetaSkipInFlaggedTransfers) != 0 && (m_Options & kTransferSkipFlaggedFields) != 0)
        return nullptr;
    // A named lookup stops here unless the node is an object; on an array, FindMember would ignore
    // the name and use up an element.
    if (name != nullptr && (m_CurrentNode == nullptr || !m_CurrentNode->IsObject()))
        return nullptr;
    return FindMemberWithConversions(typeName, m_CurrentNode, name);
}

int32_t JSONRead::GetDataVersion()
{
    Frame& frame = m_Frames.back();
    if (frame.dataVersion != -1)
        return frame.dataVersion;
    const JSONValue* found = nullptr;
    // The object test matters: FindMember on an array would advance the cursor just by asking for
    // the version.
    if (m_CurrentNode != nullptr && m_CurrentNode->IsObject())
        found = FindMember(m_CurrentNode, "serializedVersion");
    for (size_t i = m_EnclosingNodes.size(); found == nullptr && i > 0; --i)
    {
        const JSONValue* enclosing = m_EnclosingNodes[i - 1];
        if (enclosing != nullptr && enclosing->IsObject())
            found = FindMember(enclosing, "serializedVersion");
    }
    int32_t version = 1;
    if (found != nullptr)
    {
        // The number 2, the number 2.0 and a string that StringToInt turns into 2 all give version
        // 2; null, booleans and containers give 0.
        if (found->IsInt())
            version = found->GetInt();
        else if (found->IsNumber())
            version = static_cast<int32_t>(SaturateToUInt32(found->GetDouble()));
        else if (found->IsString())
            version = StringToInt(core::string_ref(found->GetString(), found->GetStringLength()));
        else
            version = 0;
        // -1 marks a frame whose version has not been looked up, so it can't be kept as a version.
        if (version == -1)
            version = 1;
    }
    frame.dataVersion = version;
    return version;
}

int32_t JSONRead::ReadSignedRule(const JSONValue& node)
{
    // Numbers that are not an int go through the unsigned range and then wrap: 3000000000 becomes
    // -1294967296, and 2.9 becomes 2.
    if (node.IsInt())
        return node.GetInt();
    if (node.IsNumber())
        return static_cast<int32_t>(SaturateToUInt32(node.GetDouble()));
    if (node.IsString())
        return StringToInt(core::string_ref(node.GetString(), node.GetStringLength()));
    return 0;
}

uint32_t JSONRead::ReadUnsignedRule(const JSONValue& node, bool booleanFlag)
{
    // Values outside the range are clamped, so -1 gives 0 and 5000000000 gives 4294967295.
    // ReadBody then casts to the field's type, where 300 in a uint8_t becomes 44.
    if (node.IsUint())
        return node.GetUint();
    if (node.IsNumber())
        return SaturateToUInt32(node.GetDouble());
    if (node.IsString())
    {
        // Under the boolean flag the two words are tried first; other strings still go on to be
        // parsed as numbers.
        if (booleanFlag)
        {
            if (StrICmp(node.GetString(), "true") == 0)
                return 1;
            if (StrICmp(node.GetString(), "false") == 0)
                return 0;
        }
        return static_cast<uint32_t>(StringToInt(core::string_ref(node.GetString(), node.GetStringLength())));
    }
    // Without the flag a JSON true falls through to 0.
    if (booleanFlag && node.IsBool())
        return node.GetBool() ? 1 : 0;
    return 0;
}

uint8_t JSONRead::ReadTruthValue(const JSONValue& node)
{
    if (node.IsBool())
        return node.GetBool() ? 1 : 0;
    // Any nonzero number is true, 0.5 and NaN included. Strings count only when they match "true",
    // so "1" is false.
    if (node.IsNumber())
        return node.GetDouble() != 0.0 ? 1 : 0;
    if (node.IsString())
        return StrICmp(node.GetString(), "true") == 0 ? 1 : 0;
    return 0;
}

float JSONRead::ReadFloat(const JSONValue& node)
{
    if (node.IsNumber())
        return static_cast<float>(node.GetDouble());
    if (node.IsString())
        return StringToFloat(core::string_ref(node.GetString(), node.GetStringLength()));
    return 0.0f;
}

double JSONRead::ReadDouble(const JSONValue& node)
{
    if (node.IsNumber())
        return node.GetDouble();
    // A string is parsed as a float and then widened, so it carries float precision even in a
    // double field.
    if (node.IsString())
        return static_cast<double>(StringToFloat(core::string_ref(node.GetString(), node.GetStringLength())));
    return 0.0;
}

// Unlike the narrower integers, which become 0, a 64-bit value is left unchanged by null, a
// boolean, an array or an object.
void JSONRead::Read64(void* value, bool isSigned)
{
    const JSONValue& node = *m_CurrentNode;
    if ((GetMetaFlags() & 0x1000000u) != 0)
    {
        // Sixteen hexadecimal digits, lowest byte first; anything but a string of them leaves
        // the value unchanged.
        if (node.IsString() && node.GetStringLength() >= 16)
        {
            // Only the first 16 digits are used, and any further ones are ignored. On a
            // little-endian machine "0100000000000000" reads as 1.
            uint8_t bytes[8] = {};
            HexToBytes(core::string_ref(node.GetString(), 16), 8, bytes);
            memcpy(value, bytes, 8);
        }
        return;
    }
    uint64_t bits;
    // Only integers that fit the field's own signedness keep all 64 bits. Other numbers saturate
    // to 32 bits: 1e10 gives 4294967295, and -5 in an unsigned field gives 0.
    if (isSigned && node.IsInt64())
    {
        const int64_t v = node.GetInt64();
        memcpy(&bits, &v, 8);
    }
    else if (!isSigned && node.IsUint64())
        bits = node.GetUint64();
    else if (node.IsNumber())
        bits = SaturateToUInt32(node.GetDouble());
    else if (node.IsString())
    {
        const int64_t v = StringToInt64(core::string_ref(node.GetString(), node.GetStringLength()));
        memcpy(&bits, &v, 8);
    }
    else
        return;
    memcpy(value, &bits, 8);
}

uint32_t JSONRead::ReadUnsignedValue()
{
    // SetCurrentNode accepts null, so readers walking the document themselves may arrive here
    // without a node.
    return m_CurrentNode != nullptr ? ReadUnsignedRule(*m_CurrentNode, false) : 0;
}

void JSONRead::ReadStringValue(core::string& out)
{
    const JSONValue* node = m_CurrentNode;
    if (node == nullptr)
    {
        out.clear();
        return;
    }
    if (node->IsString())
        out.assign(node->GetString(), strnlen(node->GetString(), node->GetStringLength()));
    else if (node->IsInt())
        out = IntToString(node->GetInt());
    else if (node->IsUint())
        out = UnsignedIntToString(node->GetUint());
    else if (node->IsInt64())
        out = Int64ToString(node->GetInt64());
    else if (node->IsUint64())
        out = UInt64ToString(node->GetUint64());
    else if (node->IsNumber())
        out = FormatString("%f", node->GetDouble());
    else if (node->IsBool())
        out = node->GetBool() ? "true" : "false";
    else
        out.clear();
}

void JSONRead::LogUnexpectedNodeType()
{
    DebugStringToFile("Unexpected node type.", "Modules/JSONSerialize/Public/JSONRead", 322, kLogModeError);
}

void JSONRead::TransferObjectReference(int32_t& instanceID)
{
    // The reader passes itself on, so the reference's object must already be the current node.
    ReadObjectReferenceFields(*this, m_Options, instanceID);
}
