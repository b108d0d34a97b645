#pragma once
// The class attribute kinds of the build, each with one bit per runtime type index (filled when
// the indices are assigned):
// - IManagedObjectHost marks the classes whose objects host a script (the script-behaviour
//   family);
// - NoObjectReferences marks classes whose objects hold no references to other objects, so
//   that reference walks can skip them (textures, meshes, the tag manager, script assets);
// - FormerClassIDs and FormerClassID name the class IDs a class was stored under before, so
//   that objects stored under them load as the class (ClassIDRemapTable).
#include "Runtime/BaseClasses/TypeManager.h"

TypeAttributeKind& GetManagedObjectHostAttributeKind();
TypeAttributeKind& GetNoObjectReferencesAttributeKind();
TypeAttributeKind& GetFormerClassIDsAttributeKind();
TypeAttributeKind& GetFormerClassIDAttributeKind();

// The value of a FormerClassIDs attribute: a count and the IDs.
struct FormerClassIDList
{
    int32_t count;
    const int32_t* classIDs;
};
// The keys of the two former-class-ID kinds; a class carries {key, &list} or {key, &classID}.
extern const void* const kFormerClassIDsAttributeKey;
extern const void* const kFormerClassIDAttributeKey;

// The attribute pairs that mark a class with one kind.
extern const TypeAttribute kManagedObjectHostAttributes[1];
extern const TypeAttribute kNoObjectReferencesAttributes[1];

// Whether objects of the class host a script (the IManagedObjectHost bit).
bool IsManagedObjectHostType(const TypeRecord* type);
// The value of the class's IManagedObjectHost attribute, found among its attribute pairs.
const void* GetManagedObjectHost(const TypeRecord* type);
// Whether the class carries the NoObjectReferences bit.
bool HasNoObjectReferencesAttribute(const TypeRecord* type);
// The class's list of former class IDs, or null.
const FormerClassIDList* GetFormerClassIDs(const TypeRecord* type);
// The class's single former class ID, or null.
const int32_t* GetFormerClassID(const TypeRecord* type);
