/*
 * Reads an object's stored bytes through the type tree they were written with, so that fields that
 * moved, vanished or changed type still reach the right members. The first request, for the root,
 * checks tree and stream once; each field opened pushes a frame with its node and position, and
 * EndTransfer closes it. A request is answered by the cheapest route that fits: the compound's
 * recorded plan, the precomputed next field, a remembered follower, then a search by name. Values
 * are copied when the types agree and converted otherwise. After a failure, m_Error makes further
 * requests come back missing until Open.
 */
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/CommonStrings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/ProgramReadOnlyData.h"

namespace
{
// Elements that store nothing are not bounded by the stream's length: at most this many per
// array, and all of them together at most as many as the stream has bytes.
const int32_t kMaxEmptyElementCount = 1 << 16;
// Steps of read plans one reader keeps at most (a transfer may ask for fields without end).
const size_t kMaxPlanSteps = 1 << 16;
// Marks a size not computed yet. MinimumStoredSize caps its results one below this value, so a
// computed size is never taken for a missing one.
const uint32_t kUnknownSize = 0xFFFFFFFFu;
// kNoAlignedSize says that the size depends on the data, kUnknownAlignedSize that it was not
// worked out yet. They differ so that a negative answer is cached too.
const uint64_t kNoAlignedSize = ~uint64_t(0);
const uint64_t kUnknownAlignedSize = ~uint64_t(0) - 1;

// Reverses the bytes of one value in place: 01 02 03 04 becomes 04 03 02 01. A single byte stays
// as it is.
void SwapBytes(uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
    {
        const uint8_t t = bytes[i];
        bytes[i] = bytes[size - 1 - i];
        bytes[size - 1 - i] = t;
    }
}

// Rounds up to a multiple of 4 and never below 4, so that a stream in memory is one block that
// covers all of it: 0 gives 4, 5 gives 8.
size_t SingleBlockSize(size_t size)
{
    return size < 4 ? 4 : (size + 3) & ~static_cast<size_t>(3);
}

// Names are short: an inline comparison beats a call.
inline bool SameText(const char* a, const char* b)
{
    if (a == b)
        return true;
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    // The loop stopped at a difference or at the end of a, so the texts are equal only when both
    // end here: "size" against "sizes" compares the zero with 's'.
    return *a == *b;
}

// A node with either mark takes a number of bytes that can depend on where it starts, so its byte
// size alone is not enough to step over it.
bool HasAlignMarks(const TypeTreeNode& node)
{
    return (node.m_MetaFlag & (kMetaAlignAfter | kMetaAnyChildAligns)) != 0;
}
} // namespace

// A reader made this way has no tree and no stream. Open must come before the first field request,
// which otherwise fails the tree check.
SafeBinaryRead::SafeBinaryRead()
    : m_Tree(nullptr),
      m_Options(0),
      m_ObjectLabel(kMemSerialization),
      m_Start(0),
      m_Size(0),
      m_End(0),
      m_StoredEnd(0),
      m_ReferenceLayouts(nullptr),
      m_Error(false),
      m_Checked(false),
      m_Validating(false),
      m_WarnedConversion(false),
      m_EmptyElementBudget(0),
      m_TypelessPosition(0),
      m_Nodes(kMemTempAlloc),
      m_MinimumSizes(kMemTempAlloc),
      m_AlignedSizes(kMemTempAlloc),
      m_PlanSteps(kMemTempAlloc),
      m_Block(nullptr),
      m_Memory(nullptr, 0, 4, 0),
      m_Cache(&m_OwnCache)
{
}

// Keeps only the addresses of the tree and the data, so both must outlive the reader. A non-null
// m_Block enables the routes that copy values straight from memory. Null data counts as an empty
// stream, whatever size says.
SafeBinaryRead::SafeBinaryRead(const TypeTree& storedTree, const void* data, size_t size, uint32_t options)
    : m_Tree(&storedTree),
      m_Options(options),
      m_ObjectLabel(kMemSerialization),
      m_Start(0),
      m_Size(data != nullptr ? size : 0),
      m_End(m_Size),
      m_StoredEnd(0),
      m_ReferenceLayouts(nullptr),
      m_Error(false),
      m_Checked(false),
      m_Validating(false),
      m_WarnedConversion(false),
      m_EmptyElementBudget(0),
      m_TypelessPosition(0),
      m_Nodes(kMemTempAlloc),
      m_MinimumSizes(kMemTempAlloc),
      m_AlignedSizes(kMemTempAlloc),
      m_PlanSteps(kMemTempAlloc),
      m_Block(static_cast<const uint8_t*>(data)),
      m_Memory(&m_Block, data != nullptr ? 1 : 0, SingleBlockSize(size), data != nullptr ? size : 0),
      m_Cache(&m_OwnCache)
{
    m_OwnCache.InitRead(m_Memory, 0, m_Size);
}

SafeBinaryRead::~SafeBinaryRead() = default;

// Points the reader at the next object and forgets what it learned from the last one: frames,
// per-node tables, plans and the error. The caller sets up the returned cache for the stream
// before the first request. start is an absolute position in that stream, and the tree must stay
// alive during the read.
CachedReader& SafeBinaryRead::Open(const TypeTree& storedTree, uint64_t start, uint64_t size, uint32_t options,
                                   MemLabelId objectLabel)
{
    m_Tree = &storedTree;
    // The stream now comes through the reader the caller opens, not from memory.
    m_Block = nullptr;
    m_Start = start;
    m_Size = size;
    m_End = start + size;
    m_Options = options;
    m_ObjectLabel = objectLabel;
    m_Error = false;
    // The next root request runs CheckStream again, which rebuilds the node table cleared below.
    m_Checked = false;
    m_Frames.clear();
    m_Nodes.clear();
    m_MinimumSizes.clear();
    m_AlignedSizes.clear();
    m_PlanSteps.clear();
    return m_OwnCache;
}

const char* SafeBinaryRead::RootTypeName(const TypeRecord* type)
{
    return type != nullptr ? type->className : "Object";
}

// Logs only the first failure of a read, since later ones may just follow from it, and sets
// m_Error, which stays until Open. The position passed is absolute; the report gives it relative
// to the object's start.
void SafeBinaryRead::Fail(const char* reason, uint64_t position)
{
    if (!m_Error)
        TEVRA_LOG_ERROR("Stored data does not match its type tree: %s at offset %llu of %llu bytes", reason,
                        static_cast<unsigned long long>(position - m_Start), static_cast<unsigned long long>(m_Size));
    m_Error = true;
}

bool SafeBinaryRead::ReadInt32At(uint64_t position, int32_t& value)
{
    value = 0;
    if (!m_Cache->ReadAt(position, &value, 4))
        return false;
    if (ConvertEndianess())
        SwapBytes(reinterpret_cast<uint8_t*>(&value), 4);
    return true;
}

// The fewest bytes the node can take: 4 for an array (its count), the byte size for a leaf, the
// sum of the children otherwise. Padding is left out, so this is a lower bound: an int followed by
// a string comes to 4 + 4 = 8. CheckCount divides by it.
uint32_t SafeBinaryRead::MinimumStoredSize(int node)
{
    if (m_MinimumSizes.empty())
        m_MinimumSizes.resize_initialized(static_cast<size_t>(m_Tree->GetNodeCount()), kUnknownSize);
    // The reference stays good through the recursion below, because the table got its full size
    // before it was taken.
    uint32_t& cached = m_MinimumSizes[static_cast<size_t>(node)];
    if (cached != kUnknownSize)
        return cached;
    const TypeTreeNode& treeNode = m_Tree->GetNode(node);
    uint64_t total = 0;
    if (treeNode.IsArray())
        total = 4;
    else if (m_Tree->GetFirstChild(node) == TypeTree::kNone)
        total = treeNode.m_ByteSize > 0 ? static_cast<uint64_t>(treeNode.m_ByteSize) : 0;
    else
    {
        // Depth is bounded by the well-formed check (50 levels).
        for (int child = m_Tree->GetFirstChild(node); child != TypeTree::kNone; child = NextSibling(child))
            total += MinimumStoredSize(child);
    }
    // Capped below the sentinel. A minimum that is too small only makes the count check less
    // strict.
    cached = total >= kUnknownSize ? kUnknownSize - 1 : static_cast<uint32_t>(total);
    return cached;
}

// Works out the position behind the node from the tree alone, or gives kNoAlignedSize when an
// array inside, or a leaf without a size, makes it depend on the data. A bool with the align mark
// followed by an int, from 0: 1, rounded up to 4, then 8. Positions here count from an aligned
// start, not from the stream's beginning.
uint64_t SafeBinaryRead::ArithmeticSkip(int node, uint64_t position, int depth) const
{
    const TypeTreeNode& treeNode = m_Tree->GetNode(node);
    if (treeNode.IsArray() || depth >= TypeTree::kMaxLevels)
        return kNoAlignedSize;
    // A node of known size with no aligning children is stepped over whole. Otherwise the children
    // are walked, since the padding between them is not part of a plain sum.
    if (treeNode.m_ByteSize == -1 || (treeNode.m_MetaFlag & kMetaAnyChildAligns) != 0)
    {
        const int first = m_Tree->GetFirstChild(node);
        if (first == TypeTree::kNone)
        {
            if (treeNode.m_ByteSize == -1)
                return kNoAlignedSize;
            position += static_cast<uint64_t>(treeNode.m_ByteSize);
        }
        for (int child = first; child != TypeTree::kNone; child = NextSibling(child))
        {
            position = ArithmeticSkip(child, position, depth + 1);
            if (position == kNoAlignedSize)
                return kNoAlignedSize;
        }
    }
    else
        position += static_cast<uint64_t>(treeNode.m_ByteSize);
    if (treeNode.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~static_cast<uint64_t>(3);
    return position;
}

// ArithmeticSkip from 0, kept per node. The answer holds only for a start that lies a multiple of
// 4 bytes from m_Start; callers that add it to a position test that first.
uint64_t SafeBinaryRead::AlignedSkipSize(int node)
{
    if (m_AlignedSizes.empty())
        m_AlignedSizes.resize_initialized(static_cast<size_t>(m_Tree->GetNodeCount()), kUnknownAlignedSize);
    uint64_t& cached = m_AlignedSizes[static_cast<size_t>(node)];
    if (cached == kUnknownAlignedSize)
        cached = ArithmeticSkip(node, 0, 0);
    return cached;
}

// The distance from one element to the next when it is the same for all of them, so that element i
// lies at dataStart + i * stride. An element made of an aligned bool and an int gives 8, and
// element 5 starts 40 bytes in.
uint64_t SafeBinaryRead::ElementStride(int element, uint64_t dataStart)
{
    if (IsFixedElement(element))
        return static_cast<uint64_t>(m_Tree->GetNode(element).m_ByteSize);
    // Elements that keep the stream aligned and hold no arrays all take the same bytes.
    if (((dataStart - m_Start) & 3) != 0)
        return kNoAlignedSize;
    // The size must be a multiple of 4 as well: after an element of 6 bytes the next one would
    // start at another alignment and could take other padding.
    const uint64_t aligned = AlignedSkipSize(element);
    return aligned != kNoAlignedSize && (aligned & 3) == 0 ? aligned : kNoAlignedSize;
}

bool SafeBinaryRead::IsFixedElement(int node) const
{
    return m_Nodes[static_cast<size_t>(node)].isPlain;
}

// Refuses a count that the rest of the stream cannot hold, before it is used for a loop or an
// allocation. With 40 bytes left and a minimum of 8 per element, 5 elements pass and 6 fail.
// charge tells whether elements that store nothing use up the budget shared by the object's
// arrays.
bool SafeBinaryRead::CheckCount(int32_t count, int elementNode, uint64_t position, bool charge)
{
    if (count < 0)
    {
        Fail("negative array size", position);
        return false;
    }
    const uint64_t end = m_End;
    const uint64_t remaining = position < end ? end - position : 0;
    const uint32_t minimum = MinimumStoredSize(elementNode);
    if (minimum == 0)
    {
        if (count > kMaxEmptyElementCount || (charge && static_cast<uint64_t>(count) > m_EmptyElementBudget))
        {
            Fail("array larger than the stream", position);
            return false;
        }
        if (charge)
            m_EmptyElementBudget -= static_cast<uint64_t>(count);
        return true;
    }
    // Divided rather than multiplied, so that a huge count cannot overflow the test.
    if (static_cast<uint64_t>(count) > remaining / minimum)
    {
        Fail("array larger than the stream", position);
        return false;
    }
    return true;
}

// Moves position past the node, its padding included, and fails the read when that leaves the
// stream. The cached aligned size and the plain byte size are tried before a walk over children or
// elements. After false, position may stand anywhere inside the node and is not to be used.
bool SafeBinaryRead::SkipNode(int node, uint64_t& position, int depth)
{
    if (depth >= TypeTree::kMaxLevels)
    {
        Fail("type tree nested too deeply", position);
        return false;
    }
    const TypeTreeNode& treeNode = m_Tree->GetNode(node);
    const uint64_t end = m_End;
    if ((treeNode.m_ByteSize == -1 || (treeNode.m_MetaFlag & kMetaAnyChildAligns) != 0) &&
        ((position - m_Start) & 3) == 0)
    {
        // Without arrays inside, the stored size from an aligned start is always the same.
        const uint64_t aligned = AlignedSkipSize(node);
        if (aligned != kNoAlignedSize)
        {
            position += aligned;
            if (position > end)
            {
                Fail("truncated field", end);
                return false;
            }
            return true;
        }
    }
    // What remains for the walk: nodes whose size depends on the data, and nodes with alignment
    // inside that start off a multiple of 4.
    if (treeNode.m_ByteSize == -1 || (treeNode.m_MetaFlag & kMetaAnyChildAligns) != 0)
    {
        if (treeNode.IsArray())
        {
            const int sizeNode = m_Tree->GetFirstChild(node);
            const int dataNode = sizeNode == TypeTree::kNone ? TypeTree::kNone : NextSibling(sizeNode);
            if (dataNode == TypeTree::kNone)
            {
                Fail("array without size or data", position);
                return false;
            }
            int32_t count = 0;
            if (end - position < 4 || !ReadInt32At(position, count))
            {
                Fail("truncated array size", position);
                return false;
            }
            position += 4;
            // Charged only in the run made by CheckStream. Passing over an array during the read
            // itself must not use up the budget of the arrays that are read.
            if (!CheckCount(count, dataNode, position, m_Validating))
                return false;
            // A string of 3 chars at offset 8: the count brings position to 12, three elements of
            // stride 1 to 15, and an align mark on the array then rounds it to 16.
            const uint64_t stride = ElementStride(dataNode, position);
            if (stride != kNoAlignedSize)
                position += static_cast<uint64_t>(count) * stride;
            else if (MinimumStoredSize(dataNode) == 0)
            {
                // Elements of no bytes: after the first one only padding could differ, and it is
                // already done.
                if (count > 0 && !SkipNode(dataNode, position, depth + 1))
                    return false;
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    if (!SkipNode(dataNode, position, depth + 1))
                        return false;
                }
            }
        }
        else if (m_Tree->GetFirstChild(node) != TypeTree::kNone)
        {
            for (int child = m_Tree->GetFirstChild(node); child != TypeTree::kNone; child = NextSibling(child))
            {
                if (!SkipNode(child, position, depth + 1))
                    return false;
            }
        }
        else if (treeNode.m_ByteSize == -1)
        {
            Fail("field without a size", position);
            return false;
        }
        else
            position += static_cast<uint64_t>(treeNode.m_ByteSize);
    }
    else
        position += static_cast<uint64_t>(treeNode.m_ByteSize);
    // Padding is counted from the object's start, not from the stream's: with the object at 10,
    // position 11 goes to 14, not to 12.
    if (treeNode.m_MetaFlag & kMetaAlignAfter)
        position = m_Start + ((position - m_Start + 3) & ~static_cast<uint64_t>(3));
    if (position > end)
    {
        Fail("truncated field", end);
        return false;
    }
    return true;
}

// SkipNode with a short way for fixed sizes: a bool with the align mark at offset 5 leads to 6 and
// then 8. A field that does not fit falls through to SkipNode, which reports the failure.
bool SafeBinaryRead::SkipSibling(int node, uint64_t& position)
{
    // Most fields passed over are plain values inside the stream: no call for them.
    const StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    const uint64_t end = m_End;
    if (stored.sizeIsFixed && position <= end && static_cast<uint64_t>(stored.byteSize) <= end - position)
    {
        uint64_t after = position + static_cast<uint64_t>(stored.byteSize);
        if (stored.alignsAfter)
            after = m_Start + ((after - m_Start + 3) & ~static_cast<uint64_t>(3));
        if (after <= end)
        {
            position = after;
            return true;
        }
    }
    return SkipNode(node, position, 0);
}

// The dry run before the first field is read: the tree's shape is checked, the node table is
// built, and the whole object is skipped once from the root. Bytes left over behind the object are
// no error; m_StoredEnd keeps where its data ended.
bool SafeBinaryRead::CheckStream()
{
    // Set first, so that a check that failed is not run again for the same object.
    m_Checked = true;
    if (m_Tree == nullptr || !IsTypeTreeWellFormed(*m_Tree))
    {
        Fail("malformed type tree", m_Start);
        return false;
    }
    // Has to come after the well-formed check, which bounds the levels its stack is indexed by,
    // and before the skip, which reads the node table for element strides.
    IndexStoredNodes();
    m_MinimumSizes.clear();
    m_AlignedSizes.clear();
    m_EmptyElementBudget = m_Size;
    uint64_t position = m_Start;
    m_Validating = true;
    const bool fits = SkipNode(0, position, 0);
    m_Validating = false;
    m_StoredEnd = position;
    // The read itself gets its own budget: it meets the same arrays again.
    m_EmptyElementBudget = m_Size;
    return fits;
}

// May be called before any field is read, as it runs the check itself when none has run. end is
// written only on success.
bool SafeBinaryRead::GetStoredObjectEnd(uint64_t& end)
{
    if (!m_Checked && !CheckStream())
        return false;
    if (m_Error)
        return false;
    end = m_StoredEnd;
    return true;
}

// Flattens the tree into one record per node and clears what was remembered per node. The records
// start uninitialized, so a member added to StoredNode needs its value set here. Siblings are
// linked through a stack holding the open node of each level: with levels 0, 1, 2, 1, node 3
// closes node 2 and becomes the next sibling of node 1.
void SafeBinaryRead::IndexStoredNodes()
{
    const int count = m_Tree->GetNodeCount();
    // Plans name nodes of the tree they were recorded over.
    m_PlanSteps.clear();
    m_Nodes.resize_uninitialized(static_cast<size_t>(count));
    // The last node met at each level whose next sibling is still open; a well-formed tree
    // keeps every level below kMaxLevels and steps down at most one level at a time.
    int open[TypeTree::kMaxLevels];
    int top = -1;
    for (int i = 0; i < count; ++i)
    {
        const TypeTreeNode& treeNode = m_Tree->GetNode(i);
        const int level = treeNode.m_Level;
        StoredNode& stored = m_Nodes[static_cast<size_t>(i)];
        stored.fieldName = m_Tree->GetFieldName(i);
        // The stored text itself (a common name points into the common-string block, which
        // callers name fields with too).
        stored.matchedName = stored.fieldName;
        stored.differentName = nullptr;
        stored.fieldNameLength = static_cast<uint32_t>(strlen(stored.fieldName));
        stored.typeName = m_Tree->GetTypeName(i);
        stored.nextSibling = TypeTree::kNone;
        stored.firstChild = m_Tree->GetFirstChild(i);
        stored.byteSize = treeNode.m_ByteSize;
        stored.nameRepeats = false;
        stored.isArray = treeNode.IsArray();
        stored.isPlain = treeNode.m_ByteSize != -1 && !HasAlignMarks(treeNode);
        stored.sizeIsFixed = treeNode.m_ByteSize >= 0 && (treeNode.m_MetaFlag & kMetaAnyChildAligns) == 0;
        stored.alignsAfter = (treeNode.m_MetaFlag & kMetaAlignAfter) != 0;
        stored.isBool = SameText(stored.typeName, "bool");
        stored.matchedType = nullptr;
        stored.convertedTo = nullptr;
        stored.followedBy = TypeTree::kNone;
        stored.followedFromFirst = false;
        stored.followedParentType = nullptr;
        stored.followedByArithmetic = false;
        stored.followedPhase = 0;
        stored.followedAhead = 0;
        stored.followedFromParent = 0;
        stored.conversion = nullptr;
        stored.planState = kPlanNone;
        stored.planPhase = 0;
        stored.planFirst = -1;
        stored.planExtent = 0;
        stored.planTypeName = nullptr;
        for (; top > level; --top)
            m_Nodes[static_cast<size_t>(open[top])].nextSibling = TypeTree::kNone;
        if (top == level)
        {
            StoredNode& previous = m_Nodes[static_cast<size_t>(open[top])];
            previous.nextSibling = i;
            previous.nameRepeats = SameText(previous.fieldName, stored.fieldName);
        }
        top = level;
        open[top] = i;
    }
    // A second pass, because the next sibling and a repeated name are known only once the nodes
    // further on have been seen.
    for (StoredNode& stored : m_Nodes)
    {
        stored.leafSize = stored.firstChild == TypeTree::kNone ? stored.byteSize : -1;
        stored.plainBeforeNext =
            stored.nextSibling != TypeTree::kNone && !stored.nameRepeats && stored.isPlain && stored.byteSize >= 0;
    }
}

// Goes through the older names registered for the field, n = 0, 1, ..., until the table runs out.
// With "iPhoneBundleVersion" registered as an old name of "bundleVersion", a stored
// "iPhoneBundleVersion" answers a request for "bundleVersion", provided the class name matches
// too.
bool SafeBinaryRead::IsFormerName(const char* className, const char* name, const char* storedName) const
{
    if (className == nullptr)
        return false;
    core::string oldName(kMemTempAlloc);
    for (size_t i = 0; FindRenamedFieldOldName(className, name, i, oldName); ++i)
    {
        if (oldName == storedName)
            return true;
    }
    return false;
}

// Compares addresses first: each node remembers one name that matched and one that did not, which
// settles a repeated request without touching the text.
inline bool SafeBinaryRead::FieldNameIs(int node, const char* name)
{
    const StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    if (stored.matchedName == name)
        return true;
    if (stored.differentName == name)
        return false;
    return FieldTextIs(node, name);
}

// Compares the text and remembers the name's address, but only when the bytes looked at lie in
// read-only program data: a buffer could hold another name at the same address next time. Stored
// "sizes" against "size" stops at i = 4, so 5 bytes must be read-only, the ending zero included.
[[gnu::noinline]] bool SafeBinaryRead::FieldTextIs(int node, const char* name)
{
    StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    const char* text = stored.fieldName;
    // The stored text holds no zero before its end: a name equal so far has not ended either.
    const uint32_t length = stored.fieldNameLength;
    uint32_t i = 0;
    while (i < length && name[i] == text[i])
        ++i;
    if (i < length || name[length] != 0)
    {
        // The bytes that differ can never change either.
        if (IsProgramReadOnlyData(name, i + 1))
            stored.differentName = name;
        return false;
    }
    // A text that can never change is the same text whenever its address comes again.
    if (IsProgramReadOnlyData(name, length + 1))
        stored.matchedName = name;
    return true;
}

// staticTypeName is the caller's word that this address holds the same text for good, and only
// then is it remembered. A reused buffer passed as static would later match by address with other
// text in it.
inline bool SafeBinaryRead::TypeNameIs(int node, const char* typeName, bool staticTypeName)
{
    StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    if (stored.matchedType == typeName)
        return true;
    if (!SameText(stored.typeName, typeName))
        return false;
    if (staticTypeName)
        stored.matchedType = typeName;
    return true;
}

// Tells where the field lies when no skip is needed to know it, and changes nothing in the frame.
// In an array of known stride this is arithmetic: first element at 104, index 3 and stride 12 give
// 140. kNone means not known this way, not that the field is missing.
inline int SafeBinaryRead::PeekField(const Frame& parent, const char* name, uint64_t& position)
{
    if (!parent.isArray)
    {
        const int next = parent.nextNode;
        if (next == TypeTree::kNone || !FieldNameIs(next, name))
            return TypeTree::kNone;
        position = parent.nextPosition;
        return next;
    }
    const int start = parent.resumeChild;
    if (start == TypeTree::kNone || start != parent.strideElement || parent.elementStride == kNoAlignedSize ||
        !FieldNameIs(start, name))
        return TypeTree::kNone;
    position = parent.resumePosition + static_cast<uint64_t>(parent.elementIndex) * parent.elementStride;
    return start;
}

// Moves the resume point to the field just found and works out the next one when that takes only
// an addition: a plain 4-byte field at 8 puts the next at 12. After a field of varying size or
// with align marks nextNode stays empty, and the next request takes a slower route.
inline void SafeBinaryRead::SetResume(Frame& parent, int found, uint64_t position)
{
    parent.resumeChild = found;
    parent.resumePosition = position;
    parent.resumeFound = true;
    // The one after the last found is the usual answer. It is taken at once unless the last
    // found carries the same name too (then the search finds that one first).
    const StoredNode& resume = m_Nodes[static_cast<size_t>(found)];
    const uint64_t end = m_End;
    if (resume.plainBeforeNext && position <= end && static_cast<uint64_t>(resume.byteSize) <= end - position)
    {
        parent.nextNode = resume.nextSibling;
        parent.nextPosition = position + static_cast<uint64_t>(resume.byteSize);
    }
    else
        parent.nextNode = TypeTree::kNone;
}

// In an array the resume point stays on the first element and only the index moves on; in a
// compound the resume point moves to the field found.
inline void SafeBinaryRead::TakeField(Frame& parent, int found, uint64_t position)
{
    if (parent.isArray)
    {
        ++parent.elementIndex;
        return;
    }
    SetResume(parent, found, position);
}

inline int SafeBinaryRead::QuickField(const char* name, uint64_t& position)
{
    Frame& parent = m_Frames.back();
    const int found = PeekField(parent, name, position);
    if (found == TypeTree::kNone)
        return FollowedField(name, position);
    TakeField(parent, found, position);
    return found;
}

// Serves transfers that ask for fields in another order than the stored one and do so alike for
// each element of an array: the search made for one element is replayed for the next. kNone sends
// the caller on to LocateField.
int SafeBinaryRead::FollowedField(const char* name, uint64_t& position)
{
    Frame& parent = m_Frames.back();
    const int start = parent.resumeChild;
    if (start == TypeTree::kNone || parent.isArray || !parent.resumeFound)
        return TypeTree::kNone;
    // The field asked for after this one the last time, when the name is the same: the search
    // is bound to find it again (the same names from the same resume point, and for a search
    // from the first child the same former names of the same static type name). The resume
    // child's name differs, or the search would not have been needed.
    const StoredNode& resume = m_Nodes[static_cast<size_t>(start)];
    if (resume.followedBy == TypeTree::kNone ||
        (resume.followedFromFirst && resume.followedParentType != parent.typeName) ||
        !FieldNameIs(resume.followedBy, name))
        return TypeTree::kNone;
    int found = resume.followedBy;
    const bool fromFirst = resume.followedFromFirst;
    const uint64_t end = m_End;
    // Two bits for the alignment of the resume point and two for that of the compound: offsets 5
    // and 6 give 1 | (2 << 2) = 9. The padding between fixed-size siblings depends on nothing
    // else, so with equal phases the kept distances are exact.
    const uint8_t phase =
        static_cast<uint8_t>(((parent.resumePosition - m_Start) & 3) | (((parent.position - m_Start) & 3) << 2));
    // Skips that only move forward stay inside the stream when the last one does.
    const bool byArithmetic = resume.followedByArithmetic && phase == resume.followedPhase &&
                              parent.resumePosition <= end && resume.followedAhead <= end - parent.resumePosition;
    // A follower found ahead is measured from the resume point; one found in the pass from the
    // first child is measured from the compound's start.
    if (byArithmetic && !fromFirst)
        position = parent.resumePosition + resume.followedAhead;
    else if (byArithmetic && parent.position <= end && resume.followedFromParent <= end - parent.position)
        position = parent.position + resume.followedFromParent;
    else
        found = FollowSearch(found, fromFirst, position);
    if (found != TypeTree::kNone)
        SetResume(parent, found, position);
    return found; // kNone: failed (logged); the search fails the same way
}

// Finds the field by name when no shortcut did, and leaves the resume point on it. In an array,
// position ends up at the element whose turn it is. kNone with m_Error clear means that the field
// is not stored; with m_Error set, a skip on the way has failed.
int SafeBinaryRead::LocateField(const char* name, uint64_t& position)
{
    Frame& parent = m_Frames.back();
    // Forward from where the last field was found: fields asked for in stored order cost one
    // comparison each.
    position = parent.resumePosition;
    const int start = parent.resumeChild;
    int found = TypeTree::kNone;
    if (start != TypeTree::kNone)
    {
        const StoredNode& resume = m_Nodes[static_cast<size_t>(start)];
        if (parent.resumeFound && !resume.nameRepeats && resume.nextSibling != TypeTree::kNone &&
            FieldNameIs(resume.nextSibling, name))
        {
            // The one after the last found is the usual answer. It is taken at once unless the
            // last found carries the same name too (then the search finds that one first).
            if (!SkipSibling(start, position))
                return TypeTree::kNone;
            found = resume.nextSibling;
        }
        else if (FieldNameIs(start, name))
        {
            // The first field asked for, the next element of an array, or the same field again.
            found = start;
        }
    }
    if (found == TypeTree::kNone)
    {
        SearchResult how = kFoundOtherwise;
        found = SearchField(name, position, how);
        if (found == TypeTree::kNone)
            return TypeTree::kNone;
        // Kept only when the same search is bound to end the same way: not after a match by a
        // former name, and for a hit from the first child only when the compound's type name,
        // which former names depend on, never changes.
        if (start != TypeTree::kNone && parent.resumeFound &&
            (how == kFoundAhead || (how == kFoundFromFirst && parent.staticType)))
        {
            // Has to run before SetResume below, since the distances are measured from the old
            // resume point.
            RememberFollower(start, found, how == kFoundFromFirst);
        }
    }
    if (parent.isArray)
    {
        parent.resumeChild = found;
        parent.resumePosition = position;
        parent.resumeFound = true;
    }
    else
        SetResume(parent, found, position);

    const StoredNode& parentNode = m_Nodes[static_cast<size_t>(parent.node)];
    // The first child of an array is its count, which is no element and must not advance the
    // index.
    if (parentNode.isArray && found != parentNode.firstChild)
    {
        // Element elementIndex of the array; every element starts at the same data position.
        const int32_t index = parent.elementIndex++;
        // strideElement starts as kNone in each array frame, so the stride is worked out anew per
        // array: it depends on where the data starts.
        if (parent.strideElement != found)
        {
            parent.strideElement = found;
            parent.elementStride = ElementStride(found, position);
        }
        const uint64_t stride = parent.elementStride;
        if (stride != kNoAlignedSize)
            position += static_cast<uint64_t>(index) * stride;
        else
        {
            // Elements of varying size have to be walked. Asked for in order, each costs one skip:
            // with index 4 cached, element 5 skips only element 4. An index below the cached one
            // starts over from element 0.
            int32_t from = 0;
            if (index >= parent.cachedElementIndex)
            {
                from = parent.cachedElementIndex;
                position = parent.cachedElementPosition;
            }
            for (int32_t i = from; i < index; ++i)
            {
                if (!SkipNode(found, position, 0))
                    return TypeTree::kNone;
            }
            parent.cachedElementIndex = index;
            parent.cachedElementPosition = position;
        }
    }
    return found;
}

// Goes over the siblings twice: from the resume point on, by current name only, and then from the
// first child, where former names count too. Among equal names, the one at or after the resume
// point therefore wins over an earlier one. how tells the caller whether the result may be
// remembered.
int SafeBinaryRead::SearchField(const char* name, uint64_t& position, SearchResult& how)
{
    const Frame& parent = m_Frames.back();
    how = kFoundOtherwise;
    position = parent.resumePosition;
    for (int child = parent.resumeChild; child != TypeTree::kNone; child = NextSibling(child))
    {
        if (FieldNameIs(child, name))
        {
            how = kFoundAhead;
            return child;
        }
        if (!SkipSibling(child, position))
            return TypeTree::kNone;
    }
    // From the first child again, also under the field's former names.
    position = parent.position;
    for (int child = m_Nodes[static_cast<size_t>(parent.node)].firstChild; child != TypeTree::kNone;
         child = NextSibling(child))
    {
        if (FieldNameIs(child, name))
        {
            how = kFoundFromFirst;
            return child;
        }
        // how stays kFoundOtherwise here, which keeps a match by a former name from being
        // remembered as a follower.
        if (IsFormerName(parent.typeName, name, FieldName(child)))
            return child;
        if (!SkipSibling(child, position))
            return TypeTree::kNone;
    }
    return TypeTree::kNone;
}

// Adds up the siblings from the first up to, but not including, the last argument's node, kNone
// meaning through the last sibling. The stream's end is not looked at. False at the first sibling
// without a fixed size; position is then only part of the way and not to be used.
bool SafeBinaryRead::SkipFixedSiblings(int from, int to, uint64_t& position) const
{
    for (int child = from; child != to; child = NextSibling(child))
    {
        const StoredNode& stored = m_Nodes[static_cast<size_t>(child)];
        if (!stored.sizeIsFixed)
            return false;
        position += static_cast<uint64_t>(stored.byteSize);
        if (stored.alignsAfter)
            position = m_Start + ((position - m_Start + 3) & ~static_cast<uint64_t>(3));
    }
    return true;
}

// Notes on the resume node which field was asked for next and, when only fixed sizes lie between,
// how far away it is. With a 4-byte resume field at 16, then a float, then the field found, the
// distance ahead is 24 - 16 = 8. A node keeps one follower, so a later search replaces it.
void SafeBinaryRead::RememberFollower(int start, int found, bool fromFirst)
{
    const Frame& parent = m_Frames.back();
    StoredNode& resume = m_Nodes[static_cast<size_t>(start)];
    resume.followedBy = found;
    resume.followedFromFirst = fromFirst;
    resume.followedParentType = parent.typeName;
    // When every sibling passed over has a fixed size, the skips come to the same distances
    // from starts of the same alignment.
    uint64_t ahead = parent.resumePosition;
    uint64_t fromParent = parent.position;
    // For a field found from the first child, the distance ahead runs to the end of the last
    // sibling: the search passed over those siblings first, and following it must fail where the
    // search would.
    resume.followedByArithmetic =
        fromFirst ? SkipFixedSiblings(start, TypeTree::kNone, ahead) &&
                        SkipFixedSiblings(m_Nodes[static_cast<size_t>(parent.node)].firstChild, found, fromParent)
                  : SkipFixedSiblings(start, found, ahead);
    resume.followedPhase =
        static_cast<uint8_t>(((parent.resumePosition - m_Start) & 3) | (((parent.position - m_Start) & 3) << 2));
    resume.followedAhead = ahead - parent.resumePosition;
    resume.followedFromParent = fromParent - parent.position;
}

[[gnu::noinline]] int SafeBinaryRead::FollowSearch(int target, bool fromFirst, uint64_t& position)
{
    // The same skips as the search that found target, without its name comparisons.
    const Frame& parent = m_Frames.back();
    position = parent.resumePosition;
    int child = parent.resumeChild;
    // With fromFirst this runs through the last sibling, as the search did before it started over,
    // so that a skip which fails there fails the read here too.
    for (; child != TypeTree::kNone && (fromFirst || child != target); child = NextSibling(child))
    {
        if (!SkipSibling(child, position))
            return TypeTree::kNone;
    }
    if (!fromFirst)
        return child;
    position = parent.position;
    for (child = m_Nodes[static_cast<size_t>(parent.node)].firstChild; child != TypeTree::kNone && child != target;
         child = NextSibling(child))
    {
        if (!SkipSibling(child, position))
            return TypeTree::kNone;
    }
    return child;
}

// Makes the node the current field. False only when the stack is full, which fails the read; after
// true the caller owes an EndTransfer. typeMatches keeps whether the stored type is the one asked
// for, so that reading a basic value need not compare names again.
inline bool SafeBinaryRead::PushFrame(int node, const char* typeName, uint64_t position, bool typeMatches,
                                      bool staticType)
{
    if (m_Frames.full())
    {
        Fail("fields nested too deeply", position);
        return false;
    }
    StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    Frame& frame = m_Frames.push();
    frame.node = node;
    frame.typeName = typeName;
    frame.position = position;
    frame.version = 1;
    frame.typeMatches = typeMatches;
    frame.isArray = stored.isArray;
    frame.staticType = staticType;
    frame.planStep = kNoPlan;
    if (stored.isArray)
    {
        frame.elementIndex = 0;
        frame.cachedElementIndex = 0;
        // The elements start behind the count.
        frame.cachedElementPosition = position + 4;
        // No element has been asked for yet: LocateField works out the stride at the first one.
        frame.strideElement = TypeTree::kNone;
        frame.elementStride = 0;
    }
    // Plans are for compounds asked for under a type name that never changes (renamed fields
    // are looked up by it). A frame that follows one sets its resume point when it leaves it.
    else if (stored.firstChild != TypeTree::kNone && staticType)
        StartPlan(frame, stored);
    // kRecording and kNoPlan are both negative. Such a frame answers requests by searching, so it
    // needs its resume point at once.
    if (frame.planStep < 0)
        StartSearch(frame, stored);
    return true;
}

// resumeFound false says that the first child is only where to start and may itself be the answer.
// nextNode offers it at once, except in arrays, whose first request goes through LocateField.
inline void SafeBinaryRead::StartSearch(Frame& frame, const StoredNode& stored)
{
    frame.resumeChild = stored.firstChild;
    frame.resumePosition = frame.position;
    frame.resumeFound = false;
    frame.nextNode = stored.isArray || frame.position > m_End ? TypeTree::kNone : stored.firstChild;
    frame.nextPosition = frame.position;
}

// Remembers the routine for one requested type per node, a null answer included, and only for
// common strings, whose addresses keep their text.
SafeBinaryRead::ConversionFunction SafeBinaryRead::FindConversion(int node, const char* typeName)
{
    StoredNode& stored = m_Nodes[static_cast<size_t>(node)];
    if (stored.convertedTo == typeName)
        return stored.conversion;
    ConversionFunction conversion = FindTypeConversion(stored.typeName, typeName);
    if (IsCommonString(typeName))
    {
        stored.convertedTo = typeName;
        stored.conversion = conversion;
    }
    return conversion;
}

// Changes the class name under which former field names are looked up, and returns the one before
// so that the caller can put it back. Null when no field is open.
const char* SafeBinaryRead::SetCurrentTypeName(const char* typeName)
{
    Frame* top = m_Frames.top();
    if (top == nullptr)
        return nullptr;
    const char* previous = top->typeName;
    top->typeName = typeName;
    return previous;
}

// Nothing is promised here about typeName's address, so it is passed as not static and will not be
// remembered.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion,
                                  bool acceptAnyType)
{
    return BeginField(name, typeName, conversion, acceptAnyType, false);
}

// Opens a field and tells how it can be read. A missing field pushes no frame; any other answer
// leaves one that the caller must end. kFieldConverted may come with a null routine when no
// conversion between the two types is known.
int SafeBinaryRead::BeginField(const char* name, const char* typeName, ConversionFunction* conversion,
                               bool acceptAnyType, bool staticTypeName)
{
    // The usual case: the next stored field or the next element of an array located by
    // arithmetic, asked for by a name and a type name both remembered by address.
    Frame* parent = m_Frames.top();
    if (parent != nullptr && !m_Error && !m_Frames.full() && parent->planStep >= 0)
    {
        // The next step of the compound's plan.
        const PlanStep& step = m_PlanSteps[static_cast<size_t>(parent->planStep)];
        // Comparing addresses is enough, because recording took only names in read-only program
        // data and type names that are there too or were given as static. A request that differs
        // goes on to BeginFieldLooking, which leaves the plan.
        if (step.name == name && step.typeName == typeName && step.code == PlanFieldCode(acceptAnyType, staticTypeName))
        {
            parent->planStep = step.next;
            if (conversion != nullptr)
                *conversion = nullptr;
            // A field that was missing when the plan was recorded is answered as missing without
            // another search.
            if (step.result == kFieldMissing)
                return kFieldMissing;
            // PushFrame may start a plan but appends no step, so the reference to this step is
            // still good after it.
            PushFrame(step.node, typeName, parent->position + step.offset, step.typeMatches, staticTypeName);
            if (step.result == kFieldConverted && conversion != nullptr)
                *conversion = FindConversion(step.node, typeName);
            return step.result;
        }
    }
    else if (parent != nullptr && !m_Error && !m_Frames.full() && parent->planStep == kNoPlan)
    {
        int found = TypeTree::kNone;
        uint64_t position = 0;
        if (!parent->isArray)
        {
            found = parent->nextNode;
            position = parent->nextPosition;
        }
        else if (parent->resumeChild == parent->strideElement && parent->elementStride != kNoAlignedSize)
        {
            found = parent->resumeChild;
            position = parent->resumePosition + static_cast<uint64_t>(parent->elementIndex) * parent->elementStride;
        }
        if (found != TypeTree::kNone)
        {
            const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
            // matchedType is only ever set from a type name given as static, so the frame may
            // count as static whatever this call said about its own.
            if (stored.matchedName == name && stored.matchedType == typeName)
            {
                if (conversion != nullptr)
                    *conversion = nullptr;
                TakeField(*parent, found, position);
                PushFrame(found, typeName, position, true, true);
                return stored.isPlain ? kFieldMatchesFixedSize : kFieldMatches;
            }
        }
    }
    return BeginFieldLooking(name, typeName, conversion, acceptAnyType, staticTypeName);
}

// Takes the requests that the quick routes could not answer. A frame that records goes on
// recording. One whose plan did not foresee the request leaves it for the rest of its life and
// searches on from where the plan's steps had got to.
[[gnu::noinline]] int SafeBinaryRead::BeginFieldLooking(const char* name, const char* typeName,
                                                        ConversionFunction* conversion, bool acceptAnyType,
                                                        bool staticTypeName)
{
    Frame* parent = m_Frames.top();
    if (parent != nullptr && parent->planStep != kNoPlan)
    {
        if (parent->planStep == kRecording)
            return BeginFieldRecording(name, typeName, conversion, acceptAnyType, staticTypeName);
        LeavePlan(*parent);
    }
    return BeginFieldFinding(name, typeName, conversion, acceptAnyType, staticTypeName);
}

// Carries out the request in the normal way first and then writes down how it ended. A name that
// could change, an error, or a position that depends on the data ends the plan here; the steps
// before it are kept and still followed.
int SafeBinaryRead::BeginFieldRecording(const char* name, const char* typeName, ConversionFunction* conversion,
                                        bool acceptAnyType, bool staticTypeName)
{
    Frame& parent = m_Frames.back();
    const int result = BeginFieldFinding(name, typeName, conversion, acceptAnyType, staticTypeName);
    if (m_Error || parent.planStep != kRecording || !IsProgramReadOnlyData(name, strlen(name) + 1) ||
        (!staticTypeName && !IsProgramReadOnlyData(typeName, strlen(typeName) + 1)))
    {
        if (parent.planStep == kRecording)
            EndRecording(parent, false);
        return result;
    }
    PlanStep step{};
    step.name = name;
    step.typeName = typeName;
    step.code = PlanFieldCode(acceptAnyType, staticTypeName);
    step.result = static_cast<int8_t>(result);
    // Stays kNone for a missing field, whose step keeps only the answer.
    step.node = TypeTree::kNone;
    if (result != kFieldMissing)
    {
        // The field opened just above the parent.
        const Frame& child = m_Frames.back();
        step.node = child.node;
        step.typeMatches = child.typeMatches;
        if (!PlanOffset(parent, child.node, child.position, step.offset))
        {
            EndRecording(parent, false);
            return result;
        }
    }
    AppendPlanStep(parent, step);
    return result;
}

// The route without plans: shortcuts first, then the search. A type name known by its address
// needs neither a comparison nor a conversion.
int SafeBinaryRead::BeginFieldFinding(const char* name, const char* typeName, ConversionFunction* conversion,
                                      bool acceptAnyType, bool staticTypeName)
{
    if (conversion != nullptr)
        *conversion = nullptr;
    if (!m_Error && !m_Frames.empty())
    {
        uint64_t position = 0;
        const int found = QuickField(name, position);
        if (found != TypeTree::kNone)
        {
            const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
            if (stored.matchedType == typeName)
            {
                if (!PushFrame(found, typeName, position, true, true))
                    return kFieldMissing;
                return stored.isPlain ? kFieldMatchesFixedSize : kFieldMatches;
            }
            return OpenField(found, position, typeName, conversion, acceptAnyType, staticTypeName);
        }
    }
    return BeginFieldSearching(name, typeName, conversion, acceptAnyType, staticTypeName);
}

// With no frame open the request is for the root. The stream check runs on the first such request,
// and node 0 is opened whatever it is called; another name only gives a warning.
int SafeBinaryRead::BeginFieldSearching(const char* name, const char* typeName, ConversionFunction* conversion,
                                        bool acceptAnyType, bool staticTypeName)
{
    if (m_Error)
        return kFieldMissing;
    int found = TypeTree::kNone;
    uint64_t position = 0;
    if (m_Frames.empty())
    {
        if (!m_Checked && !CheckStream())
            return kFieldMissing;
        WARN_IF(strcmp(name, m_Tree->GetFieldName(0)) != 0, "name != m_OldBaseType.Name()");
        found = 0;
        position = m_Start;
    }
    else
    {
        found = LocateField(name, position);
        if (found == TypeTree::kNone)
            return kFieldMissing;
    }
    return OpenField(found, position, typeName, conversion, acceptAnyType, staticTypeName);
}

// acceptAnyType reports a match even when the stored type differs, for callers that go by the
// fields inside. The frame still keeps the true comparison in typeMatches.
int SafeBinaryRead::OpenField(int found, uint64_t position, const char* typeName, ConversionFunction* conversion,
                              bool acceptAnyType, bool staticTypeName)
{
    const bool sameType = TypeNameIs(found, typeName, staticTypeName);
    if (!PushFrame(found, typeName, position, sameType, staticTypeName))
        return kFieldMissing;
    if (acceptAnyType || sameType)
        return m_Nodes[static_cast<size_t>(found)].isPlain ? kFieldMatchesFixedSize : kFieldMatches;
    if (conversion != nullptr)
        *conversion = FindConversion(found, typeName);
    return kFieldConverted;
}

// A value of the stored type from the stream in memory; the caller checked that it lies inside.
template <size_t kSize>
[[gnu::always_inline]] inline void SafeBinaryRead::CopyValueFromBlock(void* data, uint64_t position, bool storedBool)
{
    // Copied through a local buffer, so that neither the stream nor the destination has to be
    // aligned for the value's type. m_Block holds the byte at m_Start first, hence the
    // subtraction.
    uint8_t bytes[kSize];
    memcpy(bytes, m_Block + (position - m_Start), kSize);
    if constexpr (kSize > 1)
    {
        if (ConvertEndianess())
            SwapBytes(bytes, kSize);
    }
    // A stored bool is whatever byte the stream holds: only 0 is false.
    if (kSize == 1 && storedBool)
        bytes[0] = bytes[0] != 0 ? 1 : 0;
    memcpy(data, bytes, kSize);
}

// Bounded by the plan's extent, which was checked against the stream when the compound opened.
inline void SafeBinaryRead::ConvertFromBlock(void* data, uint64_t position, const PlanStep& step)
{
    // Eight bytes are enough, because recording accepts only routines that read at most 8.
    uint8_t bytes[8];
    const size_t size = step.storedSize;
    memcpy(bytes, m_Block + (position - m_Start), size);
    if (size > 1 && ConvertEndianess())
        SwapBytes(bytes, size);
    if (size == 1 && step.storedBool)
        bytes[0] = bytes[0] != 0 ? 1 : 0;
    step.plainConversion(bytes, data);
}

// Settles two cases on the spot, a plan step that converts in place and the precomputed next field
// of the right type and width. The rest, plan steps that copy included, goes to
// TransferValueLooking. data keeps its value when the field is not stored.
template <size_t kSize>
void SafeBinaryRead::TransferValueOutOfLine(void* data, const char* name, const char* typeName)
{
    Frame* parent = m_Frames.top();
    if (parent != nullptr && !m_Error && parent->planStep >= 0)
    {
        // The next step of the compound's plan converts a value in the stream in memory.
        const PlanStep& step = m_PlanSteps[static_cast<size_t>(parent->planStep)];
        if (step.name == name && step.typeName == typeName && step.code == PlanValueCode(kPlanConvertPlain, kSize) &&
            m_Block != nullptr && !m_Cache->IsOutOfBounds())
        {
            parent->planStep = step.next;
            ConvertFromBlock(data, parent->position + step.offset, step);
            return;
        }
    }
    // The usual case without a plan, kept free of calls: the next stored field, asked for by a
    // name and a type name both remembered by address, a leaf of that size in a stream in
    // memory.
    else if (parent != nullptr && !m_Error && parent->planStep == kNoPlan && !parent->isArray &&
             parent->nextNode != TypeTree::kNone)
    {
        const int found = parent->nextNode;
        const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
        // nextPosition never lies past the end.
        const uint64_t position = parent->nextPosition;
        if (stored.matchedName == name && stored.matchedType == typeName &&
            stored.leafSize == static_cast<int32_t>(kSize) && m_Block != nullptr && !m_Cache->IsOutOfBounds() &&
            kSize <= m_End - position)
        {
            // A value copied here gets no frame, yet the resume point moves as for an opened
            // field, so that the next request starts behind it.
            SetResume(*parent, found, position);
            CopyValueFromBlock<kSize>(data, position, stored.isBool);
            return;
        }
    }
    TransferValueLooking<kSize>(data, name, typeName);
}

// Out of line, so that the usual case above needs no registers saved.
template <size_t kSize>
[[gnu::noinline]] void SafeBinaryRead::TransferValueLooking(void* data, const char* name, const char* typeName)
{
    // The order of the tests matters. An error stops all reading, and no frame means that the root
    // itself is the value. A plan must be recorded, followed or left before the search, because a
    // frame that follows a plan has no valid resume point.
    Frame* parent = m_Frames.top();
    if (m_Error)
        return;
    if (parent == nullptr)
    {
        TransferRootValue(data, kSize, name, typeName);
        return;
    }
    if (parent->planStep != kNoPlan)
    {
        if (parent->planStep == kRecording)
        {
            TransferValueRecording<kSize>(data, name, typeName, *parent);
            return;
        }
        if (FollowValueStep<kSize>(data, name, typeName, *parent))
            return;
        LeavePlan(*parent);
    }
    uint64_t position = 0;
    const int found = FindValueField(*parent, name, position);
    if (found != TypeTree::kNone)
        FinishFoundValue<kSize>(data, found, position, typeName);
}

// Tries the precomputed place, then the remembered follower, then the search by name, and leaves
// the found field as the resume point. kNone with m_Error clear means that the data has no such
// field.
int SafeBinaryRead::FindValueField(Frame& parent, const char* name, uint64_t& position)
{
    int found = PeekField(parent, name, position);
    if (found != TypeTree::kNone)
    {
        TakeField(parent, found, position);
        return found;
    }
    found = FollowedField(name, position);
    if (found == TypeTree::kNone)
        found = LocateField(name, position);
    return found;
}

template <size_t kSize>
inline void SafeBinaryRead::FinishFoundValue(void* data, int found, uint64_t position, const char* typeName)
{
    // A leaf of the same type and width is copied without a frame. Anything else goes to
    // FinishValue, which converts it or leaves the destination alone.
    const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
    if (stored.leafSize == static_cast<int32_t>(kSize) && TypeNameIs(found, typeName, true))
    {
        // Of the stored type, from a stream in memory: no call.
        if (m_Block != nullptr && !m_Cache->IsOutOfBounds() && position <= m_End && kSize <= m_End - position)
        {
            CopyValueFromBlock<kSize>(data, position, stored.isBool);
        }
        else
            ReadValueAt<kSize>(position, data, stored.isBool);
        return;
    }
    FinishValue(data, kSize, found, position, typeName);
}

// Carries out the plan's next step for a value. False, with the plan not moved, when the request
// is another one or the plan ends here; the caller then leaves the plan. The low 8 bits of the
// code hold the kind and the rest the width, so a 4-byte request does not match a step recorded
// for 8 bytes.
template <size_t kSize>
bool SafeBinaryRead::FollowValueStep(void* data, const char* name, const char* typeName, Frame& parent)
{
    const PlanStep& step = m_PlanSteps[static_cast<size_t>(parent.planStep)];
    const uint32_t kind = step.code & 0xFF;
    if (step.name != name || step.typeName != typeName || kind == kPlanEnd || kind == kPlanField ||
        (step.code >> 8) != kSize)
        return false;
    // Moved on before a conversion runs, since that reads through this same reader and the plan
    // must already stand at the next request.
    parent.planStep = step.next;
    const uint64_t position = parent.position + step.offset;
    switch (kind)
    {
        case kPlanCopy:
            if (m_Block != nullptr && !m_Cache->IsOutOfBounds())
                CopyValueFromBlock<kSize>(data, position, step.storedBool);
            else
                ReadValueAt<kSize>(position, data, step.storedBool);
            break;
        case kPlanConvertPlain:
            if (m_Block != nullptr && !m_Cache->IsOutOfBounds())
            {
                ConvertFromBlock(data, position, step);
                break;
            }
            // Through a reader of blocks, the routine reads and fails as it always does.
            if (PushFrame(step.node, typeName, position, false, true))
            {
                Convert(data, FindConversion(step.node, typeName));
                EndTransfer();
            }
            break;
        case kPlanConvert:
            // As FinishValue: the conversion reads the stored field through its frame.
            if (PushFrame(step.node, typeName, position, false, true))
            {
                Convert(data, step.conversion);
                EndTransfer();
            }
            break;
        default: break; // found but not readable as asked, or not stored: the value stays
    }
    return true;
}

// Finds the field, writes down a step for it, and then reads it as usual. A field of the right
// type name that is not a leaf of the asked width gets a step as well (kPlanFound), although its
// value stays: the resume point moved to it, and LeavePlan must be able to restore that.
template <size_t kSize>
void SafeBinaryRead::TransferValueRecording(void* data, const char* name, const char* typeName, Frame& parent)
{
    uint64_t position = 0;
    const int found = FindValueField(parent, name, position);
    PlanStep step{};
    step.name = name;
    step.typeName = typeName;
    step.node = found;
    bool plannable = !m_Error && IsProgramReadOnlyData(name, strlen(name) + 1);
    if (plannable && found == TypeTree::kNone)
        step.code = PlanValueCode(kPlanMissing, kSize);
    else if (plannable && PlanOffset(parent, found, position, step.offset))
    {
        const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
        step.storedBool = stored.isBool;
        if (!TypeNameIs(found, typeName, true))
        {
            step.code = PlanValueCode(kPlanConvert, kSize);
            step.conversion = FindConversion(found, typeName);
            // A standard conversion of a leaf of the width it reads cannot fail for want of
            // the value: it is done in place next time.
            PlainConversion plain{};
            // For a routine that turns 2 stored bytes into a 4-byte value, the code carries 4 and
            // storedSize 2. The plan's extent then counts the 2 bytes read from the stream.
            if (FindPlainConversion(step.conversion, plain) && plain.storedSize <= 8 &&
                stored.leafSize == static_cast<int32_t>(plain.storedSize))
            {
                // (The routine is found again by FindConversion when it is needed.)
                step.code = PlanValueCode(kPlanConvertPlain, kSize);
                step.plainConversion = plain.convert;
                step.storedSize = static_cast<uint8_t>(plain.storedSize);
            }
        }
        else if (stored.leafSize == static_cast<int32_t>(kSize))
            step.code = PlanValueCode(kPlanCopy, kSize);
        else
            step.code = PlanValueCode(kPlanFound, kSize);
    }
    else
        plannable = false;
    if (plannable)
        AppendPlanStep(parent, step);
    else
        EndRecording(parent, false);
    if (found != TypeTree::kNone)
        FinishFoundValue<kSize>(data, found, position, typeName);
}

// A compound's plan is recorded when its node is first opened and followed by later openings, such
// as the other elements of an array. It fits only the same type name and the same start modulo 4,
// because the padding inside depends on that. An opening that does not fit searches and records
// nothing.
inline void SafeBinaryRead::StartPlan(Frame& frame, StoredNode& stored)
{
    const uint8_t phase = static_cast<uint8_t>((frame.position - m_Start) & 3);
    if (stored.planState == kPlanReady)
    {
        // This one test of the extent stands in for a bounds test at each step: with an extent of
        // 24, at least 24 bytes must lie between the compound's start and m_End.
        if (stored.planFirst >= 0 && stored.planTypeName == frame.typeName && stored.planPhase == phase &&
            frame.position <= m_End && stored.planExtent <= m_End - frame.position)
            frame.planStep = stored.planFirst;
    }
    else if (stored.planState == kPlanNone && !m_Error)
    {
        stored.planState = kPlanRecording;
        stored.planTypeName = frame.typeName;
        stored.planPhase = phase;
        stored.planFirst = -1;
        stored.planExtent = 0;
        frame.planStep = kRecording;
        frame.planLast = -1;
        frame.planLastFound = -1;
        frame.planFixedUpTo = stored.firstChild;
    }
}

// Turns a followed plan back into a search. Steps do not update the resume point, so it is rebuilt
// from resumeFrom, the last step before this one that found a field; without such a step the
// search starts at the first child. planStep must still be a valid index when this is called.
void SafeBinaryRead::LeavePlan(Frame& frame)
{
    // The resume point the search would have left: at the last field a step found.
    const PlanStep& step = m_PlanSteps[static_cast<size_t>(frame.planStep)];
    StartSearch(frame, m_Nodes[static_cast<size_t>(frame.node)]);
    if (step.resumeFrom >= 0)
    {
        const PlanStep& found = m_PlanSteps[static_cast<size_t>(step.resumeFrom)];
        SetResume(frame, found.node, frame.position + found.offset);
    }
    frame.planStep = kNoPlan;
}

// Links the step behind the frame's last one. Steps of nested compounds lie mixed in one array,
// since a child can record while its parent does, so the order comes from next and not from the
// index. Steps are linked by index because push_back may move the array.
void SafeBinaryRead::AppendPlanStep(Frame& frame, PlanStep step)
{
    // Every recorded request is one the transfer made: a transfer that asks without end ends
    // its plan instead.
    if (step.code != kPlanEnd && m_PlanSteps.size() >= kMaxPlanSteps)
    {
        // An end step is let through past the limit: otherwise EndRecording and this method would
        // call each other without end.
        EndRecording(frame, false);
        return;
    }
    StoredNode& stored = m_Nodes[static_cast<size_t>(frame.node)];
    const int32_t index = static_cast<int32_t>(m_PlanSteps.size());
    step.next = -1;
    step.resumeFrom = frame.planLastFound;
    m_PlanSteps.push_back(step);
    if (frame.planLast >= 0)
        m_PlanSteps[static_cast<size_t>(frame.planLast)].next = index;
    else
        stored.planFirst = index;
    frame.planLast = index;
    if (step.node != TypeTree::kNone)
        frame.planLastFound = index;
    // The bytes read in place by the plan's steps.
    uint32_t read = 0;
    if ((step.code & 0xFF) == kPlanCopy)
        read = step.code >> 8;
    else if ((step.code & 0xFF) == kPlanConvertPlain)
        read = step.storedSize;
    // A 4-byte copy at offset 12 makes the extent at least 16. The sum cannot wrap, as PlanOffset
    // keeps offsets at least 8 below the 32-bit limit.
    if (read != 0 && step.offset + read > stored.planExtent)
        stored.planExtent = step.offset + read;
}

// Closes the plan with an end step, either because the compound is done (closed) or because a
// request could not be recorded. The end step matches no request and carries resumeFrom, so a
// transfer that asks for more than was recorded leaves the plan there and searches on from the
// right field.
void SafeBinaryRead::EndRecording(Frame& frame, bool closed)
{
    PlanStep end{};
    end.code = kPlanEnd;
    end.node = TypeTree::kNone;
    AppendPlanStep(frame, end);
    StoredNode& stored = m_Nodes[static_cast<size_t>(frame.node)];
    stored.planState = kPlanReady;
    // A plan that ends at once is no plan. A compound closed before any request (an array's
    // first element opened only to learn its stored form) is recorded again next time.
    if (stored.planFirst >= 0 && (m_PlanSteps[static_cast<size_t>(stored.planFirst)].code & 0xFF) == kPlanEnd)
    {
        stored.planFirst = -1;
        if (closed)
            stored.planState = kPlanNone;
    }
    frame.planStep = kNoPlan;
}

// Gives the child's distance from the compound's start, if it is the same wherever the compound is
// stored at this alignment. For int, string, int, the string gets offset 4, but the second int is
// refused, as the string's length moves it. planFixedUpTo keeps how far the siblings were checked,
// so the walk does not start over at each request.
bool SafeBinaryRead::PlanOffset(Frame& frame, int child, uint64_t position, uint32_t& offset)
{
    // Children lie in stored order, which is node order: every sibling before planFixedUpTo
    // has a shape that takes the same bytes from a start of the same alignment.
    int sibling = frame.planFixedUpTo;
    while (sibling != TypeTree::kNone && sibling < child && AlignedSkipSize(sibling) != kNoAlignedSize)
        sibling = NextSibling(sibling);
    frame.planFixedUpTo = sibling;
    if ((sibling != TypeTree::kNone && sibling < child) || position < frame.position ||
        position - frame.position > UINT32_MAX - 8)
        return false;
    offset = static_cast<uint32_t>(position - frame.position);
    return true;
}

// For a transfer whose root is a single value. It goes through BeginField so that the stream check
// runs first, and it needs the frame because both ways of reading below work on the open field.
void SafeBinaryRead::TransferRootValue(void* data, size_t size, const char* name, const char* typeName)
{
    // The whole check comes first.
    ConversionFunction conversion = nullptr;
    const int result = BeginField(name, typeName, &conversion, false, true);
    if (result == kFieldMissing)
        return;
    if (result > 0)
        ReadBasicBytes(data, size, typeName);
    else
        Convert(data, conversion);
    EndTransfer();
}

// Takes the found fields that could not be copied directly. The same type with another width, or
// with children, leaves data as it is. Another type is converted, and the frame is there for the
// conversion, which is given the reader and not the field's position.
void SafeBinaryRead::FinishValue(void* data, size_t size, int found, uint64_t position, const char* typeName)
{
    if (TypeNameIs(found, typeName, true))
    {
        // Written only when the whole value was read.
        const StoredNode& stored = m_Nodes[static_cast<size_t>(found)];
        if (stored.byteSize == static_cast<int32_t>(size) && stored.firstChild == TypeTree::kNone)
            ReadValue(position, data, size, stored.isBool);
        return;
    }
    // Stored with another type: the conversion reads it through the field's frame.
    if (!PushFrame(found, typeName, position, false, true))
        return;
    Convert(data, FindConversion(found, typeName));
    EndTransfer();
}

// Closes a frame that may be recording. The plan is ended before the pop, because EndRecording
// still needs the frame to know its node and last step.
void SafeBinaryRead::EndRecordingTransfer()
{
    if (m_Frames.empty())
        return;
    Frame& frame = m_Frames.back();
    if (frame.planStep == kRecording)
        EndRecording(frame, true);
    m_Frames.pop_back();
}

// Opens an array and reads its count. True leaves the array's frame open at element 0, for
// EndArrayTransfer to close; false leaves no frame and size unchanged. The array's type name may
// differ from the stored one, as any type is accepted and only the array shape counts.
bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr, true) == kFieldMissing)
        return false;
    const StoredNode& arrayNode = m_Nodes[static_cast<size_t>(m_Frames.back().node)];
    const int sizeNode = arrayNode.firstChild;
    const int dataNode = sizeNode == TypeTree::kNone ? TypeTree::kNone : NextSibling(sizeNode);
    if (!arrayNode.isArray || dataNode == TypeTree::kNone)
    {
        // Stored as something else than an array: nothing to read.
        EndTransfer();
        return false;
    }
    int32_t stored = 0;
    ConversionFunction conversion = nullptr;
    const int result = BeginTransfer(SizeName(), SerializeTypeName<int32_t>(), &conversion);
    if (result == kFieldMissing)
    {
        EndTransfer();
        return false;
    }
    if (result > 0)
        ReadBasic(stored);
    else if (conversion != nullptr)
        conversion(&stored, *this);
    // Taken while the count's frame is still on top: its position plus the 4 bytes of the count is
    // where the elements start.
    const uint64_t dataPosition = m_Frames.back().position + 4;
    EndTransfer();
    // Checked before the caller gets the size, so that what it allocates or loops over is bounded
    // by the stream.
    if (!CheckCount(stored, dataNode, dataPosition, true))
    {
        EndTransfer();
        return false;
    }
    size = stored;
    // Elements are counted from here, and the reads of whole blocks take the start of the data
    // from cachedElementPosition.
    Frame& array = m_Frames.back();
    array.elementIndex = 0;
    array.cachedElementIndex = 0;
    array.cachedElementPosition = dataPosition;
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    EndTransfer();
}

// Sets the version the class has now. A frame starts with 1, so a class that does not call this is
// compared as version 1.
void SafeBinaryRead::SetVersion(int16_t version)
{
    if (!m_Frames.empty())
        m_Frames.back().version = version;
}

// Compares the version stored in the tree with the one given to SetVersion, which therefore has to
// come first. With 2 stored and SetVersion(3), this is false, while IsOldVersion(2) and
// IsVersionSmallerOrEqual(2) are true. With no field open all three answer false.
bool SafeBinaryRead::IsCurrentVersion() const
{
    return !m_Frames.empty() && m_Tree->GetNode(m_Frames.back().node).m_Version == m_Frames.back().version;
}

bool SafeBinaryRead::IsOldVersion(int16_t version) const
{
    return !m_Frames.empty() && m_Tree->GetNode(m_Frames.back().node).m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int16_t version) const
{
    return !m_Frames.empty() && m_Tree->GetNode(m_Frames.back().node).m_Version <= version;
}

TypeTreeIterator SafeBinaryRead::GetCurrentStoredNode() const
{
    return m_Frames.empty() ? TypeTreeIterator() : TypeTreeIterator(m_Tree, m_Frames.back().node);
}

// Where the open field starts, not how far it has been read.
uint64_t SafeBinaryRead::GetCurrentPosition() const
{
    return m_Frames.empty() ? m_Start : m_Frames.back().position;
}

// Counted from the start of the open field, so its own bytes are included.
uint64_t SafeBinaryRead::GetBytesLeft() const
{
    const uint64_t position = GetCurrentPosition();
    return m_End > position ? m_End - position : 0;
}

// Gives the open field's value as stored, without conversion. The field must be a leaf of exactly
// size bytes, at most 8; on false, value is unchanged.
bool SafeBinaryRead::ReadStoredValue(void* value, size_t size)
{
    if (m_Frames.empty() || size == 0 || size > 8)
        return false;
    const StoredNode& stored = m_Nodes[static_cast<size_t>(m_Frames.back().node)];
    if (stored.byteSize != static_cast<int32_t>(size) || stored.firstChild != TypeTree::kNone)
        return false;
    return ReadValue(m_Frames.back().position, value, size, stored.isBool);
}

// Widths 1, 2, 4 and 8 use code compiled for the width. Another width, such as 3, takes the
// general path below, and more than 8 bytes are refused with value untouched.
bool SafeBinaryRead::ReadValue(uint64_t position, void* value, size_t size, bool storedBool)
{
    switch (size)
    {
        case 1: return ReadValueAt<1>(position, value, storedBool);
        case 2: return ReadValueAt<2>(position, value, storedBool);
        case 4: return ReadValueAt<4>(position, value, storedBool);
        case 8: return ReadValueAt<8>(position, value, storedBool);
        default: break;
    }
    uint8_t bytes[8] = {};
    if (size > sizeof(bytes) || !m_Cache->ReadAt(position, bytes, size))
        return false;
    if (ConvertEndianess())
        SwapBytes(bytes, size);
    memcpy(value, bytes, size);
    return true;
}

// Reads into a local buffer and copies at the end, so that a failed read leaves value as it was.
template <size_t kSize>
inline bool SafeBinaryRead::ReadValueAt(uint64_t position, void* value, bool storedBool)
{
    uint8_t bytes[kSize];
    if (!m_Cache->ReadAt(position, bytes, kSize))
        return false;
    if constexpr (kSize > 1)
    {
        if (ConvertEndianess())
            SwapBytes(bytes, kSize);
    }
    // A stored bool is whatever byte the stream holds: only 0 is false.
    if (kSize == 1 && storedBool)
        bytes[0] = bytes[0] != 0 ? 1 : 0;
    memcpy(value, bytes, kSize);
    return true;
}

// Warns once per reader, as Open does not reset the flag: a long array of such fields gives one
// line. The field's frame must still be open, since the names in the text come from it.
void SafeBinaryRead::WarnNoConversion()
{
    if (m_WarnedConversion || m_Frames.empty())
        return;
    m_WarnedConversion = true;
    const Frame& frame = m_Frames.back();
    TEVRA_LOG_WARNING("Stored field '%s' of type %s cannot be read as %s; it keeps its value",
                      m_Tree->GetFieldName(frame.node), m_Tree->GetTypeName(frame.node), frame.typeName);
}

// A routine that returns false is treated like having none.
void SafeBinaryRead::Convert(void* data, ConversionFunction conversion)
{
    if (conversion == nullptr || !conversion(data, *this))
        WarnNoConversion();
}

void SafeBinaryRead::ReadBasicBytes(void* data, size_t size, const char* typeName)
{
    if (m_Frames.empty())
        return;
    const Frame& frame = m_Frames.back();
    const int node = frame.node;
    // The frame knows whether the type it was opened with matched.
    const bool matches = frame.typeName == typeName ? frame.typeMatches : TypeNameIs(node, typeName, false);
    if (!matches)
    {
        // Read as another type than the frame asked for: through the conversion of the pair.
        Convert(data, FindConversion(node, typeName));
        return;
    }
    // Written only when the whole value was read.
    if (size <= 8)
        ReadStoredValue(data, size);
}

// Reads all elements in one go for an array frame that BeginArrayTransfer has just set up. False
// means that the stored width differs and nothing was read, and the caller then goes element by
// element.
bool SafeBinaryRead::ReadPlainElements(void* data, size_t count, size_t size)
{
    const Frame& array = m_Frames.back();
    const int sizeNode = m_Nodes[static_cast<size_t>(array.node)].firstChild;
    const int dataNode = NextSibling(sizeNode);
    if (m_Nodes[static_cast<size_t>(dataNode)].byteSize != static_cast<int32_t>(size))
        return false;
    const uint64_t start = array.cachedElementPosition;
    if (!m_Cache->SetPosition(start) || !m_Cache->ReadLarge(data, static_cast<uint64_t>(count) * size))
        return true; // zeros, and the reader's error state says so
    if (ConvertEndianess() && size > 1)
    {
        // Each element is reversed on its own; reversing the whole buffer would also reverse the
        // order of the elements.
        uint8_t* bytes = static_cast<uint8_t*>(data);
        for (size_t i = 0; i < count; ++i)
            SwapBytes(bytes + i * size, size);
    }
    return true;
}

// Builds the text aside and assigns it at the end, so that a string whose array or elements are
// not stored keeps what it held.
void SafeBinaryRead::ReadString(core::string& data)
{
    int32_t size = static_cast<int32_t>(data.size());
    if (!BeginArrayTransfer(ArrayName(), ArrayName(), size))
        return;
    if (size == 0)
        data.clear();
    else
    {
        const int first = BeginTransfer(ElementName(), SerializeTypeName<char>(), nullptr);
        if (first != kFieldMissing)
            EndTransfer();
        // Opening the first element, done only to learn how it is stored, counted it. The reads
        // below must start at element 0 again.
        m_Frames.back().elementIndex = 0;
        core::string text(kMemString);
        text.resize(static_cast<size_t>(size));
        // Characters stored as plain single bytes are read in one block. Otherwise each goes
        // through Transfer, which converts it from the stored type.
        if (first == kFieldMatchesFixedSize && ReadPlainElements(text.data(), static_cast<size_t>(size), 1))
            data = text;
        else if (first != kFieldMissing)
        {
            const char* elementName = ElementName();
            for (int32_t i = 0; i < size; ++i)
                Transfer(text.data()[i], elementName);
            data = text;
        }
    }
    EndArrayTransfer();
}

// Looked up once and kept. When the name is a common string, this is the very address that the
// stored name has, so FieldNameIs succeeds without comparing characters.
const char* SafeBinaryRead::ArrayName()
{
    static const char* const name = CommonStringOrSelf("Array");
    return name;
}

const char* SafeBinaryRead::ElementName()
{
    static const char* const name = CommonStringOrSelf("data");
    return name;
}

const char* SafeBinaryRead::SizeName()
{
    static const char* const name = CommonStringOrSelf("size");
    return name;
}

// Either found answer leaves the field's frame open for the caller to end. kFieldConverted means
// here that the stored field is no object reference.
int SafeBinaryRead::BeginObjectReference(const char* name)
{
    const int result = BeginTransfer(name, "PPtr<Object>", nullptr, true);
    if (result == kFieldMissing)
        return result;
    // Any stored reference type reads as a reference; the class is checked on use.
    return strncmp(m_Tree->GetTypeName(m_Frames.back().node), "PPtr<", 5) == 0 ? kFieldMatches : kFieldConverted;
}

// With kTransferFileReferences the pair of file and local ID is turned into an instance ID.
// Without it, m_FileID itself is taken as the instance ID, and the path ID is read but not used. A
// part that is not stored counts as 0.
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

// First half of a pair with TransferTypelessBytes: the array is closed at once and only the place
// where its bytes start is kept. 0 can stand for none there, since the data lies behind a 4-byte
// count. size becomes 0 when no such array is stored.
void SafeBinaryRead::TransferTypelessSize(int32_t& size, const char* name, uint32_t)
{
    int32_t stored = 0;
    m_TypelessPosition = 0;
    if (BeginArrayTransfer(name, "TypelessData", stored))
    {
        m_TypelessPosition = m_Frames.back().cachedElementPosition;
        EndArrayTransfer();
    }
    size = stored;
}

// Reads from the place that the last TransferTypelessSize kept, so count must not exceed the size
// given there. The bytes are copied as stored, with no change of byte order, and nothing is
// written when there was no array.
void SafeBinaryRead::TransferTypelessBytes(int32_t count, void* bytes)
{
    if (count <= 0 || bytes == nullptr || m_TypelessPosition == 0)
        return;
    if (m_Cache->SetPosition(m_TypelessPosition))
        m_Cache->ReadLarge(bytes, static_cast<uint64_t>(count));
}

// Counts and bytes of a plain stream have no node in the tree and so no known position. This
// method and ReadDirect therefore fail the whole read instead of returning data.
bool SafeBinaryRead::ValidateCount(int64_t, size_t)
{
    Fail("plain-stream count read through a type tree", GetCurrentPosition());
    return false;
}

bool SafeBinaryRead::ReadDirect(void*, size_t)
{
    Fail("plain-stream bytes read through a type tree", GetCurrentPosition());
    return false;
}

void SafeBinaryRead::TransferStreamingInfo(StreamingInfo& info, const char* name, uint32_t)
{
    // Files name the record's type in more than one way; its fields are matched by name.
    TransferIgnoringStoredType(info, name);
}

// The template's body is in this source, so callers elsewhere can link only against the widths
// instantiated here; a further width needs its own line.
template void SafeBinaryRead::TransferValueOutOfLine<1>(void*, const char*, const char*);
template void SafeBinaryRead::TransferValueOutOfLine<2>(void*, const char*, const char*);
template void SafeBinaryRead::TransferValueOutOfLine<4>(void*, const char*, const char*);
template void SafeBinaryRead::TransferValueOutOfLine<8>(void*, const char*, const char*);
