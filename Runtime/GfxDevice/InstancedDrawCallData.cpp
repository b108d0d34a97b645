/*
 * Gathers the light probe and occlusion inputs of one instanced call and records in presence and
 * noMergeMask which of them were given, which steers the packer's choice of source.
 */
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include <utility>

InstancedDrawCallData::InstancedDrawCallData(std::shared_ptr<const ShaderPropertySheet> callSheet,
                                             const Vector4f ambient[7], const Vector4f* shA, const Vector4f* shB,
                                             const Vector4f* givenOcclusion)
    : sheet(std::move(callSheet))
{
    for (int i = 0; i < 7; ++i)
        sh[i] = ambient[i];
    if (shA != nullptr)
    {
        for (int i = 0; i < 3; ++i)
            sh[i] = shA[i];
        presence |= kHasSHA;
    }
    else
        noMergeMask |= kSHAGroupBit;
    if (shB != nullptr)
    {
        for (int i = 0; i < 4; ++i)
            sh[3 + i] = shB[i];
        presence |= kHasSHB;
    }
    else
        noMergeMask |= kSHBGroupBit;
    if (givenOcclusion != nullptr)
    {
        occlusion = *givenOcclusion;
        presence |= kHasOcclusion;
        passThrough = -1;
    }
}
