#pragma once
// The SH coefficients a render loop job last wrote: the seven built-in vectors "tevra_SHAr" ..
// "tevra_SHC" and the "LIGHTPROBE_SH" keyword, written again only when they change.
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class RenderNodeBatcher;
struct ShaderPassContext;

constexpr int kLightProbeSHVectorCount = 7;
// The built-in keyword's index.
constexpr int kLightProbeSHKeyword = 16;

class LightProbeSHState
{
public:
    // The default coefficients (all zero but the last vector's w, 1), keyword off, written.
    void Init(GfxDevice& device, RenderNodeBatcher* batcher, ShaderPassContext& context);
    // Writes the coefficients and the keyword when they differ from the last written (flushing
    // the batcher first).
    void Set(ShaderPassContext& context, const Vector4f coefficients[kLightProbeSHVectorCount], bool enable);
    void SetDefaults(ShaderPassContext& context);
    bool HasDefaults() const { return m_Defaults; }
    const Vector4f& GetCoefficient(int index) const { return m_Coefficients[index]; }

private:
    void Write(ShaderPassContext& context, bool enable);

    Vector4f m_Coefficients[kLightProbeSHVectorCount];
    bool m_Valid = false;
    bool m_Enabled = false;
    bool m_Defaults = false;
    GfxDevice* m_Device = nullptr;
    RenderNodeBatcher* m_Batcher = nullptr;
};
