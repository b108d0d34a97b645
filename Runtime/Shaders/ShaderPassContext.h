#pragma once
// The shader state that the main thread's draw calls share: the global shader keywords and
// property values set between passes, and whether passes set their stencil state. The engine's
// graphics start-up creates the process's context and its graphics clean-up deletes it. Main
// thread only; jobs that prepare draws take copies.
//
//   CreateGlobalShaderPassContext();                 // InitializeEngineGraphics
//   ShaderPassContext* context = GetGlobalShaderPassContextPtr();
//   context->properties.SetTextureByID(name, id, 2, 0);
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct ShaderPassContext
{
    ShaderPassContext() = default;
    // An independent copy: keywords, every property value and the stencil flag.
    ShaderPassContext(const ShaderPassContext& other) { CopyFrom(other); }
    ShaderPassContext& operator=(const ShaderPassContext& other)
    {
        CopyFrom(other);
        return *this;
    }
    // Inline: the property sheet's copy lives above this file's layer, so only its users link it.
    void CopyFrom(const ShaderPassContext& other)
    {
        if (&other == this)
            return;
        keywords = other.keywords;
        properties.CopyFrom(other.properties);
        setStencilState = other.setStencilState;
    }

    // The keywords the next pass is applied with.
    ShaderKeywordSet keywords;
    // The global property values, the second sheet every draw reads after its material's.
    ShaderPropertySheet properties{kMemShader};
    // True: applied passes set their stencil state with its reference; false: only the reference
    // reaches the device (SetStencilRefBits), so the caller's stencil state stays.
    bool setStencilState = true;
};

// Creates the process's context; false (logged) when it exists already.
bool CreateGlobalShaderPassContext();
// Deletes it; nothing when there is none.
void DeleteGlobalShaderPassContext();
// The context, or null outside the engine's graphics lifetime.
ShaderPassContext* GetGlobalShaderPassContextPtr();
