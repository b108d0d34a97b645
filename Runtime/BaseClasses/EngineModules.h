#pragma once
// What the engine's modules record in the module registry: each module's registration record
// is its component-requirement table, an array of (component class, required class) pairs over
// the registered classes. The core module's table is also reachable on its own, since the
// requirement rules apply it first.
//
//   for (const ModuleRegistrationInfo* module : GetModuleRegistry().GetModules())
//       for (const ComponentRequirementPair& pair : RequirementPairsOf(*module)) ...
#include <cstddef>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Modules/ModuleRegistry.h"

struct ComponentRequirementPair
{
    const TypeRecord* component;
    const TypeRecord* required;
};

// The 14 modules of the build register in this order; the core module is the first.
inline constexpr int kEngineModuleCount = 14;

// Registers the 14 modules' records and phase callbacks with the module registry (what
// RegisterEngineModules does); records already registered are left alone.
void RegisterEngineModuleRecords();
// The routine the engine's start-up hands to ModuleRegistry::InitializeModules.
void RegisterEngineModules();

// The core module's record (valid once the engine's modules registered).
const ModuleRegistrationInfo& GetCoreModuleRegistration();
// The engine modules' records in registration order; null before RegisterEngineModules ran.
const ModuleRegistrationInfo* GetEngineModuleRegistration(int index);
// Whether the record is one of the engine modules' requirement tables (other modules' records
// hold other tables).
bool IsEngineModuleRegistration(const ModuleRegistrationInfo* info);

// The requirement pairs of an engine module's record.
struct RequirementPairRange
{
    const ComponentRequirementPair* first;
    const ComponentRequirementPair* last;
    const ComponentRequirementPair* begin() const { return first; }
    const ComponentRequirementPair* end() const { return last; }
};
RequirementPairRange RequirementPairsOf(const ModuleRegistrationInfo& info);
