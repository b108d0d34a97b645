#pragma once
// The project's quality levels (manager slot 11), loaded from the global managers file: an
// ordered list of named levels and the index of the current one. At load the current level is
// the one the player last chose (the stored preference "TevraGraphicsQuality" when the player
// installed its reader), clamped to the levels; scripts change it with SetQualityLevel, which
// stores the choice for the next start.
//
//   const QualitySettings* quality = GetQualitySettingsPtr();   // null before the managers load
//   if (quality != nullptr && quality->GetCurrent().antiAliasing > 1)
//       ...
#include <vector>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector3.h"

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)

    QualitySettings(MemLabelId label, ObjectCreationMode mode);
    ~QualitySettings() override;

    // One quality level. A new record holds the values of the first default level, "Very Low".
    struct QualitySetting
    {
        core::string name{"Very Low"};
        int pixelLightCount = 0;
        int shadows = 0;
        int shadowResolution = 0;
        int shadowProjection = 1;
        int shadowCascades = 1;
        float shadowDistance = 15.0f;
        float shadowNearPlaneOffset = 3.0f;
        float shadowCascade2Split = 1.0f / 3.0f;
        Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
        int shadowmaskMode = 0;
        int skinWeights = 1;
        int textureQuality = 1;
        int anisotropicTextures = 0;
        // Multisample count asked for: 0 (none), 2, 4 or 8.
        int antiAliasing = 0;
        int vSyncCount = 0;
        bool softParticles = false;
        bool softVegetation = false;
        bool realtimeReflectionProbes = false;
        bool billboardsFaceCameraPosition = false;
        float lodBias = 0.3f;
        int maximumLODLevel = 0;
        int particleRaycastBudget = 4;
        bool streamingMipmapsActive = false;
        bool streamingMipmapsAddAllCameras = true;
        float streamingMipmapsMemoryBudget = 512.0f;
        int streamingMipmapsRenderersPerFrame = 512;
        int streamingMipmapsMaxLevelReduction = 2;
        int streamingMipmapsMaxFileIORequests = 1024;
        int asyncUploadTimeSlice = 2;
        int asyncUploadBufferSize = 16;
        bool asyncUploadPersistentBuffer = true;
        // Multiplies the target pixel density under fixed-DPI resolution scaling.
        float resolutionScalingFixedDPIFactor = 1.0f;

        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
        // Brings every value into its allowed range.
        void CheckConsistency();
    };

    // The six default levels, "Very Low" to "Ultra".
    static std::vector<QualitySetting> MakeDefaultLevels();

    // The current level's values as the readers see them.
    const QualitySetting& GetCurrent() const { return m_Current; }
    void SetCurrent(const QualitySetting& setting) { m_Current = setting; }

    // Makes the levels the project's (one "High" level for none) and applies the one of the index
    // (clamped; expensive changes applied). For tools and tests: no preference is written.
    void SetQualityLevels(const std::vector<QualitySetting>& levels, int current = 0);
    const std::vector<QualitySetting>& GetQualityLevels() const { return m_QualitySettings; }
    int GetQualitySettingsCount() const { return static_cast<int>(m_QualitySettings.size()); }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps the index to the levels and makes that level current, writes it to the player's
    // preference "TevraGraphicsQuality" (also when it did not change), then applies it.
    void SetQualityLevel(int index, bool applyExpensiveChanges);
    // Pushes the current level into the subsystems that follow it (textures, LOD, streaming).
    // Without applyExpensiveChanges the values that rebuild the display surfaces (anti-aliasing)
    // keep their present setting; previousIndex (-1: none) is the level that was current before.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);

    // The maximum LOD level in force: the current level's, raised to the build's stripped level
    // while the world plays.
    int GetMaximumLODLevelInForce() const;
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }
    // The current level's shadow distance; the setter stores 0 for negative values.
    float GetShadowDistance() const { return m_Current.shadowDistance; }
    void SetShadowDistance(float distance);

    // The six default levels, "Ultra" current.
    void Reset() override;
    // An empty list gets one "High" level; values and the current index are clamped.
    void CheckConsistency() override;
    // Picks the current level: the stored preference when the player reads one, else the loaded
    // index, clamped to the levels; then applies it (no expensive changes).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

private:
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
    int m_CurrentQuality = 0;
    QualitySetting m_Current;
};

// The quality-settings manager; null before the managers load.
QualitySettings* GetQualitySettingsPtr();

// The class clean-up callback of the quality settings' registration: the class keeps nothing
// of its own between start-up and shutdown, so there is nothing to clean.
void QualitySettingsClassCleanup();

// Called with the level that became current (after loading and on every change of level): the
// subsystems that follow quality settings install one at start-up. At most a few; main thread.
typedef void (*QualityLevelAppliedCallback)(const QualitySettings::QualitySetting& level);
void AddQualityLevelAppliedCallback(QualityLevelAppliedCallback callback);
void RemoveQualityLevelAppliedCallback(QualityLevelAppliedCallback callback);

// The level the player chose last, given the loaded one as default. The player's preference store
// installs it at start-up; without it the loaded level stands.
typedef int (*StoredQualityLevelQuery)(int loadedLevel);
void SetStoredQualityLevelQuery(StoredQualityLevelQuery query);
StoredQualityLevelQuery GetStoredQualityLevelQuery();
// Stores the level the player chose for the next start; installed beside the query.
typedef void (*StoredQualityLevelWriter)(int level);
void SetStoredQualityLevelWriter(StoredQualityLevelWriter writer);
StoredQualityLevelWriter GetStoredQualityLevelWriter();
