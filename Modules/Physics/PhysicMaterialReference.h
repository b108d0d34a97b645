#pragma once
// References to a physic material are stored as "PPtr<PhysicMaterial>" (the project's default
// material, each collider's material), although no such class is registered in this build.
#include "Runtime/Misc/PlayerSettingsTransfer.h"

class PhysicMaterial;

template <>
struct settings_transfer::ReferencedClassName<PhysicMaterial>
{
    static constexpr const char* kName = "PhysicMaterial";
};
