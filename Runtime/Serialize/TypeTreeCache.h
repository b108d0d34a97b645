#pragma once
// The type-tree cache: every tree generated for an engine class under an option word is kept
// (shared, by reference count) and handed out again, from any thread, without a lock. Script
// classes held by reference add their trees under the script class's hash.
#include <cstddef>
#include <cstdint>

class Object;
class TypeTree;

// The tree of the object's class under the options: from the cache, or generated and added.
// True when the tree came from or went into the cache; a null object gives an empty tree and
// false, and so does an object whose layout depends on the instance (generated, not kept).
bool GenerateTypeTreeCached(Object* object, uint32_t options, TypeTree& tree);
// Adds the tree of a script class known by its hash (GetScriptClassHash); false when that class
// and options are cached already.
bool AddReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, const TypeTree& tree);
// The tree added for that script class and options; false when there is none.
bool FindReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, TypeTree& tree);
// The 64-bit hash that names a script class: CityHash64 of the image name, then of the
// namespace and the class name each seeded with the hash so far.
uint64_t GetScriptClassHash(const char* imageName, const char* classNamespace, const char* className);
// Drops every cached tree; trees handed out earlier stay valid.
void FlushTypeTreeCaches();
size_t GetTypeTreeCacheCount();
