/*
 * Turns one render node into shadow caster draws appended to a shared list. Each material slot is
 * resolved to a shader, a sub-shader and a caster pass, and a slot that fails at any step is
 * passed over without affecting the others. Repeated calls grow the same list.
 */
#include "Runtime/Camera/Shadows/ShadowCasterDrawCollection.h"
#include "Runtime/Camera/RenderLoops/ReplacementSubShader.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

bool CollectShadowCasterDraws(ShadowCasterDrawList& list, const RenderNode& node, int32_t nodeIndex,
                              const Shader* replacementShader, int32_t replacementTag)
{
    if (node.materials == nullptr || node.materialCount <= 0)
        return false;
    const int32_t firstDraw = int32_t(list.draws.size());
    for (int slot = 0; slot < node.materialCount; ++slot)
    {
        const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
        if (material == nullptr || material->shader == nullptr)
            continue;
        const Shader* drawing = material->shader;
        int subShader = drawing->GetActiveSubShaderIndex();
        if (replacementShader != nullptr)
        {
            subShader = SelectReplacementSubShader(*material->shader, replacementShader, replacementTag, *material);
            if (subShader < 0)
                continue;
            drawing = replacementShader;
        }
        uint32_t passIndex = 0;
        ShaderPass* pass = drawing->GetShadowCasterPassToUse(subShader, passIndex);
        if (pass == nullptr)
            continue;
        // All five arrays are pushed together after the last continue, which keeps one index valid
        // across them.
        list.draws.push_back(ShadowCasterDraw{int32_t(GetRenderNodeSlotSubMesh(node, slot)), int32_t(passIndex),
                                              uint32_t(material->materialID)});
        list.shaders.push_back(drawing);
        list.materials.push_back(material);
        list.passes.push_back(pass);
        list.slots.push_back(slot);
    }
    const int32_t endDraw = int32_t(list.draws.size());
    if (endDraw == firstDraw)
        return false;
    // The range is half open: a node adding 2 draws to a list of 5 gets 5 to 7. Nodes without
    // draws never reach this, so no range is empty.
    list.ranges.push_back(ShadowCasterRange{nodeIndex, firstDraw, endDraw});
    return true;
}
