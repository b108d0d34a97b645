#pragma once
// A render texture whose contents a material writes: once when it is initialised (from a colour,
// a colour-tinted texture or an initialisation material) and on each update, where the update
// material is drawn over rectangular update zones. Made from code; the custom render texture
// manager (CustomRenderTextureManager.h) keeps every awake one and does the drawing. Main
// thread only.
//
//   CustomRenderTexture* crt = CreateObjectFromCode<CustomRenderTexture>();
//   crt->SetMaterial(updateMaterial);
//   crt->SetUpdateMode(kCustomRenderTextureUpdateRealtime);   // updated every frame
//   crt->SetUpdateZones(zones, 3);
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Material;

// Initialisation and update modes: on load (once after the texture is registered), real time
// (every frame; for updates, each period), on demand (only when asked).
enum CustomRenderTextureMode
{
    kCustomRenderTextureOnLoad = 0,
    kCustomRenderTextureRealtime = 1,
    kCustomRenderTextureOnDemand = 2,
};

enum CustomRenderTextureInitializationSource
{
    kCustomRenderTextureInitFromTextureAndColor = 0,
    kCustomRenderTextureInitFromMaterial = 1,
};

enum CustomRenderTextureZoneSpace
{
    kCustomRenderTextureZonesNormalized = 0,
    kCustomRenderTextureZonesPixel = 1,
};

struct CustomRenderTextureUpdateZone
{
    Vector3f center{0.5f, 0.5f, 0.5f};
    Vector3f size{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    int32_t pass = -1;
    bool needSwap = false;
};

class CustomRenderTexture : public RenderTexture
{
    DECLARE_OBJECT_CLASS(CustomRenderTexture, RenderTexture)

public:
    // Zones drawn by one call: the shader's zone arrays have this fixed size.
    static constexpr int kMaxZonesPerBatch = 16;

    // Consecutive zones drawn by one call.
    struct DrawBatch
    {
        int32_t pass;
        int32_t zoneCount;
        bool needSwap;
    };

    CustomRenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~CustomRenderTexture() override;

    // Awake: joins the manager's textures (and its queues as its modes ask).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the manager and releases the second buffer.
    void CleanupBeforeDestroy() override;

    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    Material* GetInitializationMaterial() const;
    void SetInitializationMaterial(Material* material);
    Texture* GetInitializationTexture() const;
    void SetInitializationTexture(Texture* texture);
    int GetShaderPass() const { return m_ShaderPass; }
    void SetShaderPass(int pass);
    int GetInitializationSource() const { return m_InitializationSource; }
    void SetInitializationSource(int source) { m_InitializationSource = source; }
    const ColorRGBAf& GetInitializationColor() const { return m_InitializationColor; }
    void SetInitializationColor(const ColorRGBAf& color) { m_InitializationColor = color; }
    int GetInitializationMode() const { return m_InitializationMode; }
    void SetInitializationMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float seconds) { m_UpdatePeriod = seconds; }
    float GetElapsedTime() const { return m_ElapsedTime; }
    int GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    void SetUpdateZoneSpace(int space);
    bool GetWrapUpdateZones() const { return m_WrapUpdateZones; }
    void SetWrapUpdateZones(bool wrap);
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    bool GetDoubleBuffered() const { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool doubleBuffered) { m_DoubleBuffered = doubleBuffered; }
    void SetUpdateZones(const CustomRenderTextureUpdateZone* zones, int count);
    const dynamic_array<CustomRenderTextureUpdateZone>& GetUpdateZones() const { return m_UpdateZones; }
    int GetUpdateCount() const { return m_UpdateCount; }

    // Requests: initialise once more, update count more times (on the manager's next pass).
    void Initialize();
    void Update(int count = 1);

    // Null also once something else destroyed it (it is made again on the next pass).
    RenderTexture* GetSecondBuffer() const { return m_SecondBuffer; }
    // What the manager drew from (rebuilt when the zones change).
    const dynamic_array<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const dynamic_array<float>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    const dynamic_array<DrawBatch>& GetDrawBatches() const { return m_DrawBatches; }
    const dynamic_array<int32_t>& GetDependencies() const { return m_Dependencies; }
    const dynamic_array<int32_t>& GetDependents() const { return m_Dependents; }

private:
    friend class CustomRenderTextureManager;

    PPtr<Material> m_Material;
    int32_t m_ShaderPass = 0;
    int32_t m_MaterialHash = 0;
    int32_t m_InitializationSource = kCustomRenderTextureInitFromTextureAndColor;
    PPtr<Material> m_InitializationMaterial;
    int32_t m_InitializationMaterialHash = 0;
    int32_t m_InitializationMode = kCustomRenderTextureOnLoad;
    ColorRGBAf m_InitializationColor{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Texture> m_InitializationTexture;
    int32_t m_UpdateMode = kCustomRenderTextureOnLoad;
    float m_UpdatePeriod = 0.0f;
    float m_ElapsedTime = 0.0f;
    int32_t m_UpdateZoneSpace = kCustomRenderTextureZonesNormalized;
    dynamic_array<CustomRenderTextureUpdateZone> m_UpdateZones;
    bool m_WrapUpdateZones = false;
    uint32_t m_CubemapFaceMask = 0x3F;
    bool m_DoubleBuffered = false;
    PPtr<RenderTexture> m_SecondBuffer;
    bool m_ZonesDirty = true;
    dynamic_array<Vector4f> m_ZoneCenters;
    dynamic_array<Vector4f> m_ZoneSizesAndRotations;
    dynamic_array<float> m_ZonePrimitiveIDs;
    dynamic_array<DrawBatch> m_DrawBatches;
    // Instance IDs of the custom render textures this one reads, and of those reading it.
    dynamic_array<int32_t> m_Dependencies;
    dynamic_array<int32_t> m_Dependents;
    int32_t m_UpdateCount = 0;
    bool m_Registered = false;
};
