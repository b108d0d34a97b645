#pragma once
// The set of engine classes this build registers, and the routine that registers them.
//
// RegisterEngineClasses registers the twelve value types that messages carry, then every
// engine class of the build in a fixed order with its class ID, base, module, size and flags.
// A class whose code is linked (IMPLEMENT_OBJECT_CLASS in its source) is registered into its
// own static record with its factory, attributes and callbacks; a class of the build whose code
// is not part of this program yet is registered into a record of the registry's own, without a
// factory, so that the class tree, the names and the class IDs are complete either way.
#include <cstdint>
#include "Runtime/BaseClasses/TypeManager.h"

struct ClassCodeRegistration;

void RegisterEngineClasses();

// The engine classes in registration order.
struct EngineClassDesc
{
    const char* className;
    int32_t classID;
    int32_t baseClassID; // 0 for Object
    const char* module;
    int32_t size;
    uint32_t flags; // TypeFlags of ObjectDefines.h
    const char* classNamespace;
    const TypeAttribute* attributes;
    uint64_t attributeCount;
};
const EngineClassDesc* GetEngineClassTable(uint32_t& count);
bool IsEngineClassID(int32_t classID);
// The static record an engine class is registered into (its linked code's, else the registry's
// own), available from static initialisation on; until the class registers, its runtime type
// index is kRuntimeTypeIndexUnassigned. Null for a class ID that is not an engine class.
const TypeRecord* GetEngineClassRecord(int32_t classID);

// Registers one linked class that is not an engine class of the build (test classes), under
// the module name given; its base must be registered already or be registered before the
// indices are assigned.
void RegisterLinkedClass(const ClassCodeRegistration& code, const char* module);
