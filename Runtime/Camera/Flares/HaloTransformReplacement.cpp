#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightTransformReplacement.h"
#include "Runtime/Transform/Transform.h"

void HaloManager::OnTransformsReplaced(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* replacement = nullptr;
        const Light* light = FindLightOfReplacedTransform(transforms[i], replacement);
        if (light == nullptr || light->GetHaloHandle() == 0)
            continue;
        for (HaloRecord& record : m_Halos)
        {
            // The new transform holds the old one's slot, and with it the interest; the old one
            // is gone, so only the pointer changes.
            if (record.handle == light->GetHaloHandle())
            {
                record.transform = replacement;
                record.transformID = replacement->GetInstanceID();
            }
        }
    }
}
