// A light's stored form (type, colour, ranges, shadow settings, cookie, baking output, masks,
// area size, colour temperature, bounding sphere) read into a fresh light without a game object:
// first byte bit 0 the other byte order, bit 1 a stored tree from the input (older layouts and
// their conversions), bit 2 the plain reader. The light is then checked, woken as loaded and
// written back; every setting must end within the range the checks give it. With
// TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_Tree = nullptr;

void WriteSeeds(const char* folder)
{
    Light* light = FuzzNewResetObject<Light>();
    light->SetType(kLightSpot);
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light->SetSpotAngle(60.0f);
    light->SetRenderMode(1);
    light->SetShadowStrength(0.5f);
    FuzzWriteStoredFormSeedPair(folder, "light", *light, kOwnFields);
    DestroySingleObject(light);
}

bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<Light>(s_Tree, kOwnFields, &WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kOwnFields);
    Light* light = FuzzNewObjectFromStoredForm<Light>(*s_Tree, data, size, options);
    light->CheckConsistency();
    const SharedLightData& d = light->GetLightData();
    if (d.m_Type < 0 || d.m_Type > 4 || d.m_RenderMode < 0 || d.m_RenderMode > 2 ||
        d.m_BakingOutput.occlusionMaskChannel < -1 || d.m_BakingOutput.occlusionMaskChannel > 3 ||
        !Within(d.m_SpotAngle, 1.0f, 179.0f) || !(d.m_Range >= 0.0f) || !(d.m_Intensity >= 0.0f) ||
        !Within(d.m_Shadows.m_Strength, 0.0f, 1.0f) || !Within(d.m_Shadows.m_Bias, 0.0f, 10.0f) ||
        !Within(d.m_Shadows.m_NormalBias, 0.0f, 3.0f))
        std::abort();
    light->AwakeFromLoad(kAwakeFromLoadFromFile);
    BinaryWrite writer(kOwnFields);
    light->VirtualTransfer(writer);
    DestroySingleObject(light);
    return 0;
}
