/*
 * Recurses through the tree's nodes while one shared position advances through the stream, and
 * reports each piece to a visitor as it is passed. WalkNode picks the handler for a node, the
 * handlers call back into WalkNode for children, elements and registry entries, and the first
 * failure unwinds the recursion with its message. Three limits keep a malformed tree or stream
 * from running away: nesting depth, a step count, and a budget for elements that take no bytes.
 * Swapping is built on the same walk, run once to check and once to change the bytes.
 */
#include "DataBuilder/TypeTreeStreamWalker.h"
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Works in place from both ends to the middle: 01 02 03 04 becomes 04 03 02 01, and a single byte
// stays as it is because size / 2 is 0.
void ReverseBytes(uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
    {
        const uint8_t byte = bytes[i];
        bytes[i] = bytes[size - 1 - i];
        bytes[size - 1 - i] = byte;
    }
}

// The state of one walk over one tree. The position never passes m_Size, so m_Size - m_Position
// cannot wrap below zero, and the bounds checks rely on that. The bytes, the visitor and the
// layouts belong to the caller and must outlive the walk.
class Walker
{
public:
    Walker(const TypeTree& tree, uint8_t* bytes, size_t size, bool swapped, TypeTreeStreamVisitor& visitor,
           ReferencedClassLayouts* layouts)
        : m_Tree(tree), m_Bytes(bytes), m_Size(size), m_Swapped(swapped), m_Visitor(visitor), m_Layouts(layouts)
    {
        // A stream the tree describes takes at least one byte for every few fields it holds; a
        // tree whose fields take no bytes (empty structs in arrays) could otherwise make the
        // walk run far longer than the stream justifies.
        m_StepsLeft = 64 * (static_cast<uint64_t>(size) + static_cast<uint64_t>(tree.GetNodeCount()) + 1);
    }

    // Succeeds only on an exact match: bytes left over after the root are a failure too, since
    // they mean that the tree belongs to a different layout.
    bool Walk(std::string& error)
    {
        if (m_Tree.GetNodeCount() == 0)
            return Fail("the type tree has no nodes", error);
        if (!WalkNode(0, 0, error))
            return false;
        if (m_Position != m_Size)
        {
            char text[160];
            snprintf(text, sizeof(text), "the type tree describes %zu bytes of a %zu-byte stream", m_Position, m_Size);
            return Fail(text, error);
        }
        return true;
    }

private:
    // Returns false so that a caller can set the message and leave in one statement.
    bool Fail(const std::string& text, std::string& error)
    {
        error = text;
        return false;
    }

    // Uses the current position, so a handler that has already moved on must put the position back
    // first if the message is to point at the field's start.
    std::string Where(int node) const
    {
        char text[64];
        snprintf(text, sizeof(text), " at offset %zu", m_Position);
        return std::string("\"") + m_Tree.GetFieldName(node) + "\" (" + m_Tree.GetTypeName(node) + ")" + text;
    }

    // Handles one node and everything below it, then its padding. On failure the End call for an
    // open struct or array is not made, so a visitor must not count on balanced calls once the
    // walk has failed.
    bool WalkNode(int node, int depth, std::string& error)
    {
        if (depth >= TypeTree::kMaxLevels)
            return Fail("the type tree nests deeper than " + std::to_string(TypeTree::kMaxLevels) + " levels at " +
                            Where(node),
                        error);
        // Checked before the decrement because the counter is unsigned and would wrap at 0.
        if (m_StepsLeft == 0)
            return Fail("the type tree describes more fields than the stream can hold", error);
        --m_StepsLeft;

        const TypeTreeNode& record = m_Tree.GetNode(node);
        const TypeTreeIterator iterator(&m_Tree, node);
        const int firstChild = m_Tree.GetFirstChild(node);
        bool ok = true;
        // A registry stored with its one template entry; a tree that lists the entries themselves
        // describes them as ordinary fields.
        if ((record.m_TypeFlags & TypeTreeNode::kFlagIsManagedReferenceRegistry) != 0 &&
            firstChild != TypeTree::kNone && strcmp(m_Tree.GetFieldName(firstChild), "xxxxxxxx") == 0)
            ok = WalkRegistry(node, depth, error);
        else if (record.IsArray())
            ok = WalkArray(node, depth, error);
        else if (firstChild != TypeTree::kNone)
        {
            m_Visitor.BeginStruct(iterator, depth);
            // Siblings are stored one after another in the stream, so tree order is also read
            // order; ok stops the loop at the first child that fails.
            for (int child = firstChild; ok && child != TypeTree::kNone; child = m_Tree.GetNextSibling(child))
                ok = WalkNode(child, depth + 1, error);
            if (ok)
                m_Visitor.EndStruct(iterator, depth);
        }
        else if (record.m_ByteSize == 0)
        {
            // A struct that stores nothing.
            m_Visitor.BeginStruct(iterator, depth);
            m_Visitor.EndStruct(iterator, depth);
        }
        else
            ok = WalkScalar(node, depth, error);
        if (!ok)
            return false;
        // Padding belongs to the node that carries the flag and comes after all of its content, so
        // it is skipped here for every kind of node. Offsets count from the start of the stream:
        // position 5 moves to 8, while 8 stays.
        if (record.m_MetaFlag & kMetaAlignAfter)
        {
            const size_t aligned = (m_Position + 3) & ~static_cast<size_t>(3);
            if (aligned > m_Size)
                return Fail("the stream ends inside the padding after " + Where(node), error);
            m_Position = aligned;
        }
        return true;
    }

    // A leaf must have a size that can be swapped as one number; other sizes, negative ones
    // included, end the walk. The visitor gets the offset of the first byte, as the position moves
    // on only afterwards.
    bool WalkScalar(int node, int depth, std::string& error)
    {
        const int32_t byteSize = m_Tree.GetNode(node).m_ByteSize;
        if (byteSize != 1 && byteSize != 2 && byteSize != 4 && byteSize != 8)
            return Fail("a field without children of byte size " + std::to_string(byteSize) + ": " + Where(node),
                        error);
        const size_t size = static_cast<size_t>(byteSize);
        if (size > m_Size - m_Position)
            return Fail("the stream ends inside " + Where(node), error);
        m_Visitor.Scalar(TypeTreeIterator(&m_Tree, node), depth, m_Bytes + m_Position, size, m_Position);
        m_Position += size;
        return true;
    }

    // Reads the count, checks it against what the stream can still hold, and only then walks the
    // elements. The array node has two children: the first describes the count, the second is
    // walked again for every element.
    bool WalkArray(int node, int depth, std::string& error)
    {
        const int sizeNode = m_Tree.GetFirstChild(node);
        const int dataNode = sizeNode == TypeTree::kNone ? TypeTree::kNone : m_Tree.GetNextSibling(sizeNode);
        if (dataNode == TypeTree::kNone || m_Tree.GetFirstChild(sizeNode) != TypeTree::kNone ||
            m_Tree.GetNode(sizeNode).m_ByteSize != 4)
            return Fail("an array without a 4-byte \"size\" and a \"data\" node: " + Where(node), error);
        if (m_Size - m_Position < 4)
            return Fail("the stream ends inside the count of " + Where(node), error);

        // The count is read before the visitor sees it: a swapping visitor changes its order.
        uint8_t countBytes[4];
        memcpy(countBytes, m_Bytes + m_Position, 4);
        if (m_Swapped)
            ReverseBytes(countBytes, 4);
        int32_t count = 0;
        memcpy(&count, countBytes, 4);
        // Nothing has been reported or consumed for this array yet, so a negative count is refused
        // before it can turn into a huge unsigned number below.
        const TypeTreeIterator iterator(&m_Tree, node);
        const size_t countOffset = m_Position;
        if (count < 0)
            return Fail("negative count " + std::to_string(count) + " of " + Where(node), error);
        m_Visitor.Scalar(TypeTreeIterator(&m_Tree, sizeNode), depth + 1, m_Bytes + m_Position, 4, m_Position);
        m_Position += 4;

        const TypeTreeNode& data = m_Tree.GetNode(dataNode);
        const size_t left = m_Size - m_Position;
        const size_t elements = static_cast<size_t>(count);
        // Elements that store nothing are not bounded by the bytes left: they draw on a budget
        // of their own, as large as the stream.
        const uint64_t minimum = MinimumSize(dataNode);
        // Dividing the bytes left gives the largest possible count without multiplying: with 100
        // bytes left and elements of at least 12 bytes, 8 pass and 9 are refused. Elements with a
        // minimum of 0 would divide by zero, so they are held to the fixed limit and the budget
        // instead.
        const bool tooMany = minimum == 0 ? (elements > kMaxEmptyElementCount || elements > m_EmptyElementBudget)
                                          : elements > left / minimum;
        if (minimum == 0 && !tooMany)
            m_EmptyElementBudget -= elements;
        if (tooMany)
        {
            // Back to the count, so that the message names the offset of the number at fault
            // rather than the byte after it.
            m_Position = countOffset;
            return Fail("count " + std::to_string(count) + " of " + Where(node) + " exceeds the " +
                            std::to_string(left) + " bytes left",
                        error);
        }
        // BeginArray comes after the count's own Scalar call, and only for a count that passed the
        // check above.
        m_Visitor.BeginArray(iterator, depth, count);
        // Plain single bytes go out in one call and cost no steps. Elements that are each padded
        // to 4 bytes are not contiguous, so they take the loop below.
        const bool bytes = data.m_ByteSize == 1 && m_Tree.GetFirstChild(dataNode) == TypeTree::kNone &&
                           (data.m_MetaFlag & kMetaAlignAfter) == 0;
        if (bytes)
        {
            // Collects strings for WalkRegistry. The copy is taken by length, so it may hold zero
            // bytes and may be empty.
            if (m_Captured != nullptr)
                m_Captured->push_back(std::string(reinterpret_cast<const char*>(m_Bytes + m_Position), elements));
            m_Visitor.ByteArray(iterator, depth, m_Bytes + m_Position, elements);
            m_Position += elements;
        }
        else
        {
            for (size_t i = 0; i < elements; ++i)
            {
                if (!WalkNode(dataNode, depth + 1, error))
                    return false;
            }
        }
        m_Visitor.EndArray(iterator, depth);
        return true;
    }

    // Looks at direct children only and returns the first match.
    int FindChild(int node, const char* name) const
    {
        for (int child = m_Tree.GetFirstChild(node); child != TypeTree::kNone; child = m_Tree.GetNextSibling(child))
        {
            if (strcmp(m_Tree.GetFieldName(child), name) == 0)
                return child;
        }
        return TypeTree::kNone;
    }

    // The registry's entries up to the end marker, each through the template entry: its type
    // record, then (when the record names a class) the data through that class's layout. Every
    // entry takes at least the three string counts, so the stream bounds the entries.
    bool WalkRegistry(int node, int depth, std::string& error)
    {
        const int entry = m_Tree.GetFirstChild(node);
        const int typeNode = FindChild(entry, "type");
        const int dataNode = FindChild(entry, "data");
        if (typeNode == TypeTree::kNone || dataNode == TypeTree::kNone)
            return Fail("a registry entry without \"type\" and \"data\": " + Where(entry), error);
        const TypeTreeIterator registry(&m_Tree, node);
        const TypeTreeIterator entryIterator(&m_Tree, entry);
        const TypeTreeIterator dataIterator(&m_Tree, dataNode);
        m_Visitor.BeginStruct(registry, depth);
        for (int32_t id = 0;; ++id)
        {
            // The end marker is an entry like the others to the visitor: it gets its Begin and End
            // calls and an ID, but no data.
            m_Visitor.BeginReferencedEntry(entryIterator, depth + 1, id);
            std::vector<std::string> names;
            // The previous target is put back after the type record, so strings read later are not
            // added to this entry's names.
            std::vector<std::string>* outer = m_Captured;
            m_Captured = &names;
            const bool read = WalkNode(typeNode, depth + 2, error);
            m_Captured = outer;
            if (!read)
                return false;
            if (names.size() != 3)
                return Fail("the type record of registry entry " + std::to_string(id) + " is not three strings", error);
            const bool endMarker = names[0] == "Terminus" && names[1] == "TevraEngine.DMAT" && names[2] == "FAKE_ASM";
            // Three empty strings stand for an entry that holds no object: no data follows, and
            // the loop goes on with the next entry.
            const bool none = names[0].empty() && names[1].empty() && names[2].empty();
            if (!endMarker && !none && !WalkHeldObject(names, dataIterator, depth + 2, id, error))
                return false;
            m_Visitor.EndStruct(entryIterator, depth + 1);
            if (endMarker)
                break;
        }
        m_Visitor.EndStruct(registry, depth);
        return true;
    }

    // Reads the fields of one held object. The names select a layout, and without one the walk
    // must fail, because the length of the data is unknown and the next entry could not be found.
    bool WalkHeldObject(const std::vector<std::string>& names, const TypeTreeIterator& dataNode, int depth, int32_t id,
                        std::string& error)
    {
        const TypeTree* layout = m_Layouts != nullptr ? m_Layouts->Find(names[0], names[1], names[2]) : nullptr;
        if (layout == nullptr || layout->GetNodeCount() == 0)
            return Fail("no layout for the class " + (names[1].empty() ? names[0] : names[1] + "." + names[0]) + " (" +
                            names[2] + ") held by registry entry " + std::to_string(id),
                        error);
        m_Visitor.BeginStruct(dataNode, depth);
        // The held object's fields continue the same stream, through the class's own tree.
        Walker held(*layout, m_Bytes, m_Size, m_Swapped, m_Visitor, m_Layouts);
        // Position and limits are handed over and taken back, so the held object draws on the same
        // allowance as the rest of the stream, and a registry nested in it gains no fresh one. The
        // depth also continues, which bounds nesting across layouts.
        held.m_Position = m_Position;
        held.m_StepsLeft = m_StepsLeft;
        held.m_EmptyElementBudget = m_EmptyElementBudget;
        // Starts at the children of the layout's root; the template's data node, already reported,
        // stands in for the root itself.
        for (int child = layout->GetFirstChild(0); child != TypeTree::kNone; child = layout->GetNextSibling(child))
        {
            if (!held.WalkNode(child, depth + 1, error))
                return false;
        }
        m_Position = held.m_Position;
        m_StepsLeft = held.m_StepsLeft;
        m_EmptyElementBudget = held.m_EmptyElementBudget;
        m_Visitor.EndStruct(dataNode, depth);
        return true;
    }

    // The fewest bytes the node takes in a stream: arrays their count, leaves their size.
    uint64_t MinimumSize(int node)
    {
        // Sized once, before the reference below is taken. The recursion writes to other elements
        // but does not resize the vector, so the reference stays valid.
        if (m_MinimumSizes.empty())
            m_MinimumSizes.assign(static_cast<size_t>(m_Tree.GetNodeCount()), kUnknownSize);
        uint64_t& cached = m_MinimumSizes[static_cast<size_t>(node)];
        if (cached != kUnknownSize)
            return cached;
        const TypeTreeNode& record = m_Tree.GetNode(node);
        uint64_t total = 0;
        // An array may be empty, which leaves only its 4-byte count. Padding is not counted
        // either, so the result is a lower bound: a struct of an int and a string gives 4 + 4 = 8.
        if (record.IsArray())
            total = 4;
        else if (m_Tree.GetFirstChild(node) == TypeTree::kNone)
            total = record.m_ByteSize > 0 ? static_cast<uint64_t>(record.m_ByteSize) : 0;
        else
        {
            // Levels only grow towards the children: the recursion is as deep as the tree.
            for (int child = m_Tree.GetFirstChild(node); child != TypeTree::kNone; child = m_Tree.GetNextSibling(child))
                total += MinimumSize(child);
        }
        cached = total;
        return total;
    }

    // Marks a size not yet computed; 0 cannot serve, as it is a real result for nodes that store
    // nothing.
    static constexpr uint64_t kUnknownSize = ~uint64_t(0);
    static constexpr size_t kMaxEmptyElementCount = size_t(1) << 16;

    const TypeTree& m_Tree;
    uint8_t* m_Bytes;
    size_t m_Size;
    bool m_Swapped;
    TypeTreeStreamVisitor& m_Visitor;
    ReferencedClassLayouts* m_Layouts;
    // While a registry entry's type record is walked: its strings, in order.
    std::vector<std::string>* m_Captured = nullptr;
    size_t m_Position = 0;
    uint64_t m_StepsLeft;
    // Initialized from m_Size, which must therefore stay declared above it.
    uint64_t m_EmptyElementBudget = m_Size;
    std::vector<uint64_t> m_MinimumSizes;
};

// Reverses each scalar, array counts included, since those also arrive through Scalar. ByteArray
// is not overridden: single bytes have no order to change.
class Swapper : public TypeTreeStreamVisitor
{
public:
    void Scalar(const TypeTreeIterator&, int, uint8_t* bytes, size_t size, size_t) override
    {
        ReverseBytes(bytes, size);
    }
};
} // namespace

bool WalkTypeTreeStream(const TypeTree& tree, uint8_t* bytes, size_t size, bool swapped, TypeTreeStreamVisitor& visitor,
                        std::string* error, ReferencedClassLayouts* layouts)
{
    std::string reason;
    // A null pointer is walked as an empty stream, whatever size came with it.
    Walker walker(tree, bytes, bytes == nullptr ? 0 : size, swapped, visitor, layouts);
    if (walker.Walk(reason))
        return true;
    if (error != nullptr)
        *error = reason;
    return false;
}

// The first pass uses a visitor that does nothing, so every failure shows up before a byte
// changes. The layouts are asked in both passes and must answer the same each time.
bool SwapTypeTreeStream(const TypeTree& tree, uint8_t* bytes, size_t size, std::string* error,
                        ReferencedClassLayouts* layouts)
{
    // A stream the tree does not describe is left as it was, not half swapped.
    TypeTreeStreamVisitor check;
    if (!WalkTypeTreeStream(tree, bytes, size, false, check, error, layouts))
        return false;
    Swapper swapper;
    // The counts still count as unswapped here: the walker copies each one out before the swapper
    // reverses it.
    return WalkTypeTreeStream(tree, bytes, size, false, swapper, error, layouts);
}
