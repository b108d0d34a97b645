/*
 * Keeps the limit and a was-set flag in file statics; the default goes through the ordinary
 * setter, so applying it raises the flag too.
 */
#include "Runtime/Shaders/ShaderLOD.h"

namespace
{
int s_GlobalMaximumLOD = kDefaultGlobalMaximumShaderLOD;
bool s_WasSet = false;
} // namespace

int GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
    s_WasSet = true;
}

void ApplyDefaultGlobalMaximumShaderLOD()
{
    if (!s_WasSet)
        SetGlobalMaximumShaderLOD(kDefaultGlobalMaximumShaderLOD);
}

void ForgetGlobalMaximumShaderLODWasSet()
{
    // Only the flag is cleared; the current limit stays readable until the next set.
    s_WasSet = false;
}
