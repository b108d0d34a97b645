/*
 * Copies the zones of the current wind interface into plain samples that can be read without going
 * back to the interface. Samples are appended, so whatever the caller's array already holds stays
 * in it, and without a wind interface nothing is added.
 */
#include "Modules/ParticleSystem/Modules/WindModuleZones.h"
#include "Runtime/Misc/IWind.h"

void ListWindModuleZones(dynamic_array<ParticleWindZoneSample>& zones)
{
    IWind* wind = GetIWind();
    if (wind == nullptr)
        return;
    const WindZoneList& list = wind->GetWindZones();
    for (const WindZoneListNode* node = list.First(); node != nullptr; node = list.Next(node))
    {
        const IWindZone& zone = *node->zone;
        const WindZoneData& data = zone.GetData();
        // Value initialisation zeroes any field not filled in below.
        ParticleWindZoneSample sample{};
        sample.active = zone.IsActive();
        sample.layers = zone.GetLayerBits();
        sample.localToWorld = zone.GetLocalToWorldMatrix();
        // The wind treats every mode but directional as spherical.
        sample.mode = data.mode == 0 ? 0 : 1;
        sample.radius = data.radius;
        sample.windMain = data.windMain;
        sample.windPulseMagnitude = data.windPulseMagnitude;
        sample.windPulseFrequency = data.windPulseFrequency;
        zones.push_back(sample);
    }
}
