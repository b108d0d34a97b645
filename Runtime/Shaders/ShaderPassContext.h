#pragma once
// The shader state that the main thread's draw calls share: the global shader keywords and
// property values set between passes. The engine's graphics start-up creates the process's
// context and its graphics clean-up deletes it. This build draws nothing with shaders yet, so the
// context holds no state; the shader subsystem's context takes its place with the same entry
// points. Main thread only.
//
//   CreateGlobalShaderPassContext();                 // InitializeEngineGraphics
//   ShaderPassContext* context = GetGlobalShaderPassContextPtr();

struct ShaderPassContext
{
};

// Creates the process's context; false (logged) when it exists already.
bool CreateGlobalShaderPassContext();
// Deletes it; nothing when there is none.
void DeleteGlobalShaderPassContext();
// The context, or null outside the engine's graphics lifetime.
ShaderPassContext* GetGlobalShaderPassContextPtr();
