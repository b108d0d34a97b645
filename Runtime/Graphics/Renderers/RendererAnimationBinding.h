#pragma once
// The animation bindings of renderers: which material sits in a slot ("m_Materials.Array.data[i]",
// object-reference curves), shader properties overridden for all the renderer's materials
// ("material._Color.a", "material._Glossiness", float curves) and two plain settings
// ("m_ReceiveShadows", "m_SortingOrder"). The binding kinds are stored in animation clips and
// keep their numbers.
//
//   IAnimationBinding* binding = registry->Find(TypeOf<Renderer>(), kRendererMaterialPropertyBinding);
//   GenericBinding generic;
//   if (binding->CreateBinding("material._Color.a", false, generic)) ...
//
// Main thread only.
#include <cstdint>

enum RendererAnimationBindingKind : int32_t
{
    kRendererMaterialSlotBinding = 21,
    kRendererMaterialPropertyBinding = 22,
    kRendererPropertyBinding = 26,
};

// The material-property attribute: the property (its name's hash while generated, its id once
// bound) in bits 0-27, the component in bits 28-29 and the kind in bits 30-31.
enum RendererMaterialPropertyKind : uint32_t
{
    kRendererPropertyVectorComponent = 0,
    kRendererPropertyColorComponent = 1,
    kRendererPropertyFloat = 2,
};

// Registers the three bindings for the Renderer class when the animation binding registry exists;
// nothing otherwise or when they are registered already.
void RegisterRendererAnimationBindings();
// Forgets and frees them.
void UnregisterRendererAnimationBindings();
