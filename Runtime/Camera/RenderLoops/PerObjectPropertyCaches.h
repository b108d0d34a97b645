#pragma once
// Built-in vectors that change per drawn object, set on the device only when their value
// changes; a change flushes the batcher's pending draws first, since they were queued with the
// old value. One set per render loop job.
#include <atomic>
#include <cstdint>
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class RenderNodeBatcher;
struct RenderNode;

// One built-in vector of the device by name, its slot looked up at the first write that finds it
// (nothing is written for a name the device does not keep).
class BuiltinVectorSlot
{
public:
    explicit BuiltinVectorSlot(const char* name) : m_Name(name) {}
    void Set(GfxDevice& device, const Vector4f& value);

private:
    const char* m_Name;
    std::atomic<int32_t> m_Index{-1};
};

// "tevra_LightmapST" and "tevra_DynamicLightmapST", starting at (1, 1, 0, 0).
class LightmapPropertyCache
{
public:
    void Set(GfxDevice& device, RenderNodeBatcher& batcher, const RenderNode& node);

private:
    Vector4f m_Baked{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_Realtime{1.0f, 1.0f, 0.0f, 0.0f};
    bool m_Valid = false;
};

// "tevra_ProbesOcclusion", written as (0, 0, 0, 0) by Init.
class ProbeOcclusionPropertyCache
{
public:
    void Init(GfxDevice& device);
    // Changes of a squared distance of 1e-10 or less are ignored.
    void Set(GfxDevice& device, RenderNodeBatcher& batcher, const Vector4f& occlusion);

private:
    Vector4f m_Value{0.0f, 0.0f, 0.0f, 0.0f};
};

// "_LightColor0": the main light's colour times its fade factor.
class LightColorPropertyCache
{
public:
    void Set(GfxDevice& device, RenderNodeBatcher& batcher, const Vector4f& color, float fade, bool force);

private:
    float m_Fade = -1.0f;
};
