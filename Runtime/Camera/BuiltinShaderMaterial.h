#pragma once
// The material a built-in rendering job (deferred shading, halos, lens flares, ...) draws with,
// made from the shader the graphics settings name for it. Each job keeps its own slot for the
// life of the process; an empty slot afterwards means the job is skipped.
//
//   static PPtr<Material> s_HaloMaterial;
//   PrepareBuiltinShaderMaterial(GetGraphicsSettings().GetBuiltinShaderSettings(BuiltinShaderType::LightHalo),
//                                s_HaloMaterial, 1);
//   if (Material* material = s_HaloMaterial) ...
//
// Main thread.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"

class Material;
struct BuiltinShaderSettings;

// Makes the slot hold a material drawing with the settings' shader: nothing when the shader does
// not resolve; a logged error (the slot left as it was) when the shader has no sub-shader or its
// active sub-shader has fewer passes than minimumPasses; else a new material (engine hide flags)
// for an empty slot, or the slot's material switched to the shader when it draws with another.
void PrepareBuiltinShaderMaterial(const BuiltinShaderSettings& settings, PPtr<Material>& slot, int minimumPasses);

// The material kept in the slot for the shader of that name (found through the script mapper):
// made on first use with the hide flags; a kept material whose shader has since been unloaded
// takes the shader loaded under the name now, so that it never draws with a dead shader.
// nullptr (the slot left as it was) while no shader of that name is loaded.
Material* NamedShaderMaterial(PPtr<Material>& slot, const char* shaderName, uint32_t hideFlags);
