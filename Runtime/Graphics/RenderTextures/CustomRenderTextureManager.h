#pragma once
// The custom render textures (render textures whose contents a material writes) and their
// per-frame work: queued and real-time initialisations, then queued and real-time updates, each
// texture after every custom render texture it reads; a second buffer for textures that read
// their own previous contents. One manager per process; the player loop runs it once per frame
// ("PostLateUpdate/UpdateCustomRenderTextures"). Main thread only.
//
//   GetCustomRenderTextureManager().Update(false);
//
// The materials are reached through CustomRenderTextureMaterialOps: the vector and array setters,
// the state hash, the texture properties and the full-target blit that the update needs.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

class CustomRenderTexture;
class Material;
class RenderTexture;
class Texture;
struct ColorRGBAf;
struct DeviceDepthState;
struct Vector4f;

// What the manager asks of a material. Entries left null do nothing (the hash is then 0 and no
// texture property is found); the defaults reach what Material offers today.
struct CustomRenderTextureMaterialOps
{
    void (*setVector)(Material& material, FastPropertyName name, const Vector4f& value) = nullptr;
    // Array sizes are fixed by their first assignment.
    void (*setVectorArray)(Material& material, FastPropertyName name, const Vector4f* values, int count) = nullptr;
    void (*setFloatArray)(Material& material, FastPropertyName name, const float* values, int count) = nullptr;
    void (*setTexture)(Material& material, FastPropertyName name, Texture* texture) = nullptr;
    void (*setColor)(Material& material, FastPropertyName name, const ColorRGBAf& color) = nullptr;
    // Changes whenever a property or the shader changes.
    int32_t (*stateHash)(Material& material) = nullptr;
    // The texture IDs of the material's texture properties.
    void (*collectTextureIDs)(const Material& material, dynamic_array<uint32_t>& out) = nullptr;
    bool (*setPass)(Material& material, int pass) = nullptr;
    // Draws a quad over the whole bound target with the material's pass (no source texture).
    void (*blit)(Material& material, int pass, RenderTexture& destination) = nullptr;
    // The plain copy material ("Hidden/BlitCopy", hide flags 61); null when its shader is missing.
    Material* (*createCopyMaterial)() = nullptr;
};
CustomRenderTextureMaterialOps GetDefaultCustomRenderTextureMaterialOps();

// The full-target blit of the default operations: the image filters install theirs at start-up
// (null: a default blit draws nothing).
typedef void (*CustomRenderTextureBlitFunction)(Material& material, int pass, RenderTexture& destination);
void SetCustomRenderTextureBlit(CustomRenderTextureBlitFunction blit);

class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // The per-frame pass; without force at most once per frame number.
    void Update(bool force);
    // The device re-created its resources: the copy material and depth state again, every
    // texture's zone arrays fixed at 16 entries, every texture initialised and updated once.
    void Reinitialize();
    // Queues an initialisation unless the texture initialises in real time or is queued.
    void QueueInitialize(CustomRenderTexture& texture);
    // Queues count updates unless the texture updates in real time.
    void QueueUpdate(CustomRenderTexture& texture, int count);

    // The texture's lifetime and mode changes (called by the texture).
    void AddTexture(CustomRenderTexture& texture);
    void RemoveTexture(CustomRenderTexture& texture);
    void OnModesChanged(CustomRenderTexture& texture);
    // Its materials or initialisation texture changed: its dependencies are recomputed.
    void OnReadsChanged(CustomRenderTexture& texture);

    void SetMaterialOps(const CustomRenderTextureMaterialOps& ops) { m_Ops = ops; }
    // The frame number and the frame's delta time in seconds; by default the time manager's
    // (without one every pass is a frame of its own, lasting 0 s).
    struct FrameClock
    {
        bool (*now)(int& frame, float& deltaTime) = nullptr;
    };
    void SetFrameClock(const FrameClock& clock) { m_Clock = clock; }
    const CustomRenderTextureMaterialOps& GetMaterialOps() const { return m_Ops; }
    // Frees the lists and drops the copy material (the rendering module's clean-up).
    void Cleanup();

    int GetTextureCount() const { return static_cast<int>(m_Textures.size()); }
    int GetQueuedUpdateCount() const { return static_cast<int>(m_QueuedUpdates.size()); }
    int GetQueuedInitializationCount() const { return static_cast<int>(m_QueuedInitializations.size()); }

    // The update zone slices of a volume texture with zones: [begin, end), within 0 .. depth - 1.
    static void GetVolumeSliceRange(const CustomRenderTexture& texture, int& begin, int& end);
    // Rebuilds the zone arrays and draw batches from the zones.
    static void BuildZoneArrays(CustomRenderTexture& texture);

private:
    void EnsureCopyMaterial();
    void RecomputeDependencies(CustomRenderTexture& texture);
    void ManageSecondBuffer(CustomRenderTexture& texture);
    void InitializeList(const dynamic_array<int32_t>& list);
    void InitializeFace(CustomRenderTexture& texture, int face);
    void UpdateList(const dynamic_array<int32_t>& list, bool sort);
    bool UpdateTexture(CustomRenderTexture& texture);
    void UpdateSlice(CustomRenderTexture& texture, int slice);
    void SortByDependencies(dynamic_array<int32_t>& list) const;
    void SetZoneArrays(Material& material, const CustomRenderTexture& texture, int first, int count);
    int32_t HashOf(Material* material) const;

    CustomRenderTextureMaterialOps m_Ops;
    FrameClock m_Clock;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_QueuedInitializations;
    dynamic_array<int32_t> m_PersistentInitializations;
    dynamic_array<int32_t> m_PersistentUpdates;
    dynamic_array<int32_t> m_QueuedUpdates;
    bool m_SortPersistentUpdates = false;
    dynamic_array<int32_t> m_Recompute[2];
    int m_RecomputeIndex = 0;
    int32_t m_CopyMaterial = 0;
    const DeviceDepthState* m_DepthState = nullptr;
    int m_LastFrame = -1;
};

CustomRenderTextureManager& GetCustomRenderTextureManager();
