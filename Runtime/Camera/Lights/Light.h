#pragma once
// The scene component that lights a game object. The component is thin: the settings live in a
// reference-counted SharedLightData that render jobs may hold while the main thread edits the
// light; every write first makes the record private (copy-on-write), then recomputes the derived
// values. Enabled lights sit in the LightManager's list; a light can show a halo.
//
//   Light* light = AddComponent<Light>(gameObject);
//   light->SetIntensity(2.0f);             // private record, listeners notified, colour rebuilt
//
// Main thread only; jobs read only a SharedLightData they took a reference on.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GameCode/Behaviour.h"

class Flare;
class LightManager;
class RenderingCommandBuffer;

class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)

    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Swaps a record another holder can see for a private copy.
    void UnshareLightData();
    void UpdateDerivedData();
    SharedLightData* GetSharedLightData() const { return m_SharedData; }

    // Command buffers the light's shadow rendering runs at a light event; shadowPassMask names
    // the shadow passes (cascades, cube faces, the spot pass) the buffer runs for. Each list holds
    // a reference on its buffers; a render job's record keeps the buffers it was given.
    bool AddCommandBuffer(int lightEvent, RenderingCommandBuffer* buffer, uint32_t shadowPassMask);
    void RemoveCommandBuffer(int lightEvent, RenderingCommandBuffer* buffer);
    void RemoveAllCommandBuffers();
    const SharedLightData& GetLightData() const { return *m_SharedData; }

    void SetColor(const ColorRGBAf& color);
    void SetIntensity(float intensity);
    void SetRange(float range);
    void SetSpotAngle(float angle);
    void SetCookieSize(float size);
    void SetDrawHalo(bool drawHalo);
    // The lens-flare asset drawn for this light (null for none) and its slot in the flare manager.
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    int32_t GetFlareSlot() const { return m_FlareSlot; }
    // Hands the flare manager the light's flare again (the render settings' strengths changed).
    void RefreshFlare() { UpdateFlare(); }
    void SetShadowStrength(float strength);
    void SetShadowBias(float bias);
    void SetShadowNormalBias(float bias);
    void SetShadowNearPlane(float nearPlane);
    void SetColorTemperature(float kelvin);
    void RecomputeFinalColor(bool linearIntensity);
    // Settings for code that builds lights (the scene writer, tests); each validates and
    // refreshes like the setters above.
    void SetType(int32_t type);
    void SetCookie(PPtr<Texture> cookie);
    void SetAreaSize(const Vector2f& size);
    void SetRenderMode(int32_t mode);
    // 0 none, 1 hard, 2 soft.
    void SetShadowType(int32_t type);

    int32_t GetLightType() const { return m_SharedData->m_Type; }
    const ColorRGBAf& GetColor() const { return m_SharedData->m_Color; }
    float GetIntensity() const { return m_SharedData->m_Intensity; }
    float GetBounceIntensity() const { return m_SharedData->m_BounceIntensity; }
    float GetRange() const { return m_SharedData->m_Range; }
    float GetSpotAngle() const { return m_SharedData->m_SpotAngle; }
    int32_t GetShadowType() const { return m_SharedData->m_Shadows.m_Type; }
    int32_t GetHaloHandle() const { return m_HaloHandle; }

    // The transform moved: matrices and render record from it.
    void OnTransformChanged();
    bool IsInLightList() const { return m_InList; }
    Light* GetNextLight() const { return m_ListNext; }

private:
    friend class LightManager;
    void UpdateHalo();
    // Holds a flare slot while the flare asset resolves and the light is active and enabled.
    void UpdateFlare();
    // Frees the held flare slot, if any (its transform is no longer tracked).
    void ReleaseFlareSlot();
    void Notify();
    void ValidateSettings();

    Light* m_ListPrev = nullptr;
    Light* m_ListNext = nullptr;
    bool m_InList = false;
    SharedLightData* m_SharedData = nullptr;
    PPtr<Flare> m_Flare;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareSlot = -1;
};

// The baking output that a mask of bake bits of old stored lights stands for.
LightBakingOutput LightBakingOutputFromOldMask(int32_t mask);
// The range of an old rectangle light from its intensity and area; 0 when the intensity is too
// low to reach anything.
float OldRectangleLightRange(float intensity, const Vector2f& areaSize);

// Has every light recompute its final colour.
void RefreshLightColors(bool linearIntensity);
