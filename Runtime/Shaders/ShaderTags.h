#pragma once
// Shader, sub-shader and pass tags ("LightMode" = "ShadowCaster") as 32-bit IDs. Every tag name
// and value interns once; names compare without regard to ASCII letter case, and a name keeps
// the spelling it was first interned with. The tags the engine tests for are interned first, so
// their IDs are the same in every run. 0 is no tag. Any thread.
//
//   int32_t lightMode = ShaderTags::GetTagID("LightMode");   // kTagLightMode (1)
//   core::string text = ShaderTags::GetTagName(4);             // "Vertex"
#include <cstdint>
#include "Runtime/Core/CoreString.h"

namespace ShaderTags
{
// Creates the table and interns the fixed tags; Cleanup frees it.
void Initialize();
void Cleanup();
// The tag's ID, interned when new; 0 for the empty name.
int32_t GetTagID(const char* name);
inline int32_t GetTagID(const core::string& name)
{
    return GetTagID(name.c_str());
}
// The tag's name: empty for 0, "<unknown tag>" for an ID never handed out.
core::string GetTagName(int32_t id);
} // namespace ShaderTags

// The IDs of the fixed tags.
enum FixedShaderTag : int32_t
{
    kTagInvalid = 0,
    kTagLightMode = 1,
    kTagShadowCaster = 2,
    kTagShadowCollector = 3,
    kTagVertex = 4,
    kTagVertexLM = 5,
    kTagVertexLMRGBM = 6,
    kTagTrue = 7,
    kTagQueue = 8,
    kTagRequireOptions = 9,
    kTagForceNoShadowCasting = 10,
    kTagIgnoreProjector = 11,
    kTagShadowSupport = 12,
    kTagPassFlags = 13,
    kTagRenderType = 14,
    kTagDisableBatching = 15,
    kTagLodFading = 16,
    kTagRenderPipeline = 17,
};

// The tag ID of each pass type, 0 to 14 ("ALWAYS" ... "SRPDEFAULTUNLIT").
inline constexpr int kPassTypeCount = 15;
extern const int32_t kPassTypeTagIDs[kPassTypeCount];
