/*
 * Exposes the shape module to animation as rows of floats, shifting every index by one because the
 * module's switch comes before the listed properties.
 */
#include "Modules/ParticleSystem/ShapeModulePropertyBindings.h"
#include <vector>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModuleProperties.h"
#include "Modules/ParticleSystem/ParticleSystem.h"

// Row 0 is the switch; row i + 1 is the shape's property i.
void ShapeModulePropertyBindings::AddEntries(std::vector<PropertyBindingEntry>& entries)
{
    // Built at run time, since the number of rows follows the shape's property list.
    std::vector<PropertyTableRow> rows;
    rows.push_back(PropertyTableRow{"ShapeModule.enabled", true});
    for (int i = 0; i < shape_properties::Count(); ++i)
        rows.push_back(PropertyTableRow{shape_properties::Name(i), shape_properties::IsBool(i)});
    AddRows(entries, rows.data(), static_cast<int>(rows.size()));
}

float ShapeModulePropertyBindings::GetValue(ParticleSystem& system, int index) const
{
    const ShapeModule& shape = system.GetModules().shape;
    if (index == 0)
        return property_rules::FromBool(shape.enabled);
    return shape_properties::Get(shape, index - 1);
}

void ShapeModulePropertyBindings::SetValue(ParticleSystem& system, int index, float value) const
{
    // Count() itself is a valid index because of the switch: with 20 properties, index 20 sets
    // property 19 and 21 is ignored.
    if (index < 0 || index > shape_properties::Count())
        return;
    // Jobs are synced before the settings change, and after the range check, so an ignored index
    // costs no wait.
    ParticleSystem::SyncJobs(system, false);
    ShapeModule& shape = system.GetModules().shape;
    if (index == 0)
        shape.enabled = property_rules::IsOn(value);
    else
        shape_properties::Set(shape, index - 1, value);
}
