#pragma once
// One alternative of a runtime shader: an ordered list of passes (each held by one reference),
// with the sub-shader's tags and LOD and what the analysis after building found (the render
// paths its passes serve, its shadow-caster pass, its queue).
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

class SubShader
{
public:
    SubShader() { RebuildPassIndexByLightMode(); }
    // A fallback copy: the same passes (a reference each), pass table, tags, LOD, batching reason,
    // shadow casting and shadow-caster index; the analysis' flags cleared and the queue -1.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    // Appends the pass, taking over the caller's reference.
    void AddPass(ShaderPass* pass);
    int GetPassCount() const { return int(m_Passes.size()); }
    ShaderPass* GetPass(int index) const { return m_Passes[size_t(index)]; }

    // Drops the passes the device cannot run; false when the sub-shader as a whole cannot run
    // (an unsupported pass of no light mode or of a vertex-lit mode, or nothing usable left).
    bool RemoveUnsupportedPasses(const char* shaderName);
    // The analysis after building and loading (render paths, flags, shadow caster, queue).
    void PostLoad(const char* shaderName, int32_t instanceID);
    // Appends every pass whose name equals name without regard to ASCII case, with a reference.
    void FindPassesByName(const char* name, std::vector<ShaderPass*>& out) const;
    // The first pass of each light mode: entry v - 1 for the tag value ID v of a pass's LightMode
    // tag ("SRPDEFAULTUNLIT" for a pass without one), 0xFFFF for none. A pass whose LightMode has
    // no value is warned about and left out.
    void RebuildPassIndexByLightMode();
    // The first pass of that LightMode value ID, or -1.
    int GetPassIndexByLightMode(int32_t lightMode) const;

    ShaderTagMap m_Tags;
    int32_t m_LOD = 0;
    // The batching analysis's "TevraPerDraw" layout, when the sub-shader follows the conventions.
    PerDrawLayout m_PerDrawLayout;
    std::vector<uint16_t, stl_allocator<uint16_t, kMemShaderId>> m_PassIndexByLightMode;
    uint32_t m_RenderPathMask = 0;
    bool m_FromFallback = false;
    bool m_HasForwardAdd = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddShadows = false;
    bool m_AnyLit = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPassIndex = -1;
    // -1: the shader's queue.
    int32_t m_RenderQueue = -1;
    // Why the sub-shader's draws cannot be batched; 1 until the batching analysis runs.
    int32_t m_BatchingReason = 1;

private:
    std::vector<ShaderPass*, stl_allocator<ShaderPass*, kMemShaderId>> m_Passes;
};

// The queue named by a "Queue" tag text ("Geometry", "Transparent+1", "Geometry-10"), without
// regard to ASCII case; false (queue unchanged) for a text that names no queue.
bool ParseRenderQueue(const char* text, int32_t& queue);
