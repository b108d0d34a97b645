#pragma once
// The level-of-detail fade a render loop job last wrote to "tevra_LODFade": written again only
// when it changes at the precision its fade mode uses, so small fade steps do not break batches.
//
//   LODFadeState fade;
//   fade.Init(device, &batcher, false);
//   fade.Set(node.lodFade, node.lodFadeMode);     // per drawn object
#include <cstdint>

class GfxDevice;
class RenderNodeBatcher;

class LODFadeState
{
public:
    // perInstanceData: the batcher's batches carry per-instance values, so every fade is kept
    // for them and written without comparison.
    void Init(GfxDevice& device, RenderNodeBatcher* batcher, bool perInstanceData);
    // fade: 0..65535; mode: 0 none, 1 speed-tree style, 2 cross-fade, 3 cross-fade negated.
    void Set(uint16_t fade, uint8_t mode);

    int32_t GetKey() const { return m_Key; }
    uint16_t GetInstanceFade() const { return m_InstanceFade; }
    uint8_t GetInstanceMode() const { return m_InstanceMode; }

private:
    GfxDevice* m_Device = nullptr;
    RenderNodeBatcher* m_Batcher = nullptr;
    int32_t m_Key = 0;
    uint16_t m_InstanceFade = 0;
    uint8_t m_InstanceMode = 0;
    bool m_PerInstanceData = false;
};
