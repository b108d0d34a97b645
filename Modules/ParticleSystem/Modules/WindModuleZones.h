#pragma once
// The wind zones the external forces module feels: those of the installed wind interface, read
// at the moment of the call. The particle module installs this as its wind-zone source.
#include "Modules/ParticleSystem/Modules/ParticleWindZoneSource.h"

void ListWindModuleZones(dynamic_array<ParticleWindZoneSample>& zones);
