/*
 * Opens a serialized file with the engine's reader and prints its header, types, objects with
 * decoded fields, references and externals, as indented text or one JSON document. For each object
 * a type tree is chosen, the stored one or one generated from the class, and a stream walker feeds
 * the fields to a visitor. The text and JSON printers are two such visitors and keep small stacks
 * that must stay in step with the walker's begin and end calls. Some classes also get a summary
 * from their own inspector. The entry points at the end open the file, lend it out and release it
 * on each way out.
 */
#include "DataBuilder/SerializedFileInspector.h"
#include "DataBuilder/AnimationClipInspector.h"
#include "DataBuilder/ParticleSystemInspector.h"
#include "DataBuilder/MaterialInspector.h"
#include "DataBuilder/MeshInspector.h"
#include "DataBuilder/SpriteInspector.h"
#include "DataBuilder/ScriptMapperInspector.h"
#include "DataBuilder/RendererInspector.h"
#include "DataBuilder/LightInspector.h"
#include "DataBuilder/LightmapSettingsInspector.h"
#include "DataBuilder/FlareInspector.h"
#include "DataBuilder/ReflectionProbeInspector.h"
#include "DataBuilder/SkyboxInspector.h"
#include "DataBuilder/WindZoneInspector.h"
#include "DataBuilder/RenderSettingsInspector.h"
#include "DataBuilder/SettingsInspector.h"
#include "DataBuilder/RenderTextureInspector.h"
#include "DataBuilder/TextureInspector.h"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <vector>
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptClassHash.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

namespace
{
typedef rapidjson::PrettyWriter<rapidjson::StringBuffer> JsonWriter;

// Byte arrays that are not text show this many bytes.
const size_t kShownBlobBytes = 32;
// Compared with TypeRecord::persistentTypeID, so these must equal the IDs the engine registers.
// Most select a class's summary; the script asset ID marks the objects ScriptClassesOf reads.
const int32_t kMeshClassID = 43;
const int32_t kAnimationClipClassID = 74;
const int32_t kScriptAssetClassID = 115;
const int32_t kParticleSystemClassID = 198;
const int32_t kMaterialClassID = 21;
const int32_t kScriptMapperClassID = 94;
const int32_t kMeshRendererClassID = 23;
const int32_t kTrailRendererClassID = 96;
const int32_t kLineRendererClassID = 120;
const int32_t kRenderTextureClassID = 84;
const int32_t kSpriteClassID = 213;
const int32_t kLightClassID = 108;
const int32_t kLightmapSettingsClassID = 157;
const int32_t kReflectionProbeClassID = 215;
const int32_t kSkyboxClassID = 45;
const int32_t kWindZoneClassID = 182;
const int32_t kFlareClassID = 121;
const int32_t kRenderSettingsClassID = 104;
const int32_t kGraphicsSettingsClassID = 30;
const int32_t kQualitySettingsClassID = 47;

// Raw fields from the start of the file, filled by ReadHeader. The printers take the version and
// byte order from the engine's reader and use only the two sizes and the data offset from here.
struct Header
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint8_t endianness = 0;
};

uint32_t BigEndian32(const uint8_t* bytes)
{
    // The first byte goes to the highest place whatever the machine's order: 00 00 01 02 gives
    // 258. Each byte is widened before its shift, so the top one cannot run into an int's sign
    // bit.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

std::string ClassName(const TypeRecord* type)
{
    // A missing type and a type without a name stay apart: "none" for the first, an empty string
    // for the second. Callers can pass a failed lookup straight in.
    if (type == nullptr)
        return "none";
    return type->className != nullptr ? type->className : "";
}

int32_t ClassID(const TypeRecord* type)
{
    // No class constant above is -1, so an object without a known type gets none of their
    // summaries.
    return type == nullptr ? -1 : type->persistentTypeID;
}

std::string GuidHex(const SerializedGUID& guid)
{
    char text[40];
    // Four words of eight digits need 32 characters and a terminator. Each word is printed as a
    // number, so a first word of 0x5a3e0001 starts the text with 5a3e0001 on any machine.
    snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    return text;
}

std::string Hex(const uint8_t* bytes, size_t size)
{
    // Two digits for each byte with no limit of its own, so the printers cut the size before they
    // call: 32 bytes give 64 digits.
    std::string text;
    char pair[3];
    for (size_t i = 0; i < size; ++i)
    {
        snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Text as it may be shown: well-formed UTF-8 as it is, anything else with its bytes outside
// printable ASCII replaced by '?'.
std::string Printable(const uint8_t* bytes, size_t size)
{
    std::string text(reinterpret_cast<const char*>(bytes), size);
    if (IsValidUtf8(text.data(), text.size()))
        return text;
    for (char& c : text)
    {
        // The cast matters where char is signed: byte 0xE9 would otherwise compare as a negative
        // number and be kept.
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    }
    return text;
}

bool IsText(const TypeTreeIterator& arrayNode)
{
    // Takes the array node, not the string itself: the characters are an array inside a node of
    // type "string", so the type is looked up on the father. An array at the root has no father
    // and is not text.
    const TypeTreeIterator father = arrayNode.Father();
    return !father.IsNull() && strcmp(father.Type(), "string") == 0;
}

// A scalar's value in the machine's order, by its type name.
struct ScalarValue
{
    // Says which member holds the value: i for signed, u for unsigned and bool, f for both
    // floating-point widths.
    enum Kind
    {
        kSigned,
        kUnsigned,
        kFloat,
        kBool
    } kind = kSigned;
    int64_t i = 0;
    uint64_t u = 0;
    double f = 0;
    // Tells FormatScalar how many digits the stored width needs.
    bool doublePrecision = false;
};

// Copies the stored bytes, puts them in the machine's order and picks a kind from type name, width
// and flags. The size must be 1 to 8, since the local buffer holds eight bytes. The printers pass
// the file's big-endian flag as swapped, which takes the machine to be little-endian.
ScalarValue DecodeScalar(const TypeTreeIterator& node, const uint8_t* stored, size_t size, bool swapped)
{
    uint8_t bytes[8] = {};
    memcpy(bytes, stored, size);
    if (swapped)
    {
        // Exchanges bytes from both ends towards the middle. For four bytes i takes 0 and 1, so 00
        // 00 01 02 becomes 02 01 00 00, which a little-endian machine reads as 258.
        for (size_t i = 0; i < size / 2; ++i)
        {
            const uint8_t byte = bytes[i];
            bytes[i] = bytes[size - 1 - i];
            bytes[size - 1 - i] = byte;
        }
    }
    const std::string type = node.Type();
    ScalarValue value;
    uint64_t raw = 0;
    // Read at its own width and widened with zeros; only the signed case at the end puts a sign
    // back.
    if (size == 1)
        raw = bytes[0];
    else if (size == 2)
    {
        uint16_t v;
        memcpy(&v, bytes, 2);
        raw = v;
    }
    else if (size == 4)
    {
        uint32_t v;
        memcpy(&v, bytes, 4);
        raw = v;
    }
    else
        memcpy(&raw, bytes, 8);

    // Name and width must both fit. A "float" of another width falls through to the integer cases
    // instead of being read as a wrong number of bytes.
    if (type == "float" && size == 4)
    {
        float v;
        memcpy(&v, bytes, 4);
        value.kind = ScalarValue::kFloat;
        value.f = v;
    }
    else if (type == "double" && size == 8)
    {
        memcpy(&value.f, bytes, 8);
        value.kind = ScalarValue::kFloat;
        value.doublePrecision = true;
    }
    else if (type == "bool" || (size == 1 && (node.GetNode().m_MetaFlag & kMetaBoolean) != 0))
    {
        // A one-byte field flagged as boolean lands here too, whatever its type is called. The raw
        // number is kept so that a value other than 0 or 1 can still be shown.
        value.kind = ScalarValue::kBool;
        value.u = raw;
    }
    else if (type.rfind("UInt", 0) == 0 || type.rfind("unsigned", 0) == 0 || type == "FileSize")
    {
        // rfind with position 0 is a starts-with test, so "UInt8" and "unsigned int" both match.
        value.kind = ScalarValue::kUnsigned;
        value.u = raw;
    }
    else
    {
        // Signed: extend from the stored width.
        const unsigned shift = static_cast<unsigned>(64 - size * 8);
        value.kind = ScalarValue::kSigned;
        // A one-byte 0xFE gives raw 254 and a shift of 56; moved up and back down, the copied sign
        // bit makes it -2. At eight bytes the shift is 0 and nothing changes.
        value.i = static_cast<int64_t>(raw << shift) >> shift;
    }
    return value;
}

std::string FormatScalar(const ScalarValue& value)
{
    // Room for the longest results: a 20-digit integer inside "true (...)", or a 17-digit double
    // with its sign, point and exponent.
    char text[64];
    switch (value.kind)
    {
        // Enough digits to read the stored value back exactly.
        case ScalarValue::kFloat:
            snprintf(text, sizeof(text), value.doublePrecision ? "%.17g" : "%.9g", value.f);
            break;
        case ScalarValue::kBool:
            // The plain formats take no argument and snprintf ignores the spare one. A stored 7
            // prints as "true (7)".
            snprintf(text, sizeof(text), value.u == 0 ? "false" : (value.u == 1 ? "true" : "true (%" PRIu64 ")"),
                     value.u);
            break;
        case ScalarValue::kUnsigned: snprintf(text, sizeof(text), "%" PRIu64, value.u); break;
        default: snprintf(text, sizeof(text), "%" PRId64, value.i); break;
    }
    return text;
}

// A registry entry is named by its ID in eight upper-case hexadecimal digits.
std::string EntryName(int32_t id)
{
    char text[16];
    // The cast shows a negative ID by its bit pattern: -2 gives FFFFFFFE, and 10 gives 0000000A.
    snprintf(text, sizeof(text), "%08X", static_cast<uint32_t>(id));
    return text;
}

// The layouts of the classes held by reference in the file's objects: the file's reference
// types, each named by its script ID (the hash of the class's assembly, namespace and name);
// else the layout this program gives the class.
class FileReferenceLayouts : public ReferencedClassLayouts
{
public:
    // Only a reference is kept, so the file must stay open for as long as a walk may call Find.
    explicit FileReferenceLayouts(const SerializedFile& file) : m_File(file) {}

    // Asks the file first, because its objects' bytes follow the layouts stored with them, and
    // turns to this program's class only when the file has none. Null means neither exists. The
    // caller does not own the tree: it belongs to the file or to m_Generated.
    const TypeTree* Find(const std::string& className, const std::string& classNamespace,
                         const std::string& assemblyName) override
    {
        if (const TypeTree* stored =
                m_File.FindReferenceTypeLayout(className.c_str(), classNamespace.c_str(), assemblyName.c_str()))
            return stored;
        const uint64_t hash = GetScriptClassHash(assemblyName.c_str(), classNamespace.c_str(), className.c_str());
        // A class of this program: its tree as generated here, when it was.
        ReferencedManagedType triple;
        triple.className = className.c_str();
        triple.namespaze = classNamespace.c_str();
        triple.assembly = assemblyName.c_str();
        bool endMarker = false;
        // Resolves the three names to a class of this program; names it does not know end the
        // search without a layout.
        ScriptingClassPtr klass = triple.ToClass(endMarker);
        if (klass == nullptr)
            return nullptr;
        // The lookup makes an empty entry when there is none. If the tree then cannot be made the
        // entry stays empty, so a later Find for the same class tries again; only a finished tree
        // is reused.
        std::unique_ptr<TypeTree>& generated = m_Generated[hash];
        if (generated == nullptr)
        {
            auto tree = std::make_unique<TypeTree>();
            const uint32_t options = kTransferPlayerFile | kTransferGeneratedTypeTree;
            // The class is described only when no reference tree is found under its hash. Both
            // calls get the flags LayoutSource generates with, so held classes and whole objects
            // use the same kind of layout.
            if (!FindReferenceTypeTree(GetScriptClassHash(klass), options, *tree) &&
                !DescribeReferencedClass(klass, options, *tree))
                return nullptr;
            generated = std::move(tree);
        }
        return generated.get();
    }

private:
    const SerializedFile& m_File;
    // Owns the generated trees, keyed by the hash of the names asked for.
    std::map<uint64_t, std::unique_ptr<TypeTree>> m_Generated;
};

// A struct whose only child is an array (vectors, strings, maps) is shown as that array.
bool IsArrayWrapper(const TypeTreeIterator& node)
{
    const TypeTreeIterator child = node.Children();
    // Next is asked only once the first child is known to exist. A second field beside the array
    // makes the node an ordinary struct.
    return !child.IsNull() && child.GetNode().IsArray() && child.Next().IsNull();
}

bool IsCountNode(const TypeTreeIterator& node)
{
    const TypeTreeIterator father = node.Father();
    // The element count is an array's first child and directly follows it in the tree's flat list:
    // for an array at index 5 the count is node 6. Comparing indexes keeps the element node, which
    // has the same father, from being taken for it.
    return !father.IsNull() && father.GetNode().IsArray() && node.GetIndex() == father.GetIndex() + 1;
}

// The walker hands such an array out whole, as one ByteArray.
bool IsWalkedWhole(const TypeTreeIterator& arrayNode)
{
    const TypeTreeIterator size = arrayNode.Children();
    const TypeTreeIterator data = size.IsNull() ? size : size.Next();
    // Single bytes without children and without alignment after each one. This must agree with the
    // walker's own rule: if it were true for an array delivered element by element, the printers
    // would have opened nothing for those elements to go into.
    return !data.IsNull() && data.GetNode().m_ByteSize == 1 && data.Children().IsNull() &&
           (data.GetNode().m_MetaFlag & kMetaAlignAfter) == 0;
}

// Prints fields as indented lines: "name (type) = value".
class TextPrinter : public TypeTreeStreamVisitor
{
public:
    // swapped is the file's big-endian flag; indent is the number of spaces before a field at
    // depth 0.
    TextPrinter(std::ostream& out, bool swapped, int indent) : m_Out(out), m_Swapped(swapped), m_Indent(indent) {}

    void BeginStruct(const TypeTreeIterator& node, int depth) override
    {
        if (IsArrayWrapper(node))
        {
            ++m_Collapsed;
            return;
        }
        Line(node, depth);
        m_Out << "\n";
    }
    void EndStruct(const TypeTreeIterator& node, int) override
    {
        // The same test as in BeginStruct on the same node, so each raise of m_Collapsed is
        // matched by one drop.
        if (IsArrayWrapper(node))
            --m_Collapsed;
    }
    void BeginArray(const TypeTreeIterator& node, int depth, int32_t count) override
    {
        // m_Text gets an entry for each array, m_Elements only for one that is not text. A byte
        // array that is not text still gets its heading with the count here, and ByteArray adds
        // the bytes on a line below.
        const bool text = IsText(node) && IsWalkedWhole(node);
        m_Text.push_back(text);
        if (text)
            return; // shown whole by ByteArray
        Line(node, depth);
        m_Out << " [" << count << "]\n";
        // Pushed only after Line has run: Line may take this array's own index from the enclosing
        // array's counter, which a new entry would hide.
        m_Elements.push_back(0);
    }
    void EndArray(const TypeTreeIterator&, int) override
    {
        // The flag decides whether BeginArray pushed a counter, so it is read before it is popped.
        if (!m_Text.back())
            m_Elements.pop_back();
        m_Text.pop_back();
    }
    void Scalar(const TypeTreeIterator& node, int depth, uint8_t* bytes, size_t size, size_t) override
    {
        // BeginArray has shown the count. Printed here it would also use up index 0, because its
        // father is the array, and the elements would start at 1.
        if (IsCountNode(node))
            return;
        Line(node, depth);
        m_Out << " = " << FormatScalar(DecodeScalar(node, bytes, size, m_Swapped)) << "\n";
    }
    void BeginReferencedEntry(const TypeTreeIterator& node, int depth, int32_t id) override
    {
        // Headed by the entry's ID in place of a field name, and written without Line so that no
        // element index is used up.
        m_Out << std::string(static_cast<size_t>(m_Indent + 2 * (depth - m_Collapsed)), ' ') << EntryName(id) << " ("
              << node.Type() << ")\n";
    }
    void ByteArray(const TypeTreeIterator& node, int depth, const uint8_t* bytes, size_t size) override
    {
        // The top flag belongs to the array BeginArray has just opened. Text becomes a single
        // quoted line under the name of its string field.
        if (m_Text.back())
        {
            Line(node, depth);
            m_Out << " = \"" << Printable(bytes, size) << "\"\n";
            return;
        }
        // One level deeper than the heading already printed for the array.
        m_Out << std::string(static_cast<size_t>(m_Indent + 2 * (depth + 1 - m_Collapsed)), ' ') << size << " bytes";
        // An array of 40 bytes shows its first 32 as 64 digits followed by dots; an empty one
        // shows just "0 bytes".
        if (size > 0)
            m_Out << ": " << Hex(bytes, std::min(size, kShownBlobBytes)) << (size > kShownBlobBytes ? "..." : "");
        m_Out << "\n";
    }

private:
    // Indentation and "name (type) " of the field the node stands for: a wrapper's array is
    // named by the wrapper, an element by its index.
    void Line(const TypeTreeIterator& node, int depth)
    {
        // Wrappers are not shown: what lies inside them moves up a level for each.
        const TypeTreeIterator shown =
            node.GetNode().IsArray() && !node.Father().IsNull() && IsArrayWrapper(node.Father()) ? node.Father() : node;
        // With an indent of 4, a depth of 3 and one open wrapper this gives 4 + 2 * (3 - 1) = 8
        // spaces.
        m_Out << std::string(static_cast<size_t>(m_Indent + 2 * (depth - m_Collapsed)), ' ');
        const TypeTreeIterator father = shown.Father();
        // Reading the index also advances it, so Line must run exactly once for each element: a
        // vector of three prints [0], [1] and [2].
        if (!father.IsNull() && father.GetNode().IsArray() && !m_Elements.empty())
            m_Out << "[" << m_Elements.back()++ << "] (" << shown.Type() << ")";
        else
            m_Out << shown.Name() << " (" << shown.Type() << ")";
    }

    std::ostream& m_Out;
    bool m_Swapped;
    int m_Indent;
    // The number of wrappers open now; each takes one level off the indentation.
    int m_Collapsed = 0;
    // One flag for each open array, innermost last: whether ByteArray prints it as text.
    std::vector<bool> m_Text;
    // The next element index of each open array that is not text, innermost last.
    std::vector<int64_t> m_Elements;
};

// Writes fields as one JSON value: structs as objects keyed by field name, arrays as arrays,
// text as strings, other byte arrays as {"size", "hex"} with the first bytes.
class JsonPrinter : public TypeTreeStreamVisitor
{
public:
    // Writes into the caller's document, which must be ready to take one value.
    JsonPrinter(JsonWriter& json, bool swapped) : m_Json(json), m_Swapped(swapped) {}

    void BeginStruct(const TypeTreeIterator& node, int) override
    {
        if (IsArrayWrapper(node))
        {
            // Only the name is written for a wrapper; the value comes from its array, and
            // BeginArray leaves the key out in that case so it is not written twice.
            Key(node);
            m_Keyed.push_back(true);
            return;
        }
        // Key looks at the enclosing container, so it must run before this struct's own entry goes
        // onto m_InObject.
        Key(node);
        m_Json.StartObject();
        m_Keyed.push_back(false);
        m_InObject.push_back(true);
    }
    void EndStruct(const TypeTreeIterator&, int) override
    {
        // Uses what the matching begin call stored instead of testing the node again, so entries
        // opened by BeginReferencedEntry close the right way too.
        const bool wrapper = m_Keyed.back();
        m_Keyed.pop_back();
        if (wrapper)
            return;
        m_InObject.pop_back();
        m_Json.EndObject();
    }
    void BeginReferencedEntry(const TypeTreeIterator&, int, int32_t id) override
    {
        // Entries are keyed by ID, which keeps several of them apart inside one object. In an
        // array no key is allowed, so none is written.
        if (!m_InObject.empty() && m_InObject.back())
            m_Json.Key(EntryName(id).c_str());
        m_Json.StartObject();
        m_Keyed.push_back(false);
        m_InObject.push_back(true);
    }
    void BeginArray(const TypeTreeIterator& node, int, int32_t) override
    {
        if (!ParentIsWrapper(node))
            Key(node);
        // Unlike the flag in TextPrinter, this one is true for each array handed out whole, text
        // or not: ByteArray writes a complete value in both cases, so no JSON array may be opened
        // around it.
        m_Text.push_back(IsWalkedWhole(node));
        if (m_Text.back())
            return; // written whole by ByteArray
        m_Json.StartArray();
        // Values directly in an array have no key; this entry makes Key do nothing for them.
        m_InObject.push_back(false);
    }
    void EndArray(const TypeTreeIterator&, int) override
    {
        const bool whole = m_Text.back();
        m_Text.pop_back();
        if (whole)
            return;
        // Only arrays opened with StartArray have an entry here. Popping for a whole one would
        // remove the entry of the container around it.
        m_InObject.pop_back();
        m_Json.EndArray();
    }
    void Scalar(const TypeTreeIterator& node, int, uint8_t* bytes, size_t size, size_t) override
    {
        // The count would otherwise land in the JSON array as an extra value before the elements.
        if (IsCountNode(node))
            return;
        Key(node);
        const ScalarValue value = DecodeScalar(node, bytes, size, m_Swapped);
        switch (value.kind)
        {
            case ScalarValue::kFloat:
                // JSON has no NaN or infinity, so those go out as text. A finite float is written
                // as the double it widens to: a stored 0.1 shows as 0.10000000149011612.
                if (std::isfinite(value.f))
                    m_Json.Double(value.f);
                else
                    m_Json.String(FormatScalar(value).c_str());
                break;
            // Any stored number but 0 becomes true; the number itself is shown by the text form.
            case ScalarValue::kBool: m_Json.Bool(value.u != 0); break;
            case ScalarValue::kUnsigned: m_Json.Uint64(value.u); break;
            default: m_Json.Int64(value.i); break;
        }
    }
    void ByteArray(const TypeTreeIterator& node, int, const uint8_t* bytes, size_t size) override
    {
        if (IsText(node))
        {
            const std::string text = Printable(bytes, size);
            // The length is passed along, so text with a zero byte inside is written to its end.
            m_Json.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
            return;
        }
        m_Json.StartObject();
        m_Json.Key("size");
        // The full length, while "hex" stops after 32 bytes, so a size above 32 tells that the
        // rest was cut.
        m_Json.Uint64(size);
        m_Json.Key("hex");
        m_Json.String(Hex(bytes, std::min(size, kShownBlobBytes)).c_str());
        m_Json.EndObject();
    }

private:
    static bool ParentIsWrapper(const TypeTreeIterator& node)
    {
        return !node.Father().IsNull() && IsArrayWrapper(node.Father());
    }
    // Names the value about to be written when it goes into an object; the root's key is the
    // caller's.
    void Key(const TypeTreeIterator& node)
    {
        if (m_InObject.empty() || !m_InObject.back())
            return;
        const TypeTreeIterator shown = node.GetNode().IsArray() && ParentIsWrapper(node) ? node.Father() : node;
        m_Json.Key(shown.Name());
    }

    JsonWriter& m_Json;
    bool m_Swapped;
    // One entry for each JSON container opened here, innermost last: true for an object, false for
    // an array.
    std::vector<bool> m_InObject;
    // One entry for each open struct or referenced entry: true for a wrapper, which opened no
    // object and so must not close one.
    std::vector<bool> m_Keyed;
    // One entry for each open array: true when ByteArray writes the whole value.
    std::vector<bool> m_Text;
};

// The tree that describes each stored type's objects: the stored one, or, for a file that stores
// none, the tree the class generates today (what the engine reads such objects with). Made once
// per stored type.
class LayoutSource
{
public:
    // One slot for each stored type, so the index given to Find must be the type's place in this
    // same file's list.
    explicit LayoutSource(const SerializedFile& file) : m_Current(file.GetStoredTypes().size()) {}
    LayoutSource(const LayoutSource&) = delete;
    LayoutSource& operator=(const LayoutSource&) = delete;

    // Null with the reason when neither exists.
    const TypeTree* Find(const SerializedFile::StoredType* type, uint32_t typeIndex, bool& current, std::string& why)
    {
        current = false;
        if (type != nullptr && type->tree != nullptr)
            return type->tree;
        // Also set when the search goes on to fail; callers look at it only after a tree came
        // back.
        current = true;
        // TypeOfObject gives null for an index past the type list, so this test also keeps such an
        // index away from m_Current below.
        if (type == nullptr || type->type == nullptr || type->type->factory == nullptr || type->type->isAbstract)
        {
            why = "the file stores no type tree for this type and its class cannot be made";
            return nullptr;
        }
        Layout& layout = m_Current[typeIndex];
        // Marked before the attempt, so a class that cannot be made is tried once and its further
        // objects get the reason straight away.
        if (!layout.tried)
        {
            layout.tried = true;
            // The tree is generated from an instance, so one is made for the moment and destroyed
            // once the tree is filled. Only its layout is used, not its values.
            Object* object =
                Object::CreateByType(TypeOf<Object>(), type->type, 0, kMemBaseObject, kCreateObjectDefault);
            if (object != nullptr)
            {
                layout.tree = std::make_unique<TypeTree>();
                GenerateTypeTreeCached(object, kTransferPlayerFile | kTransferGeneratedTypeTree, *layout.tree);
                DestroySingleObject(object);
            }
        }
        if (layout.tree == nullptr)
            why = "the file stores no type tree for this type and its class could not be made";
        return layout.tree.get();
    }

private:
    struct Layout
    {
        bool tried = false;
        std::unique_ptr<TypeTree> tree;
    };
    std::vector<Layout> m_Current;
};

bool ReadHeader(CacheReaderBase& reader, Header& header)
{
    // Four 32-bit words and the byte-order flag at offset 16 fit in twenty bytes; a shorter file
    // fails the read. The words are decoded as big-endian whatever that flag says.
    uint8_t bytes[20];
    if (!reader.DirectRead(bytes, 0, sizeof(bytes)))
        return false;
    header.metadataSize = BigEndian32(bytes);
    header.fileSize = BigEndian32(bytes + 4);
    header.version = BigEndian32(bytes + 8);
    // Below version 9 the bytes at these places are not taken for a data offset or a byte-order
    // flag, and both are reported as 0.
    header.dataOffset = header.version >= 9 ? BigEndian32(bytes + 12) : 0;
    header.endianness = header.version >= 9 ? bytes[16] : 0;
    return true;
}

// The object's bytes through the engine's reader; the reader checked the range on opening.
bool ReadObjectBytes(SerializedFile& file, const SerializedFile::ObjectEntry& entry, std::vector<uint8_t>& bytes)
{
    // The buffer is sized anew for each object, so callers can reuse one vector through their
    // loop. An empty object succeeds without touching the reader.
    bytes.assign(entry.byteSize, 0);
    return entry.byteSize == 0 || file.GetReader()->DirectRead(bytes.data(), entry.start, entry.byteSize);
}

const SerializedFile::StoredType* TypeOfObject(const SerializedFile& file, const SerializedFile::ObjectEntry& entry)
{
    const auto& types = file.GetStoredTypes();
    // Null for an index past the list. ClassName, ClassID, ScriptOfType and LayoutSource::Find
    // accept that null, so such an object can still be listed.
    return entry.typeIndex < types.size() ? &types[entry.typeIndex] : nullptr;
}

// The class names of the file's script assets by local ID (for the clips' curves on script fields).
std::map<int64_t, std::string> ScriptClassesOf(SerializedFile& file)
{
    std::map<int64_t, std::string> classes;
    std::vector<uint8_t> bytes;
    for (const SerializedFile::ObjectEntry& entry : file.GetObjects())
    {
        const SerializedFile::StoredType* type = TypeOfObject(file, entry);
        // Needs a stored tree, so a file without type trees gives an empty map. The read comes
        // last in the test, so only script assets have their bytes fetched.
        if (type == nullptr || type->tree == nullptr || ClassID(type->type) != kScriptAssetClassID ||
            !ReadObjectBytes(file, entry, bytes))
            continue;
        const std::string name = StoredScriptClassName(*type->tree, bytes.data(), bytes.size(), file.IsBigEndian());
        // A script asset whose class name was not found is left out instead of being listed with
        // an empty name.
        if (!name.empty())
            classes[entry.localID] = name;
    }
    return classes;
}

struct ScriptOf
{
    // When false, the reference beside it carries no information.
    bool has = false;
    LocalSerializedObjectIdentifier reference;
};

ScriptOf ScriptOfType(const SerializedFile& file, const SerializedFile::StoredType* type)
{
    ScriptOf script;
    // A negative index marks a type without a script. An index past the reference list ends the
    // same way, so has is true only when an entry was copied.
    if (type == nullptr || type->scriptTypeIndex < 0)
        return script;
    const auto& references = file.GetScriptReferences();
    if (static_cast<size_t>(type->scriptTypeIndex) < references.size())
    {
        script.has = true;
        script.reference = references[static_cast<size_t>(type->scriptTypeIndex)];
    }
    return script;
}

std::string NodeFlags(const TypeTreeNode& node)
{
    char text[64];
    snprintf(text, sizeof(text), "0x%x", node.m_MetaFlag);
    return text;
}

void PrintText(std::ostream& out, const std::string& shownPath, SerializedFile& file, const Header& header)
{
    // Shared by the formatted lines; snprintf cuts a longer line to 511 characters instead of
    // running over.
    char line[512];
    out << "Serialized file: " << shownPath << "\n";
    out << "Format version: " << file.GetVersion() << "\n";
    out << "Byte order: " << (file.IsBigEndian() ? "big-endian" : "little-endian") << "\n";
    out << "Metadata size: " << header.metadataSize << "\n";
    out << "File size: " << header.fileSize << "\n";
    out << "Data offset: " << header.dataOffset << "\n";
    out << "Engine version: " << file.GetEngineVersion().c_str() << "\n";
    out << "Target platform: " << file.GetTargetPlatform() << "\n";
    out << "Type trees: " << (file.HasTypeTrees() ? "yes" : "no") << "\n";

    const auto& types = file.GetStoredTypes();
    out << "Types: " << types.size() << "\n";
    for (size_t i = 0; i < types.size(); ++i)
    {
        const SerializedFile::StoredType& type = types[i];
        snprintf(line, sizeof(line), "  type %zu: %s (class %d), script type index %d, stripped %u, old type hash %s\n",
                 i, ClassName(type.type).c_str(), ClassID(type.type), type.scriptTypeIndex, type.stripped,
                 GuidHex(type.oldTypeHash).c_str());
        out << line;
        if (!type.scriptID.IsZero())
            out << "    script ID " << GuidHex(type.scriptID) << "\n";
        if (type.tree == nullptr)
        {
            out << "    no type tree\n";
            continue;
        }
        // The nodes form a flat list in which m_Level gives the nesting, shown here as two more
        // spaces for each level.
        for (int n = 0; n < type.tree->GetNodeCount(); ++n)
        {
            const TypeTreeNode& node = type.tree->GetNode(n);
            out << "    " << std::string(static_cast<size_t>(node.m_Level) * 2, ' ') << type.tree->GetFieldName(n)
                << " (" << type.tree->GetTypeName(n) << ") size " << node.m_ByteSize << " flags " << NodeFlags(node)
                << (node.IsArray() ? " array" : "") << "\n";
        }
    }

    const auto& objects = file.GetObjects();
    out << "Objects: " << objects.size() << "\n";
    // Gathered before the loop, since an animation clip may stand ahead of the script assets its
    // curves refer to.
    const std::map<int64_t, std::string> scriptClasses = ScriptClassesOf(file);
    std::vector<uint8_t> bytes;
    // Both live outside the loop, so a tree generated for one object serves the later ones of the
    // same class.
    LayoutSource layouts(file);
    FileReferenceLayouts referenced(file);
    for (const SerializedFile::ObjectEntry& entry : objects)
    {
        const SerializedFile::StoredType* type = TypeOfObject(file, entry);
        snprintf(line, sizeof(line), "  object %" PRId64 ": %s (class %d), type %u, offset %u, %u bytes\n",
                 entry.localID, ClassName(type != nullptr ? type->type : nullptr).c_str(),
                 ClassID(type != nullptr ? type->type : nullptr), entry.typeIndex, entry.start, entry.byteSize);
        out << line;
        const ScriptOf script = ScriptOfType(file, type);
        if (script.has)
            out << "    script (" << script.reference.localSerializedFileIndex << ", "
                << script.reference.localIdentifierInFile << ")\n";
        bool current = false;
        std::string error;
        const TypeTree* tree = layouts.Find(type, entry.typeIndex, current, error);
        if (tree == nullptr)
        {
            out << "    fields not decoded: " << error << "\n";
            // An object that cannot be decoded keeps its heading line and does not stop the
            // listing.
            continue;
        }
        if (!ReadObjectBytes(file, entry, bytes))
        {
            out << "    fields not decoded: the object's bytes could not be read\n";
            continue;
        }
        if (current)
            out << "    (no stored tree: fields decoded through the class's current layout)\n";
        // Textures of every kind get a line of their own (size, format, mips, readable flag, bytes).
        const int32_t classID = ClassID(type != nullptr ? type->type : nullptr);
        if (IsInspectedTextureClass(classID))
            out << "    "
                << DescribeStoredTextureOfClass(classID, *tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        // The class IDs tested from here down differ from one another, so an object matches at
        // most one of them. Each summary is read from the same tree and bytes as the field listing
        // after it.
        if (classID == kMeshClassID)
            out << "    " << DescribeStoredMesh(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kAnimationClipClassID)
        {
            // The inspector fills both forms in one call; the text is used here and the JSON in
            // PrintJson.
            std::string text, json;
            DescribeStoredAnimationClip(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), text, json,
                                        &scriptClasses);
            out << "    " << text << "\n";
        }
        if (classID == kParticleSystemClassID)
        {
            std::string text, json;
            DescribeStoredParticleSystem(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), text, json);
            out << "    " << text << "\n";
        }
        if (classID == kSpriteClassID)
            out << "    " << DescribeStoredSprite(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kMaterialClassID)
            out << "    " << DescribeStoredMaterial(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kScriptMapperClassID)
            out << "    " << DescribeStoredScriptMapper(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kMeshRendererClassID)
            out << "    " << DescribeStoredMeshRenderer(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kLineRendererClassID)
            out << "    " << DescribeStoredLineRenderer(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kTrailRendererClassID)
            out << "    " << DescribeStoredTrailRenderer(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kRenderTextureClassID)
            out << "    " << DescribeStoredRenderTexture(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kLightClassID)
            out << "    " << DescribeStoredLight(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kLightmapSettingsClassID)
            out << "    " << DescribeStoredLightmapSettings(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kReflectionProbeClassID)
            out << "    " << DescribeStoredReflectionProbe(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kSkyboxClassID)
            out << "    " << DescribeStoredSkybox(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kWindZoneClassID)
            out << "    " << DescribeStoredWindZone(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kFlareClassID)
            out << "    " << DescribeStoredFlare(*tree, bytes.data(), bytes.size(), file.IsBigEndian()) << "\n";
        if (classID == kRenderSettingsClassID)
            out << "    " << DescribeStoredRenderSettings(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kGraphicsSettingsClassID)
            out << "    " << DescribeStoredGraphicsSettings(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        if (classID == kQualitySettingsClassID)
            out << "    " << DescribeStoredQualitySettings(*tree, bytes.data(), bytes.size(), file.IsBigEndian())
                << "\n";
        // A new printer for each object starts with empty stacks, even when the walk before it
        // broke off with structs or arrays still open.
        TextPrinter printer(out, file.IsBigEndian(), 4);
        // Fields are printed while the walk goes on, so those read before a mismatch stay in the
        // output and this line follows them.
        if (!WalkTypeTreeStream(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), printer, &error, &referenced))
            out << "    DATA DOES NOT FOLLOW ITS TREE: " << error << "\n";
    }

    const auto& scripts = file.GetScriptReferences();
    out << "Script references: " << scripts.size() << "\n";
    for (size_t i = 0; i < scripts.size(); ++i)
        out << "  script " << i << ": file " << scripts[i].localSerializedFileIndex << ", local ID "
            << scripts[i].localIdentifierInFile << "\n";
    out << "Externals: " << file.GetExternalCount() << "\n";
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        const FileIdentifier& external = file.GetExternal(i);
        // Counted from 1 to match the file index in the script references: the script reference
        // that names file 1 means the first external.
        out << "  external " << i + 1 << ": " << external.pathName.c_str() << ", kind " << external.type << ", GUID "
            << GuidHex(external.guid) << "\n";
    }
    const auto& references = file.GetReferenceTypes();
    if (!references.empty())
    {
        out << "Reference types: " << references.size() << "\n";
        for (size_t i = 0; i < references.size(); ++i)
        {
            out << "  reference type " << i << ": " << ClassName(references[i].type) << " (class "
                << ClassID(references[i].type) << ")";
            // The root node's type name is the name of the referenced class; a tree without nodes
            // has none to show.
            if (references[i].tree != nullptr && references[i].tree->GetNodeCount() != 0)
                out << " " << references[i].tree->GetTypeName(0);
            out << ", script ID " << GuidHex(references[i].scriptID) << "\n";
        }
    }
}

void WriteStoredType(JsonWriter& json, const SerializedFile::StoredType& type)
{
    // Writes one complete object with the same keys for the "types" and the "referenceTypes"
    // lists, so a new key appears in both.
    json.StartObject();
    json.Key("classID");
    json.Int(ClassID(type.type));
    json.Key("className");
    json.String(ClassName(type.type).c_str());
    json.Key("scriptTypeIndex");
    json.Int(type.scriptTypeIndex);
    json.Key("stripped");
    json.Bool(type.stripped != 0);
    json.Key("scriptID");
    json.String(GuidHex(type.scriptID).c_str());
    json.Key("oldTypeHash");
    json.String(GuidHex(type.oldTypeHash).c_str());
    json.Key("nodes");
    // Null says that no tree is stored, which a reader can tell apart from an empty list of nodes.
    if (type.tree == nullptr)
        json.Null();
    else
    {
        json.StartArray();
        for (int n = 0; n < type.tree->GetNodeCount(); ++n)
        {
            const TypeTreeNode& node = type.tree->GetNode(n);
            json.StartObject();
            json.Key("level");
            json.Int(node.m_Level);
            json.Key("type");
            json.String(type.tree->GetTypeName(n));
            json.Key("name");
            json.String(type.tree->GetFieldName(n));
            json.Key("byteSize");
            json.Int(node.m_ByteSize);
            json.Key("index");
            json.Int(node.m_Index);
            json.Key("metaFlags");
            json.Uint(node.m_MetaFlag);
            json.Key("isArray");
            json.Bool(node.IsArray());
            json.Key("version");
            json.Int(node.m_Version);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

void PrintJson(std::ostream& out, const std::string& shownPath, SerializedFile& file, const Header& header)
{
    // The document is built whole in memory and reaches the stream at the end. Each object and
    // array opened below must be closed on each path, or the result is not valid JSON.
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("serializedFile");
    json.String(shownPath.c_str());
    json.Key("header");
    json.StartObject();
    json.Key("version");
    json.Int(file.GetVersion());
    json.Key("bigEndian");
    json.Bool(file.IsBigEndian());
    json.Key("metadataSize");
    json.Uint(header.metadataSize);
    json.Key("fileSize");
    json.Uint(header.fileSize);
    json.Key("dataOffset");
    json.Uint(header.dataOffset);
    json.Key("engineVersion");
    json.String(file.GetEngineVersion().c_str());
    json.Key("targetPlatform");
    json.Int(file.GetTargetPlatform());
    json.Key("typeTrees");
    json.Bool(file.HasTypeTrees());
    json.EndObject();

    json.Key("types");
    json.StartArray();
    for (const SerializedFile::StoredType& type : file.GetStoredTypes())
        WriteStoredType(json, type);
    json.EndArray();

    json.Key("objects");
    json.StartArray();
    std::vector<uint8_t> bytes;
    LayoutSource layouts(file);
    FileReferenceLayouts referenced(file);
    const std::map<int64_t, std::string> scriptClasses = ScriptClassesOf(file);
    for (const SerializedFile::ObjectEntry& entry : file.GetObjects())
    {
        const SerializedFile::StoredType* type = TypeOfObject(file, entry);
        json.StartObject();
        json.Key("localID");
        json.Int64(entry.localID);
        json.Key("classID");
        json.Int(ClassID(type != nullptr ? type->type : nullptr));
        json.Key("className");
        json.String(ClassName(type != nullptr ? type->type : nullptr).c_str());
        json.Key("typeIndex");
        json.Uint(entry.typeIndex);
        json.Key("offset");
        json.Uint(entry.start);
        json.Key("byteSize");
        json.Uint(entry.byteSize);
        const ScriptOf script = ScriptOfType(file, type);
        json.Key("script");
        // The key is written for each object, with null when its type has no script, so readers
        // need not test for a missing key.
        if (script.has)
        {
            json.StartObject();
            json.Key("fileIndex");
            json.Int(script.reference.localSerializedFileIndex);
            json.Key("localID");
            json.Int64(script.reference.localIdentifierInFile);
            json.EndObject();
        }
        else
            json.Null();
        bool current = false;
        std::string why;
        const TypeTree* tree = layouts.Find(type, entry.typeIndex, current, why);
        // There is no early continue as in PrintText: each branch has to come out at the EndObject
        // below. A failure puts "error" where the layout and fields would be.
        if (tree == nullptr)
        {
            json.Key("error");
            json.String(why.c_str());
        }
        else if (!ReadObjectBytes(file, entry, bytes))
        {
            json.Key("error");
            json.String("the object's bytes could not be read");
        }
        else
        {
            // The walk is checked first, so a stream that does not follow its tree leaves no
            // half-written value behind.
            TypeTreeStreamVisitor check;
            std::string error;
            json.Key("layout");
            // "current" tells the reader that the file held no tree and the fields were decoded
            // with this program's layout of the class.
            json.String(current ? "current" : "stored");
            // A clip's account, read by the engine as the text form reads it.
            if (ClassID(type != nullptr ? type->type : nullptr) == kAnimationClipClassID)
            {
                std::string text, clip;
                DescribeStoredAnimationClip(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), text, clip,
                                            &scriptClasses);
                json.Key("animationClip");
                // The account is already a JSON object and is copied in unchanged. RawValue does
                // not check its syntax, so the inspector must hand back well-formed text.
                json.RawValue(clip.c_str(), clip.size(), rapidjson::kObjectType);
            }
            if (ClassID(type != nullptr ? type->type : nullptr) == kParticleSystemClassID)
            {
                std::string text, system;
                DescribeStoredParticleSystem(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), text, system);
                json.Key("particleSystem");
                json.RawValue(system.c_str(), system.size(), rapidjson::kObjectType);
            }
            if (WalkTypeTreeStream(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), check, &error, &referenced))
            {
                // Written here because the printer starts with no open container and so gives the
                // root value no key.
                json.Key("fields");
                JsonPrinter printer(json, file.IsBigEndian());
                // This walk gets the same tree, bytes and layouts as the one just checked, so its
                // result and reason are not asked for again.
                WalkTypeTreeStream(*tree, bytes.data(), bytes.size(), file.IsBigEndian(), printer, nullptr,
                                   &referenced);
            }
            else
            {
                json.Key("error");
                json.String(("data does not follow its tree: " + error).c_str());
            }
        }
        json.EndObject();
    }
    json.EndArray();

    json.Key("scriptReferences");
    json.StartArray();
    for (const LocalSerializedObjectIdentifier& script : file.GetScriptReferences())
    {
        json.StartObject();
        json.Key("fileIndex");
        json.Int(script.localSerializedFileIndex);
        json.Key("localID");
        json.Int64(script.localIdentifierInFile);
        json.EndObject();
    }
    json.EndArray();
    json.Key("externals");
    json.StartArray();
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        const FileIdentifier& external = file.GetExternal(i);
        json.StartObject();
        json.Key("fileIndex");
        // The same numbering from 1 as in the text form.
        json.Uint64(i + 1);
        json.Key("path");
        json.String(external.pathName.c_str());
        json.Key("kind");
        json.Int(external.type);
        json.Key("guid");
        json.String(GuidHex(external.guid).c_str());
        json.EndObject();
    }
    json.EndArray();
    // Written even when the list is empty, where the text form leaves its section out.
    json.Key("referenceTypes");
    json.StartArray();
    for (const SerializedFile::StoredType& type : file.GetReferenceTypes())
        WriteStoredType(json, type);
    json.EndArray();
    json.EndObject();
    out << buffer.GetString() << "\n";
}
} // namespace

bool StartsWithArchiveSignature(const uint8_t* bytes, size_t size)
{
    for (const char* signature :
         {kArchiveSignatureFS, kArchiveSignatureArchive, kArchiveSignatureWeb, kArchiveSignatureRaw})
    {
        const size_t length = strlen(signature);
        // The length test comes first so that memcmp does not read past a short buffer; empty
        // input matches no signature. The terminating zero is not part of the comparison.
        if (size >= length && memcmp(bytes, signature, length) == 0)
            return true;
    }
    return false;
}

uint32_t SerializedFileOpenOptions(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Only the last part of the path counts, and its case does not matter: "Data/Tevra Default
    // Resources" gets the built-in flag, "tevra default resources.bak" does not. Without a slash
    // the whole path is the name.
    const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    const bool builtin =
        strcasecmp(name, "tevra default resources") == 0 || strcasecmp(name, "tevra editor resources") == 0;
    return builtin ? static_cast<uint32_t>(kTransferBuiltinResourceFile) : 0u;
}

// Calls visit for each object whose stored type is the given one. A false from visit makes the
// result 1, but the remaining objects are still visited; a file without a match gives 0. The file
// is released before returning, so visit must not keep the references it is handed.
int InspectObjectsOfClass(const std::string& path, const TypeRecord* type, std::ostream& err,
                          const std::function<bool(SerializedFile& file, const SerializedFile::ObjectEntry& entry)>& visit)
{
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false,
                             SerializedFileOpenOptions(path), 0, SerializedFile::kWholeStream) !=
        SerializedFile::kOpenSucceeded)
    {
        // A refused open still leaves a handle to release.
        file->Release();
        err << "DataBuilder inspect: the engine refused '" << path << "'\n";
        return 1;
    }
    int result = 0;
    for (const SerializedFile::ObjectEntry& entry : file->GetObjects())
    {
        const auto& types = file->GetStoredTypes();
        // Types are compared by address, so objects of a derived class do not match. The index is
        // checked first because it comes from the file.
        if (entry.typeIndex >= types.size() || types[entry.typeIndex].type != type)
            continue;
        if (!visit(*file, entry))
            result = 1;
    }
    file->Release();
    return result;
}

// path is opened and decides the open options, while shownPath only appears in the output, so the
// two may differ. Returns 1 when the engine refuses the file or its header cannot be read.
int InspectSerializedFile(const std::string& path, const std::string& shownPath, bool json, std::ostream& out)
{
    const uint32_t options = SerializedFileOpenOptions(path);
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false, options, 0,
                             SerializedFile::kWholeStream) != SerializedFile::kOpenSucceeded)
    {
        file->Release();
        return 1;
    }
    Header header;
    // The null test must come before the reader is used. Nothing has been written to the stream by
    // this point, so a failure leaves no partial output.
    if (file->GetReader() == nullptr || !ReadHeader(*file->GetReader(), header))
    {
        file->Release();
        return 1;
    }
    if (json)
        PrintJson(out, shownPath, *file, header);
    else
        PrintText(out, shownPath, *file, header);
    file->Release();
    return 0;
}
