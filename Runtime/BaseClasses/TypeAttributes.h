#pragma once
// The class attribute kinds of the build, each with one bit per runtime type index (filled when
// the indices are assigned):
// - IManagedObjectHost marks the classes whose objects host a script (the script-behaviour
//   family);
// - NoObjectReferences marks classes whose objects hold no references to other objects, so
//   that reference walks can skip them (textures, meshes, the tag manager, script assets).
#include "Runtime/BaseClasses/TypeManager.h"

TypeAttributeKind& GetManagedObjectHostAttributeKind();
TypeAttributeKind& GetNoObjectReferencesAttributeKind();

// The attribute pairs that mark a class with one kind.
extern const TypeAttribute kManagedObjectHostAttributes[1];
extern const TypeAttribute kNoObjectReferencesAttributes[1];

// Whether objects of the class host a script (the IManagedObjectHost bit).
bool IsManagedObjectHostType(const TypeRecord* type);
// The value of the class's IManagedObjectHost attribute, found among its attribute pairs.
const void* GetManagedObjectHost(const TypeRecord* type);
// Whether the class carries the NoObjectReferences bit.
bool HasNoObjectReferencesAttribute(const TypeRecord* type);
