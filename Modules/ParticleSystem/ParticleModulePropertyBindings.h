#pragma once
// Internal-call bodies of the particle system's module views (main, emission, shape, texture
// sheet, sub-emitters): each property read from, or written into, the module's settings, which
// keep it in the range its stored form keeps.
#include <span>
#include "Runtime/Scripting/InternalCallRegistration.h"

std::span<const InternalCallEntry> GetParticleModulePropertyBindings();
