#pragma once
// Walks an object's plain stream through the type tree that describes it, field by field:
// scalars by their byte size, arrays by their stored count, alignment where the tree marks it.
// One walk serves the tools that need the stream's structure: swapping a little-endian stream
// into big-endian order for a big-endian file, and decoding stored objects for `inspect`.
// Every count and size is checked against the bytes left; a stream the tree does not describe
// ends the walk with false and a message.
//
// A registry of objects held by reference ("ManagedReferencesRegistry") is stored in a tree as
// one template entry; in the stream its entries repeat up to the end marker, each a type record
// ("class", "ns", "asm") followed, when it names a class, by that class's fields. The walk repeats
// the template for every entry and reads each entry's data through the held class's layout,
// which a ReferencedClassLayouts supplies.
//
//   struct Printer : TypeTreeStreamVisitor { ... };
//   Printer printer;
//   bool ok = WalkTypeTreeStream(tree, bytes, size, /*swapped*/ false, printer, &error);
#include <cstddef>
#include <cstdint>
#include <string>

class TypeTree;
class TypeTreeIterator;

class TypeTreeStreamVisitor
{
public:
    virtual ~TypeTreeStreamVisitor() = default;
    // A node with children (a struct, or the root); depth 0 is the root.
    virtual void BeginStruct(const TypeTreeIterator& node, int depth) { (void)node, (void)depth; }
    virtual void EndStruct(const TypeTreeIterator& node, int depth) { (void)node, (void)depth; }
    // An array node with its element count; the elements follow as "data" nodes.
    virtual void BeginArray(const TypeTreeIterator& node, int depth, int32_t count)
    {
        (void)node, (void)depth, (void)count;
    }
    virtual void EndArray(const TypeTreeIterator& node, int depth) { (void)node, (void)depth; }
    // A scalar (1, 2, 4 or 8 bytes) at that offset of the stream; the bytes are writable, in the
    // stream's current order.
    virtual void Scalar(const TypeTreeIterator& node, int depth, uint8_t* bytes, size_t size, size_t offset)
    {
        (void)node, (void)depth, (void)bytes, (void)size, (void)offset;
    }
    // An array of 1-byte elements (strings, byte blobs) in one piece.
    virtual void ByteArray(const TypeTreeIterator& node, int depth, const uint8_t* bytes, size_t size)
    {
        (void)node, (void)depth, (void)bytes, (void)size;
    }
    // One entry of a registry of objects held by reference, shown through the template node;
    // the entry's ID is its index. Ends with EndStruct.
    virtual void BeginReferencedEntry(const TypeTreeIterator& templateNode, int depth, int32_t id)
    {
        (void)id;
        BeginStruct(templateNode, depth);
    }
};

// The layouts of classes held by reference, found by an entry's stored type record.
class ReferencedClassLayouts
{
public:
    virtual ~ReferencedClassLayouts() = default;
    // The tree of the class (root "Base" of the class's name, its fields as children); null when
    // unknown.
    virtual const TypeTree* Find(const std::string& className, const std::string& classNamespace,
                                 const std::string& assemblyName) = 0;
};

// Walks the stream; `swapped` says the counts in the stream are big-endian (a walk that swaps
// reads each count before its visitor swaps it: the walker reads counts in the given order).
// True when the tree described the whole stream exactly; otherwise false with the reason. A
// registry with entries needs `layouts` (without, or for an unknown class, the walk fails).
bool WalkTypeTreeStream(const TypeTree& tree, uint8_t* bytes, size_t size, bool swapped, TypeTreeStreamVisitor& visitor,
                        std::string* error, ReferencedClassLayouts* layouts = nullptr);

// Swaps every scalar of a little-endian stream described by the tree into big-endian order.
bool SwapTypeTreeStream(const TypeTree& tree, uint8_t* bytes, size_t size, std::string* error,
                        ReferencedClassLayouts* layouts = nullptr);
