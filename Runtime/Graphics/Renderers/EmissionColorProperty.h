#pragma once
// "_EmissionColor", against which the renderers' material animation binding compares the colour
// properties it animates.
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

const FastPropertyName& GetEmissionColorPropertyName();
