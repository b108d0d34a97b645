#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const int kMaxTreeDepth = 128;
// Elements that store nothing cannot be bounded by the stream's length.
const int32_t kMaxEmptyElementCount = 1 << 16;

void SwapBytes(uint8_t* bytes, int size)
{
    for (int i = 0; i < size / 2; ++i)
    {
        uint8_t t = bytes[i];
        bytes[i] = bytes[size - 1 - i];
        bytes[size - 1 - i] = t;
    }
}

// The fewest bytes one value of a stored node takes: the sizes of its basic fields and the
// count of each array in it (padding only adds to that).
size_t MinimumStoredSize(const TypeTree& tree, int node, int depth)
{
    const TypeTreeNode& treeNode = tree.GetNode(node);
    if (treeNode.isArray)
        return 4;
    const int firstChild = tree.GetFirstChild(node);
    if (firstChild == TypeTree::kNone)
        return treeNode.byteSize > 0 ? static_cast<size_t>(treeNode.byteSize) : 0;
    // Too deep to be read anyway: parsing refuses it.
    if (depth > kMaxTreeDepth)
        return 0;
    size_t total = 0;
    for (int child = firstChild; child != TypeTree::kNone; child = tree.GetNextSibling(child))
        total += MinimumStoredSize(tree, child, depth + 1);
    return total;
}

template <class T>
T LoadAs(const uint8_t* bytes)
{
    T value;
    memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void StoreAs(void* out, T value)
{
    memcpy(out, &value, sizeof(T));
}

// Stores a number as the requested basic type.
template <class N>
void StoreNumber(void* out, SerializedBasicType outType, N value)
{
    switch (outType)
    {
        case kSerializedBool: StoreAs<bool>(out, value != 0); break;
        case kSerializedChar: StoreAs<char>(out, static_cast<char>(value)); break;
        case kSerializedSInt8: StoreAs<int8_t>(out, static_cast<int8_t>(value)); break;
        case kSerializedUInt8: StoreAs<uint8_t>(out, static_cast<uint8_t>(value)); break;
        case kSerializedSInt16: StoreAs<int16_t>(out, static_cast<int16_t>(value)); break;
        case kSerializedUInt16: StoreAs<uint16_t>(out, static_cast<uint16_t>(value)); break;
        case kSerializedSInt32: StoreAs<int32_t>(out, static_cast<int32_t>(value)); break;
        case kSerializedUInt32: StoreAs<uint32_t>(out, static_cast<uint32_t>(value)); break;
        case kSerializedSInt64: StoreAs<int64_t>(out, static_cast<int64_t>(value)); break;
        case kSerializedUInt64: StoreAs<uint64_t>(out, static_cast<uint64_t>(value)); break;
        case kSerializedFloat: StoreAs<float>(out, static_cast<float>(value)); break;
        case kSerializedDouble: StoreAs<double>(out, static_cast<double>(value)); break;
        default: break;
    }
}
} // namespace

SafeBinaryRead::SafeBinaryRead(const TypeTree& storedTree, const void* data, size_t size, uint32_t options)
    : m_Tree(storedTree),
      m_Data(static_cast<const uint8_t*>(data)),
      m_Size(data != nullptr ? size : 0),
      m_Options(options),
      m_Error(false),
      m_Values(kMemSerialization),
      m_Stack(kMemSerialization)
{
    AddValue(-1, 0, -1);
    if (m_Tree.IsEmpty())
        return;
    size_t position = 0;
    if (!Parse(0, position, 0, 0))
    {
        // Nothing of a stream that does not match its tree is read.
        m_Values.resize_uninitialized(1);
        m_Values[0].firstChild = m_Values[0].lastChild = -1;
    }
}

void SafeBinaryRead::Fail(const char* reason, size_t position)
{
    if (!m_Error)
        TEVRA_LOG_ERROR("Stored data does not match its type tree: %s at offset %zu of %zu bytes", reason, position,
                        m_Size);
    m_Error = true;
}

int32_t SafeBinaryRead::AddValue(int node, size_t offset, int32_t parentValue)
{
    const int32_t index = static_cast<int32_t>(m_Values.size());
    m_Values.push_back(Value{node, -1, -1, -1, offset, -1, 0});
    if (parentValue >= 0)
    {
        Value& parent = m_Values[static_cast<size_t>(parentValue)];
        if (parent.lastChild < 0)
            parent.firstChild = index;
        else
            m_Values[static_cast<size_t>(parent.lastChild)].nextSibling = index;
        parent.lastChild = index;
    }
    return index;
}

bool SafeBinaryRead::Parse(int node, size_t& position, int32_t parentValue, int depth)
{
    if (depth > kMaxTreeDepth)
    {
        Fail("type tree nested too deeply", position);
        return false;
    }
    if (node < 0 || node >= m_Tree.GetNodeCount())
    {
        Fail("type tree node out of range", position);
        return false;
    }
    const int32_t value = AddValue(node, position, parentValue);
    const TypeTreeNode& treeNode = m_Tree.GetNode(node);
    if (treeNode.isArray)
    {
        const int sizeNode = m_Tree.FindChild(node, "size");
        const int dataNode = m_Tree.FindChild(node, "data");
        if (sizeNode == TypeTree::kNone || dataNode == TypeTree::kNone)
        {
            Fail("array without size or data", position);
            return false;
        }
        if (m_Size - position < 4)
        {
            Fail("truncated array size", position);
            return false;
        }
        uint8_t sizeBytes[4];
        memcpy(sizeBytes, m_Data + position, 4);
        if (m_Options & kTransferSwapEndian)
            SwapBytes(sizeBytes, 4);
        const int32_t count = LoadAs<int32_t>(sizeBytes);
        AddValue(sizeNode, position, value);
        position += 4;
        const TypeTreeNode& dataTreeNode = m_Tree.GetNode(dataNode);
        const size_t remaining = m_Size - position;
        if (count < 0)
        {
            Fail("negative array size", position);
            return false;
        }
        const SerializedBasicType basic = SerializedBasicTypeFromName(dataTreeNode.type.c_str());
        const bool basicElements = m_Tree.GetFirstChild(dataNode) == TypeTree::kNone && basic != kSerializedNotBasic &&
                                   dataTreeNode.byteSize == SerializedBasicTypeSize(basic) &&
                                   (dataTreeNode.metaFlags & kMetaAlignAfter) == 0;
        if (basicElements)
        {
            const size_t stride = static_cast<size_t>(dataTreeNode.byteSize);
            if (static_cast<uint64_t>(count) > remaining / stride)
            {
                Fail("array larger than the stream", position);
                return false;
            }
            Value& array = m_Values[static_cast<size_t>(value)];
            array.basicElementCount = count;
            array.basicElementOffset = position;
            position += stride * static_cast<size_t>(count);
        }
        else
        {
            // The declared size of a stored element need not say that it stores nothing: its
            // fields do.
            const size_t minimum = count > 0 ? MinimumStoredSize(m_Tree, dataNode, depth + 1) : 0;
            if ((minimum == 0 && count > kMaxEmptyElementCount) ||
                (minimum != 0 && static_cast<uint64_t>(count) > remaining / minimum))
            {
                Fail("array larger than the stream", position);
                return false;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                if (!Parse(dataNode, position, value, depth + 1))
                    return false;
            }
        }
    }
    else if (m_Tree.GetFirstChild(node) != TypeTree::kNone)
    {
        for (int child = m_Tree.GetFirstChild(node); child != TypeTree::kNone; child = m_Tree.GetNextSibling(child))
        {
            if (!Parse(child, position, value, depth + 1))
                return false;
        }
    }
    else
    {
        if (treeNode.byteSize < 0)
        {
            Fail("field without a size", position);
            return false;
        }
        if (static_cast<size_t>(treeNode.byteSize) > m_Size - position)
        {
            Fail("truncated field", position);
            return false;
        }
        position += static_cast<size_t>(treeNode.byteSize);
    }
    if (treeNode.metaFlags & kMetaAlignAfter)
    {
        const size_t padding = (4 - (position & 3)) & 3;
        if (padding > m_Size - position)
        {
            Fail("truncated padding", position);
            return false;
        }
        position += padding;
    }
    return true;
}

const char* SafeBinaryRead::RootTypeName(const TypeRecord* type)
{
    return type != nullptr ? type->className : "Object";
}

int32_t SafeBinaryRead::FindChildValueNamed(const char* name) const
{
    const int32_t parent = m_Stack.empty() ? 0 : m_Stack.back();
    for (int32_t child = m_Values[static_cast<size_t>(parent)].firstChild; child >= 0;
         child = m_Values[static_cast<size_t>(child)].nextSibling)
    {
        if (m_Tree.GetNode(m_Values[static_cast<size_t>(child)].node).name == name)
            return child;
    }
    return -1;
}

int32_t SafeBinaryRead::FindChildValue(const char* name) const
{
    const int32_t child = FindChildValueNamed(name);
    if (child >= 0 || m_ClassName == nullptr)
        return child;
    core::string oldName(kMemTempAlloc);
    for (size_t i = 0; FindRenamedFieldOldName(m_ClassName, name, i, oldName); ++i)
    {
        const int32_t renamed = FindChildValueNamed(oldName.c_str());
        if (renamed >= 0)
            return renamed;
    }
    return -1;
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    const int32_t child = FindChildValue(name);
    if (child < 0)
        return kFieldMissing;
    m_Stack.push_back(child);
    const TypeTreeNode& node = m_Tree.GetNode(m_Values[static_cast<size_t>(child)].node);
    if (node.type != typeName)
        return kFieldConverted;
    const bool fixedBasic = m_Tree.GetFirstChild(m_Values[static_cast<size_t>(child)].node) == TypeTree::kNone &&
                            SerializedBasicTypeFromName(typeName) != kSerializedNotBasic;
    return fixedBasic ? kFieldMatchesFixedSize : kFieldMatches;
}

int SafeBinaryRead::BeginObjectReference(const char* name)
{
    const int32_t child = FindChildValue(name);
    if (child < 0)
        return kFieldMissing;
    m_Stack.push_back(child);
    // Any stored reference type reads as a reference; the class is checked on use.
    const TypeTreeNode& node = m_Tree.GetNode(m_Values[static_cast<size_t>(child)].node);
    return strncmp(node.type.c_str(), "PPtr<", 5) == 0 ? kFieldMatches : kFieldConverted;
}

void SafeBinaryRead::EndTransfer()
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
}

bool SafeBinaryRead::IsOldVersion(int16_t version) const
{
    const int32_t value = CurrentValue();
    return value > 0 && m_Tree.GetNode(m_Values[static_cast<size_t>(value)].node).version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int16_t version) const
{
    const int32_t value = CurrentValue();
    return value > 0 && m_Tree.GetNode(m_Values[static_cast<size_t>(value)].node).version <= version;
}

int32_t SafeBinaryRead::FindArrayValue(int32_t value) const
{
    if (value <= 0)
        return -1;
    if (m_Tree.GetNode(m_Values[static_cast<size_t>(value)].node).isArray)
        return value;
    for (int32_t child = m_Values[static_cast<size_t>(value)].firstChild; child >= 0;
         child = m_Values[static_cast<size_t>(child)].nextSibling)
    {
        if (m_Tree.GetNode(m_Values[static_cast<size_t>(child)].node).isArray)
            return child;
    }
    return -1;
}

bool SafeBinaryRead::ReadBasicAt(size_t offset, int storedNode, void* out, SerializedBasicType outType)
{
    if (storedNode < 0 || outType == kSerializedNotBasic)
        return false;
    const SerializedBasicType storedType = SerializedBasicTypeFromName(m_Tree.GetNode(storedNode).type.c_str());
    const int size = SerializedBasicTypeSize(storedType);
    if (size == 0 || offset > m_Size || static_cast<size_t>(size) > m_Size - offset)
        return false;
    uint8_t bytes[8];
    memcpy(bytes, m_Data + offset, static_cast<size_t>(size));
    if (m_Options & kTransferSwapEndian)
        SwapBytes(bytes, size);
    if (storedType == outType)
    {
        memcpy(out, bytes, static_cast<size_t>(size));
        return true;
    }
    switch (storedType)
    {
        case kSerializedFloat: StoreNumber(out, outType, LoadAs<float>(bytes)); break;
        case kSerializedDouble: StoreNumber(out, outType, LoadAs<double>(bytes)); break;
        case kSerializedBool: StoreNumber(out, outType, static_cast<int64_t>(bytes[0] != 0)); break;
        case kSerializedChar: StoreNumber(out, outType, static_cast<int64_t>(LoadAs<char>(bytes))); break;
        case kSerializedSInt8: StoreNumber(out, outType, static_cast<int64_t>(LoadAs<int8_t>(bytes))); break;
        case kSerializedUInt8: StoreNumber(out, outType, static_cast<uint64_t>(LoadAs<uint8_t>(bytes))); break;
        case kSerializedSInt16: StoreNumber(out, outType, static_cast<int64_t>(LoadAs<int16_t>(bytes))); break;
        case kSerializedUInt16: StoreNumber(out, outType, static_cast<uint64_t>(LoadAs<uint16_t>(bytes))); break;
        case kSerializedSInt32: StoreNumber(out, outType, static_cast<int64_t>(LoadAs<int32_t>(bytes))); break;
        case kSerializedUInt32: StoreNumber(out, outType, static_cast<uint64_t>(LoadAs<uint32_t>(bytes))); break;
        case kSerializedSInt64: StoreNumber(out, outType, LoadAs<int64_t>(bytes)); break;
        case kSerializedUInt64: StoreNumber(out, outType, LoadAs<uint64_t>(bytes)); break;
        default: return false;
    }
    return true;
}

void SafeBinaryRead::ReadString(core::string& data)
{
    const int32_t arrayValue = FindArrayValue(CurrentValue());
    if (arrayValue < 0)
        return;
    const Value& array = m_Values[static_cast<size_t>(arrayValue)];
    const int dataNode = m_Tree.FindChild(array.node, "data");
    if (array.basicElementCount < 0 || dataNode == TypeTree::kNone || m_Tree.GetNode(dataNode).byteSize != 1)
        return;
    data.assign(reinterpret_cast<const char*>(m_Data + array.basicElementOffset),
                static_cast<size_t>(array.basicElementCount));
}

void SafeBinaryRead::TransferObjectReference(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    Transfer(fileID, "m_FileID");
    Transfer(pathID, "m_PathID");
    if (m_Options & kTransferFileReferences)
        instanceID = FileAndLocalIDToInstanceID(fileID, pathID);
    else
        instanceID = fileID;
}

bool SafeBinaryRead::ValidateCount(int64_t, size_t)
{
    Fail("plain-stream count read through a type tree", 0);
    return false;
}

bool SafeBinaryRead::ReadDirect(void*, size_t)
{
    Fail("plain-stream bytes read through a type tree", 0);
    return false;
}
