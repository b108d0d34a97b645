#pragma once
// The asset that pairs a shader with the values its properties take. A material keeps the values
// it was authored with (the saved sheet, stored with it) and a runtime view built lazily from the
// shader's defaults and the saved values, held in shared data that render code can keep while the
// main thread goes on editing the material (every write first copies data that others hold).
//
//   Material* material = Material::CreateMaterial(shader, 61);
//   material->SetTexture(FastPropertyName::FromName("_MainTex"), texture);
//   material->SetPass(0, *GetGlobalShaderPassContextPtr());   // then draw
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TevraPropertySheet.h"

class Matrix4x4f;
class Shader;
class ShaderPass;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;

class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)

public:
    static constexpr int kVersion = 6;
    // The hide flags the engine gives the materials it makes for itself.
    static constexpr uint32_t kEngineMaterialHideFlags = 61;

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    size_t GetAllocatedByteCount() const override;

    // A new material of the shader (null: the error shader draws it), named after the shader.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A new material with the source's name and shader, its saved values and its settings.
    static Material* CreateMaterialFromMaterial(const Material& source, uint32_t hideFlags);
    // The renderer's own material: the one given back when it is already the renderer's, else a
    // private copy named "<name> (Instance)" (of the default material for null).
    static Material* GetInstanceForRenderer(Material* material, int32_t rendererID, bool quiet);
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }
    // Keywords, settings, tag overrides, disabled passes and the instancing flag of the source.
    void CopySettingsFrom(const Material& source);

    // The shader, or the error shader when there is none.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    // Back to the shader's queue and "RenderType", keywords and runtime view rebuilt.
    void ApplyShader();
    int GetPassCount() const;
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable);
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    void SetDoubleSidedGI(bool doubleSided) { m_DoubleSidedGI = doubleSided; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    // An empty value removes the tag's override.
    void SetTag(const char* tag, const char* value);
    // The override's value name, empty for none.
    core::string GetTag(const char* tag) const;
    // Passes whose light mode is disabled are skipped by render loops.
    void SetShaderPassEnabled(const char* lightMode, bool enabled);
    bool GetShaderPassEnabled(const char* lightMode) const;

    const core::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const char* keywords);
    void EnableKeyword(const char* keyword);
    void DisableKeyword(const char* keyword);
    bool IsKeywordEnabled(const char* keyword) const;
    // Parses the keyword string into the runtime view's keyword set.
    void UpdateKeywords();

    void SetFloat(FastPropertyName name, float value);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorComponent(FastPropertyName name, int component, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& value);
    void SetFloatArray(FastPropertyName name, const float* values, int count);
    void SetVectorArray(FastPropertyName name, const Vector4f* values, int count);
    void SetMatrixArray(FastPropertyName name, const Matrix4x4f* values, int count);
    void SetTexture(FastPropertyName name, Texture* texture);
    void SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value);
    // Replaces the offset, keeping the scale.
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);

    // The neutral value after an error naming the property when the material lacks it (silent
    // for a material without a usable shader).
    float GetFloat(FastPropertyName name) const;
    ColorRGBAf GetColor(FastPropertyName name) const;
    Texture* GetTexture(FastPropertyName name) const;
    // Scale (x, y) and offset (z, w); (1, 1, 0, 0) for a texture without its "_ST" values.
    Vector4f GetTextureScaleAndOffset(FastPropertyName name) const;
    bool HasProperty(FastPropertyName name) const;

    // Applies the pass of the shader's sub-shader (-1: the active one) with the material's values
    // and the context's. The pass application's result: the vertex channel mask, or -1.
    int32_t SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex = -1);
    // Applies the pass with the runtime view's keywords added to the context's for the call.
    int32_t ApplyPass(ShaderPass& pass, ShaderPassContext& context, Shader* shader, int passIndex);

    // The runtime view with one more reference (built, keys current); the caller releases it.
    SharedMaterialData* AcquireSharedMaterialData();
    // The same without building: null unless the view is built and its keys are current.
    SharedMaterialData* TryAcquireSharedMaterialData() const;
    bool IsSharedMaterialDataReady() const;
    // The view as it is, null before first use; tests and the memory report read it.
    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedData; }

    const TevraPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    TevraPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // CRC-32 of the reference, settings, keywords, tags and saved values: texture streaming
    // notices changed materials by it.
    uint32_t ComputeContentHash();

    // The material for empty renderer slots (no shader: drawn with the error shader), made when
    // graphics start-up completes; null before.
    static Material* GetDefaultMaterialForEmptySlots();
    // The material of the "Standard" shader (the error shader without one).
    static Material* GetDefaultMaterial();
    // The engine's material of the "Standard" shader, whatever the render pipeline supplies.
    static Material* GetBuiltinStandardMaterial();
    static Material* GetStencilWriteMaterial();
    // Graphics initialisation makes the default material; the class clean-up forgets them all.
    static void InitializeClass();
    static void CleanupClass();
    // The graphics start-up callback that makes the material for empty renderer slots.
    static void MakeDefaultMaterialForEmptySlots();
    // A shader is going away (null: shaders without one): every material drawing with it draws
    // with the error shader until rebuilt.
    static void OnShaderUnloaded(const Shader* shader);
    // Engine shutdown before the device goes: every runtime view is emptied.
    static void ClearAllSharedDataForShutdown();

private:
    void CreateSharedDataIfNeeded();
    void UnshareSharedData();
    void BuildSharedData();
    void BuildIfNeeded();
    void UpdateSharedDataKeys();
    void MarkHashesIfUsed(FastPropertyName name);
    // The runtime view, built and made private, for a write.
    SharedMaterialData& PrepareWrite();
    // True when property errors are reported: the material has a supported shader.
    bool ReportsPropertyErrors() const;
    void ReportMissing(const char* message, FastPropertyName name) const;
    int FindRuntimeTexture(FastPropertyName name) const;

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    TevraPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords{kMemString};
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedData = nullptr;
};
