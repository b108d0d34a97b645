#pragma once
// Operations built on the transfer visitors: an object's serialized data into a byte array and
// back, copying the serialized state of one object onto another of the same class, comparing
// and searching type trees, and collecting the objects an object owns through its strong
// references.
//
//   dynamic_array<uint8_t> bytes(kMemTempAlloc);
//   WriteObjectToVector(source, bytes, kTransferNoOptions);
//   ReadObjectFromVector(&copy, bytes, kTransferNoOptions);
#include <cstdint>
#include <set>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;

// Writes the object's plain stream into data (emptied first). Logs "Error while writing
// serialized data." when the stream cannot be completed.
void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, uint32_t options);
// Reads the object's plain stream from data. Logs "Error while reading serialized data." when the
// stream is too short for the object; reading fewer bytes than data holds is accepted.
void ReadObjectFromVector(Object* object, const dynamic_array<uint8_t>& data, uint32_t options);
// Copies the serialized state of source onto destination (hierarchy links excluded), then runs
// the destination's CheckConsistency and AwakeFromLoad. Objects of different classes, or
// script-backed objects whose stored layouts differ, are refused with "Source and Destination
// Types do not match" and the destination is left unchanged.
void CopySerialized(Object& source, Object& destination);

// Equal byte sizes, versions, field names, type names and kMetaAlignAfter bits, node for node.
bool IsTypeTreeEqual(TypeTreeIterator a, TypeTreeIterator b);
// The child reached from node by a dotted path of field names ("m_Materials.Array"), or the null
// iterator.
TypeTreeIterator FindTypeTreeNodeByPath(TypeTreeIterator node, const char* path);

// Follows references held with kMetaStrongReference and adds every object reached (and the
// object it starts from) to the set, each once.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(&ids) {}
    int32_t RemapID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>* m_IDs;
};

// The object and everything it owns through strong references (a game object's components, a
// transform's children and their game objects).
void CollectStronglyReferencedIDs(Object& object, std::set<int32_t>& ids);
