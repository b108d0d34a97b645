/*
 * Gives a module a property table of one boolean row, its enabled switch, with the module's type
 * and its place in the system's modules fixed as template arguments.
 */
#include "Modules/ParticleSystem/SwitchOnlyModulePropertyBindings.h"
#include <string>
#include "Modules/ParticleSystem/ParticleSystem.h"

template <class Module, Module ParticleSystemModules::*Member, bool SyncsRenderJobs>
void SwitchOnlyModulePropertyBindings<Module, Member, SyncsRenderJobs>::AddEntries(
    std::vector<PropertyBindingEntry>& entries)
{
    // One string per instantiation, built on first use. Being static, it keeps the pointer from
    // c_str() valid after the call returns.
    static const std::string name = std::string(Module::GetTypeString()) + ".enabled";
    const PropertyTableRow row{name.c_str(), true};
    AddRows(entries, &row, 1);
}

template <class Module, Module ParticleSystemModules::*Member, bool SyncsRenderJobs>
float SwitchOnlyModulePropertyBindings<Module, Member, SyncsRenderJobs>::GetValue(ParticleSystem& system,
                                                                                   int index) const
{
    // Any index but 0 reads as 0, matching SetValue, which ignores such an index.
    return index == 0 ? property_rules::FromBool((system.GetModules().*Member).enabled) : 0.0f;
}

template <class Module, Module ParticleSystemModules::*Member, bool SyncsRenderJobs>
void SwitchOnlyModulePropertyBindings<Module, Member, SyncsRenderJobs>::SetValue(ParticleSystem& system, int index,
                                                                                  float value) const
{
    if (index != 0)
        return;
    // Synced before the write; the flag is true for the trail module and false for the other
    // three.
    ParticleSystem::SyncJobs(system, SyncsRenderJobs);
    (system.GetModules().*Member).enabled = property_rules::IsOn(value);
}

// The bodies live in this source file, so other files can link only to the instantiations listed
// here. A further module needs its own line.
template class SwitchOnlyModulePropertyBindings<CollisionModule, &ParticleSystemModules::collision, false>;
template class SwitchOnlyModulePropertyBindings<LightsModule, &ParticleSystemModules::lights, false>;
template class SwitchOnlyModulePropertyBindings<ShapeModule, &ParticleSystemModules::shape, false>;
template class SwitchOnlyModulePropertyBindings<TrailModule, &ParticleSystemModules::trail, true>;
