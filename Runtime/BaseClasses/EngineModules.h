#pragma once
// What the engine's modules record in the module registry: each module's registration record
// is its component-requirement table, an array of (component class, required class) pairs of
// class records with the pair count. Each module with requirements has a getter for its table;
// the others register an empty one. The core module's table is also reachable on its own, since
// the requirement rules apply it first.
//
//   for (const ModuleRegistrationInfo* module : GetModuleRegistry().GetModules())
//       for (const ComponentRequirementPair& pair : RequirementPairsOf(*module)) ...
#include <cstddef>
#include <cstdint>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Modules/ModuleRegistry.h"

struct ComponentRequirementPair
{
    const TypeRecord* component;
    const TypeRecord* required;
};

// A module's requirement pairs: null and 0 when it declares none.
struct ComponentRequirementTable
{
    const ComponentRequirementPair* pairs;
    uint64_t count;
};

// The tables of the modules that declare requirements. Each may be called from static
// initialisation on and gives the same contents every time; a pair names the static records of
// its two classes, so a class that is not registered (yet) has no runtime type index and the
// requirement rules skip the pair. Pairs naming classes the engine never registers are kept,
// over records of their own that stay unregistered.
const ComponentRequirementTable* GetCoreComponentRequirements();
const ComponentRequirementTable* GetAnimationComponentRequirements();
const ComponentRequirementTable* GetAudioComponentRequirements();
const ComponentRequirementTable* GetParticleSystemComponentRequirements();
const ComponentRequirementTable* GetPhysicsComponentRequirements();

// The 14 modules of the build register in this order: core, navigation, animation, audio,
// particle system, physics, connect settings, legacy input, web request, analytics, Game Center,
// TLS (a second time: its first registration precedes every engine module), JSON serialization,
// image decoding.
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
// The module name of an engine module's record ("Core", "AI", ...), null for another record.
const char* GetEngineModuleName(const ModuleRegistrationInfo* info);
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
