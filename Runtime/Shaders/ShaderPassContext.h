#pragma once
// The shader state that the main thread's draw calls share: the global shader keywords and
// property values set between passes. The engine's graphics start-up creates the process's
// context and its graphics clean-up deletes it. The context holds the global property values;
// keywords and the rest of the shader subsystem's context come with it, with the same entry
// points. Main thread only.
//
//   CreateGlobalShaderPassContext();                 // InitializeEngineGraphics
//   ShaderPassContext* context = GetGlobalShaderPassContextPtr();
//   context->properties.SetTextureByID(name, id, 2, 0);
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct ShaderPassContext
{
    // The keywords the next pass is applied with.
    ShaderKeywordSet keywords;
    // The global property values, the second sheet every draw reads after its material's.
    ShaderPropertySheet properties{kMemShader};
};

// Creates the process's context; false (logged) when it exists already.
bool CreateGlobalShaderPassContext();
// Deletes it; nothing when there is none.
void DeleteGlobalShaderPassContext();
// The context, or null outside the engine's graphics lifetime.
ShaderPassContext* GetGlobalShaderPassContextPtr();
