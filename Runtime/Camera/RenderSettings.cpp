// The render settings' class callbacks. The render settings themselves (ambient light, fog,
// skybox, halos and flares) are not built yet, so the class has no code of its own: only these
// callbacks are linked to its type, and scenes get no render settings manager. Once graphics
// exist the built-in textures are made; the class clean-up forgets them.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/GeneratedTextures.h"

namespace
{
constexpr int32_t kRenderSettingsClassID = 104;
constexpr int32_t kRenderSettingsSize = 448;

TypeRecord s_RenderSettingsType = TEVRA_UNREGISTERED_TYPE_RECORD;

void InitializeRenderSettingsGraphics()
{
    GenerateBuiltinTextures();
}

void CleanupRenderSettingsClass()
{
    ClearBuiltinTextures();
}

ClassCodeRegistration s_RenderSettingsCode(&s_RenderSettingsType, LevelGameManager::GetTypeStatic(), "RenderSettings", "",
                                           kRenderSettingsClassID, kRenderSettingsSize, 0, nullptr, nullptr,
                                           &InitializeRenderSettingsGraphics, &CleanupRenderSettingsClass, nullptr, 0);
} // namespace

// Named by the generated textures, so that every program holding them links this registration.
extern const ClassCodeRegistration* const kRenderSettingsClassCode = &s_RenderSettingsCode;
