#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

void HaloManager::OnTransformsReplaced(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (transforms[i].hierarchy == nullptr)
            continue;
        Transform* replacement = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* gameObject = replacement != nullptr ? replacement->GetGameObjectPtr() : nullptr;
        const Light* light = gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr;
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
