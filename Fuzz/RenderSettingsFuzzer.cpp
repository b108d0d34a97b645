// The three stored forms of the rendering settings read from arbitrary bytes: a scene's render
// settings, the project's graphics settings and its quality settings. The first byte picks the
// class (bits 3 and 4: 0 and 3 render settings, 1 graphics settings, 2 quality settings), the
// reader (bit 1 a stored tree from the input, bit 2 the plain reader, else the class's own tree)
// and the byte order (bit 0). The object is then checked and written back; the render settings
// are also applied as the settings in force, and every repaired value must lie in its range.
// With TEVRA_FUZZ_SEED_DIR set it writes seeds there at start-up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr uint32_t kOwnFields = kTransferNoHierarchyLinks;
TypeTree* s_RenderSettingsTree = nullptr;
TypeTree* s_GraphicsSettingsTree = nullptr;
TypeTree* s_QualitySettingsTree = nullptr;

template <class T>
void WriteSeedsOf(const char* folder, const char* name, uint8_t classBits)
{
    T* object = FuzzNewResetObject<T>();
    FuzzWriteStoredFormSeedPair(folder, name, *object, kOwnFields, uint8_t(classBits << 3));
    DestroySingleObject(object);
}

void CheckRenderSettings(const RenderSettings& s)
{
    const int32_t resolution = s.GetDefaultReflectionResolution();
    if (!(s.GetFogDensity() >= 0.0f && s.GetFogDensity() <= 1.0f) ||
        !(s.GetHaloStrength() >= 0.0f && s.GetHaloStrength() <= 1.0f) || s.GetReflectionBounces() < 1 ||
        s.GetReflectionBounces() > 5 || resolution < 16 || resolution > 2048 || (resolution & (resolution - 1)) != 0)
        std::abort();
    if (std::isfinite(s.GetLinearFogStart()) && std::isfinite(s.GetLinearFogStart() + 0.01f) &&
        !(s.GetLinearFogEnd() >= s.GetLinearFogStart() + 0.01f))
        std::abort();
}

template <class T>
void ReadWriteBack(const TypeTree& tree, const uint8_t* data, size_t size, uint32_t options, bool apply)
{
    T* object = FuzzNewObjectFromStoredForm<T>(tree, data, size, options);
    object->CheckConsistency();
    if constexpr (std::is_same_v<T, RenderSettings>)
    {
        CheckRenderSettings(*object);
        if (apply)
        {
            Object* saved = GetManagerFromContext(ManagerContext::kRenderSettings);
            SetManagerInContext(ManagerContext::kRenderSettings, object);
            object->ApplySettings();
            SetManagerInContext(ManagerContext::kRenderSettings, saved);
        }
    }
    BinaryWrite writer(kOwnFields);
    object->VirtualTransfer(writer);
    DestroySingleObject(object);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    s_RenderSettingsTree = FuzzGenerateOwnTree<RenderSettings>(kOwnFields);
    s_GraphicsSettingsTree = FuzzGenerateOwnTree<GraphicsSettings>(kOwnFields);
    s_QualitySettingsTree = FuzzGenerateOwnTree<QualitySettings>(kOwnFields);
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeedsOf<RenderSettings>(folder, "render-settings", 0);
        WriteSeedsOf<GraphicsSettings>(folder, "graphics-settings", 1);
        WriteSeedsOf<QualitySettings>(folder, "quality-settings", 2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_RenderSettingsTree == nullptr)
        return 0;
    const uint32_t options = FuzzStoredFormOptions(data[0], kOwnFields);
    switch ((data[0] >> 3) & 3)
    {
    case 1:
        ReadWriteBack<GraphicsSettings>(*s_GraphicsSettingsTree, data, size, options, false);
        break;
    case 2:
        ReadWriteBack<QualitySettings>(*s_QualitySettingsTree, data, size, options, false);
        break;
    default:
        ReadWriteBack<RenderSettings>(*s_RenderSettingsTree, data, size, options, true);
        break;
    }
    return 0;
}
