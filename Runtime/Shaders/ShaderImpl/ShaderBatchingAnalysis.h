#pragma once
// The batching analysis of a built runtime shader: each sub-shader's variants are checked against
// the per-draw and per-material buffer conventions; the sub-shader gets its "TevraPerDraw" layout
// and reason 0, or the reason code of the last fault found; the runtime shader its
// "TevraPerMaterial" size and whether any sub-shader can be batched.
//
//   AnalyseShaderBatching(*shader->GetRuntimeShader());   // after the build
class ShaderImpl;

void AnalyseShaderBatching(ShaderImpl& runtime);
