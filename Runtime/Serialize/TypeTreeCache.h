#pragma once
// The type-tree cache: every tree generated for an engine class under an option word is kept
// (shared, by reference count) and handed out again, from any thread, without a lock. A
// script-backed object's tree is kept under its engine class, the options and its script class,
// so every object of one script class shares one tree. Script classes held by reference add
// their trees under the script class's hash. Whoever changes the script classes flushes the
// cache (GlobalCallbacks' flushSerializationCaches), so no tree of a former layout is served.
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class TypeTree;

// The tree of the object's class under the options: from the cache, or generated and added.
// True when the tree came from or went into the cache; a null object gives an empty tree and
// false. A script-backed object without a script instance is generated every time and not kept
// (false), and so is a tree whose generation saw the cache flushed (false).
bool GenerateTypeTreeCached(Object* object, uint32_t options, TypeTree& tree);
// How the cache learns the script class of a script-backed object (one whose layout depends on
// the object, Object::NeedsPerObjectTypeTree): true with the class's hash (GetScriptClassHash)
// when the object holds a script instance. The scripting host installs it at start-up; while
// none is installed such objects are generated every time and not kept.
typedef bool (*ScriptLayoutHashFunction)(const Object& object, uint64_t& hash);
void SetScriptLayoutHashFunction(ScriptLayoutHashFunction function);
// Counts the flushes: read before generating a tree to add, so that a flush meanwhile is seen.
uint64_t GetTypeTreeCacheGeneration();
// Adds the tree of a script class known by its hash (GetScriptClassHash), generated after
// GetTypeTreeCacheGeneration gave `generation`; false when that class and options are cached
// already or the cache was flushed since.
bool AddReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, const TypeTree& tree, uint64_t generation);
// The tree added for that script class and options; false when there is none.
bool FindReferenceTypeTree(uint64_t scriptClassHash, uint32_t options, TypeTree& tree);
// The 64-bit hash that names a script class: CityHash64 of the image name, then of the
// namespace and the class name each seeded with the hash so far.
uint64_t GetScriptClassHash(const char* imageName, const char* classNamespace, const char* className);
// The same hash for a live class, computed once and then found by the class's address until the
// next flush; `names` gives the class's three texts on the first request.
typedef void (*ScriptClassNamesFunction)(ScriptingClassPtr klass, const char*& imageName, const char*& classNamespace,
                                         const char*& className);
uint64_t GetScriptClassHash(ScriptingClassPtr klass, ScriptClassNamesFunction names);
// Drops every cached tree; trees handed out earlier stay valid.
void FlushTypeTreeCaches();
size_t GetTypeTreeCacheCount();
