#pragma once
// Transfers the serialized fields of a script object with one visitor, by running the command
// list of the object's class for the visitor's kind, then the objects that the fields hold by
// reference. cacheSlot keeps the class's cache entry between calls (filled on first use; it
// stays valid while the script classes stay loaded). The calling thread must be attached to the
// scripting runtime. False when nothing could be transferred (no object or class, or no
// routines for the kind).
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class BinaryRead;
class BinaryWrite;
class PPtrRemapTransfer;
class SafeBinaryRead;
class TypeTree;
class TypeTreeGenerate;
struct SerializationCacheEntry;

bool TransferScriptObjectFields(BinaryWrite& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
bool TransferScriptObjectFields(BinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
// Describes the fields under the visitor's open node (the object's root, typed by the class
// name), and the registry of objects held by reference when a field holds any.
bool TransferScriptObjectFields(TypeTreeGenerate& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
// The node "references" of the registry of objects held by reference, under the visitor's open
// node: one template entry, its type record and its (undescribed) data.
void DescribeReferenceRegistry(TypeTreeGenerate& generate);
// The layout of a class held by reference, as the tree generated for its objects has it (root
// "Base" of the class's name, its fields as children), described from a new object of the class:
// for writers that meet a held class whose objects no tree generation met (the elements of an
// array of references). False when there is no class, no routines for it, or its objects cannot
// be held by reference.
bool DescribeReferencedClass(ScriptingClassPtr klass, uint32_t options, TypeTree& tree);
// Reads the fields stored under the reader's open node, then the objects that they hold by
// reference from the stored node "references".
bool TransferScriptObjectFields(SafeBinaryRead& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
// Remaps with the full lists when the options hold kTransferFileReferences, else with the lists
// of the fields that can hold engine-object references.
bool TransferScriptObjectFields(PPtrRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                const SerializationCacheEntry** cacheSlot = nullptr);
