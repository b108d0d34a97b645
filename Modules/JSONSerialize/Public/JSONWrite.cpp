/*
 * Builds a JSON value tree and turns it into text on request. The templated transfers and the
 * functions here work on one current node: a transfer points it at a fresh value, fills that and
 * appends it to the parent, while BeginObject and EndObject do the same over a stack of named
 * objects. A parallel stack of frames carries the meta flags down to nested values. Output walks
 * the finished tree with a compact or an indented writer.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include <cmath>
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using JSONTextBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JSONAllocator>;
using JSONCompactBase = rapidjson::Writer<JSONTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator,
                                          rapidjson::kWriteNanAndInfFlag>;
using JSONPrettyBase = rapidjson::PrettyWriter<JSONTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JSONAllocator>;

// Zero of either sign is written "0.0": rapidjson would keep the sign of negative zero.
class JSONCompactTextWriter : public JSONCompactBase
{
public:
    explicit JSONCompactTextWriter(JSONTextBuffer& buffer) : JSONCompactBase(buffer) {}
    // Negative zero compares equal to 0.0, so -0.0 also takes the branch that passes the positive
    // literal.
    bool Double(double d) { return JSONCompactBase::Double(d == 0.0 ? 0.0 : d); }
};

class JSONPrettyTextWriter : public JSONPrettyBase
{
public:
    explicit JSONPrettyTextWriter(JSONTextBuffer& buffer) : JSONPrettyBase(buffer) { SetIndent(' ', 4); }
    bool Double(double d)
    {
        if (std::isfinite(d))
            return JSONPrettyBase::Double(d == 0.0 ? 0.0 : d);
        // The indented writer's own flags cannot be widened in this rapidjson: the tokens of
        // NaN and the infinities are written here, as the compact writer writes them.
        PrettyPrefix(rapidjson::kNumberType);
        // NaN is tested first because d < 0 is false for it and would give "Infinity".
        const char* token = std::isnan(d) ? "NaN" : (d < 0 ? "-Infinity" : "Infinity");
        for (const char* p = token; *p != 0; ++p)
            os_->Put(*p);
        return true;
    }
};

constexpr size_t kJSONReserveFrames = 64;
} // namespace

JSONWrite::JSONWrite(uint32_t options, const char* text)
    : m_Options(options), m_Frames(kMemTempAlloc), m_Document(rapidjson::kObjectType, nullptr, 1024)
{
    if (text != nullptr)
        m_Text = text;
    m_NamedObjects.reserve(kJSONReserveFrames);
    m_Frames.reserve(kJSONReserveFrames);
    // The bottom frame has no flags and stays for the writer's life, so PushFrame and GetMetaFlags
    // find a last frame even at the root.
    m_Frames.push_back(Frame{0});
    m_CurrentNode = &m_Document;
}

JSONWrite::~JSONWrite() = default;

void JSONWrite::PushFrame(uint32_t metaFlags)
{
    // Flags accumulate from the enclosing frames. An array transferred with kMetaBoolean passes it
    // on to its elements, although each of those is transferred with kMetaNone.
    m_Frames.push_back(Frame{metaFlags | m_Frames.back().metaFlags});
}

void JSONWrite::AppendToNode(JSONValue& parent, const char* name, JSONValue& node)
{
    if (parent.IsObject())
    {
        JSONValue key;
        // The key is copied into the allocator, since the caller's name may not outlive the call,
        // as with the name of a stack entry that EndObject pops. AddMember and PushBack then move
        // the node's content and leave it null.
        key.SetString(name != nullptr ? name : "", m_Allocator);
        parent.AddMember(key, node, m_Allocator);
    }
    else if (parent.IsArray())
        parent.PushBack(node, m_Allocator);
    else
    {
        DebugStringToFile("Unexpected node type.", "Modules/JSONSerialize/Public/JSONWrite", 36, kLogModeError);
        node.SetNull();
    }
}

void JSONWrite::SetVersion(int32_t version)
{
    char text[256];
    SnprintfSafe(text, sizeof(text), "%d", version);
    JSONValue value;
    // The allocator overload copies the characters; the local buffer is gone once this returns.
    value.SetString(text, m_Allocator);
    AppendToNode(*m_CurrentNode, "serializedVersion", value);
}

void JSONWrite::SetStringValue(const char* text)
{
    m_CurrentNode->SetString(text != nullptr ? text : "", m_Allocator);
}

// The eight bytes are taken in memory order, so on a little-endian machine the value 1 becomes
// "0100000000000000".
void JSONWrite::WriteHex64(const void* value)
{
    core::string hex;
    BytesToHex(value, 8, hex);
    m_CurrentNode->SetString(hex.c_str(), static_cast<rapidjson::SizeType>(hex.size()), m_Allocator);
}

void JSONWrite::BeginObject(const char* name)
{
    m_NamedObjects.push_back(NamedObject{JSONValue(rapidjson::kObjectType), core::string(name != nullptr ? name : "")});
    m_CurrentNode = &m_NamedObjects.back().node;
}

void JSONWrite::EndObject()
{
    // An EndObject without an open BeginObject changes nothing.
    if (m_NamedObjects.empty())
        return;
    JSONValue* parent = m_NamedObjects.size() > 1 ? &m_NamedObjects[m_NamedObjects.size() - 2].node : &m_Document;
    NamedObject& top = m_NamedObjects.back();
    // The append has to come before the pop, because top refers into the stack. Popping the last
    // entry leaves the parent pointer valid.
    AppendToNode(*parent, top.name.c_str(), top.node);
    m_NamedObjects.pop_back();
    m_CurrentNode = parent;
}

void JSONWrite::OutputToString(core::string& out, uint32_t flags) const
{
    JSONTextBuffer buffer;
    if ((flags & kOutputIndented) != 0)
    {
        JSONPrettyTextWriter writer(buffer);
        m_Document.Accept(writer);
    }
    else
    {
        JSONCompactTextWriter writer(buffer);
        m_Document.Accept(writer);
    }
    out.assign(buffer.GetString(), buffer.GetSize());
}

void JSONWrite::TransferObjectReference(int32_t& instanceID)
{
    int32_t fileIndex = instanceID;
    int64_t localID = 0;
    if ((m_Options & kTransferFileReferences) != 0)
    {
        // Under file references the instance ID must not reach the output, so both numbers start
        // at 0 and stay so for a null reference or when there is no manager.
        fileIndex = 0;
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager != nullptr && instanceID != 0)
            manager->InstanceIDToFileAndLocalID(instanceID, fileIndex, localID);
    }
    Transfer(fileIndex, "m_FileID");
    Transfer(localID, "m_PathID");
}
