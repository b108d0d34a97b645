#pragma once
// The three component rules over class records, kept as tables that are built on the first
// query from what the engine core and each registered module declare:
// - required: classes that must be on the game object before a component of a class is added
//   (a requirement declared for a base class holds for every derived class);
// - conflicting: classes whose components may not share a game object with the class;
// - allow-multiple: exact classes of which one game object may hold more than one component.
//
//   for (const TypeRecord* required : GetRequiredComponents(TypeOf<Camera>())) ...
//   if (!AllowsMultipleInstances(type) && gameObject.QueryComponentByType(type)) ...
//
// Main thread only.
#include <cstddef>
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Containers/DynamicArray.h"

typedef dynamic_array<const TypeRecord*> ComponentTypeList;

// The classes required by the class, in declaration order (core first, then the modules);
// empty when none.
const ComponentTypeList& GetRequiredComponents(const TypeRecord* type);
// The classes that conflict with the class; empty when none.
const ComponentTypeList& GetConflictingComponents(const TypeRecord* type);
// Whether a game object may hold several components of exactly this class.
bool AllowsMultipleInstances(const TypeRecord* type);

// Declarations from outside the engine's module table (classes of a test program, for one).
// They are applied after the engine's own, each list in its order; the tables are rebuilt on
// the next query. The arrays must outlive their installation; null removes them.
struct ComponentRuleDeclarations
{
    const ComponentRequirementPair* requirements;
    size_t requirementCount;
    const ComponentRequirementPair* conflicts; // (class, conflicting class)
    size_t conflictCount;
    const TypeRecord* const* allowMultiple;
    size_t allowMultipleCount;
};
void SetAdditionalComponentRules(const ComponentRuleDeclarations* rules);

// Whether the tables have been filled since start-up.
bool AreComponentRequirementTablesBuilt();
