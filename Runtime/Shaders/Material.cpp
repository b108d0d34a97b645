#include "Runtime/Shaders/Material.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureBindingInfo.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
Material* s_EmptySlotMaterial = nullptr;
Material* s_StandardMaterial = nullptr;
Material* s_StencilWriteMaterial = nullptr;

constexpr int kInstancingKeyword = 25;
constexpr int kProceduralInstancingKeyword = 26;

ShaderPropertySheet* GlobalSheet()
{
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    return context != nullptr ? &context->properties : nullptr;
}

Material* MakeEngineMaterial(const char* shaderName)
{
    Shader* shader = FindShaderByName(shaderName);
    if (shader == nullptr)
        shader = Shader::GetDefault();
    return Material::CreateMaterial(shader, Material::kEngineMaterialHideFlags);
}

// A remembered engine material that was destroyed, or whose shader went, is made again.
Material* Remembered(Material*& cached, const char* shaderName)
{
    if (cached != nullptr && Object::IDToPointer(cached->GetInstanceID()) == cached)
    {
        const PPtr<Shader> shader = cached->GetShaderPPtr();
        if (shader.GetInstanceID() == 0 || static_cast<Shader*>(shader) != nullptr)
            return cached;
        DestroySingleObject(cached);
    }
    cached = MakeEngineMaterial(shaderName);
    return cached;
}
} // namespace

Material::Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    // Holders of the runtime view keep it; the last release frees it with its own label. The
    // keyword string and the saved maps go after it, in reverse order of declaration.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
}

void Material::CleanupBeforeDestroy()
{
    if (m_SharedData != nullptr)
    {
        // Holders keep their snapshot; it is simply no longer this material's view.
        m_SharedData->SetFlag(SharedMaterialData::kBuilt, false);
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    if (s_EmptySlotMaterial == this)
        s_EmptySlotMaterial = nullptr;
    if (s_StandardMaterial == this)
        s_StandardMaterial = nullptr;
    if (s_StencilWriteMaterial == this)
        s_StencilWriteMaterial = nullptr;
    Super::CleanupBeforeDestroy();
}

size_t Material::GetAllocatedByteCount() const
{
    size_t size = Super::GetAllocatedByteCount();
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        size += sheet.GetValueByteCount() + 8 * size_t(sheet.GetPropertyCount()) + sizeof(SharedMaterialData);
    }
    return size;
}

// Creation -------------------------------------------------------------------------------------

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = NewObjectUnregistered<Material>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(material);
    material->Reset();
    material->AwakeFromLoad(kAwakeFromLoadFromCode);
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetShaderName());
    material->m_Shader = shader;
    material->CreateSharedDataIfNeeded();
    material->UnshareSharedData();
    material->m_SharedData->shader = shader;
    material->UpdateKeywords();
    material->BuildSharedData();
    return material;
}

Material* Material::CreateMaterialFromMaterial(const Material& source, uint32_t hideFlags)
{
    Material* material = CreateMaterial(source.m_Shader, hideFlags);
    material->SetName(source.GetName());
    // The source's values go into an empty saved sheet: the defaults the first build took from
    // the shader would otherwise win over them.
    material->m_SavedProperties.Clear();
    material->m_SavedProperties.MergeMissingFrom(source.m_SavedProperties);
    material->UpdateKeywords();
    material->BuildSharedData();
    material->CopySettingsFrom(source);
    return material;
}

Material* Material::GetInstanceForRenderer(Material* material, int32_t rendererID, bool /*quiet*/)
{
    // The player always plays, so the edit-mode warning about leaked instances never applies.
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerRenderer == rendererID && rendererID != 0)
        return material;
    material->BuildIfNeeded();

    Material* instance = NewObjectUnregistered<Material>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(instance);
    instance->Reset();
    instance->AwakeFromLoad(kAwakeFromLoadFromCode);
    const core::string name = core::string(material->GetName(), kMemString) + " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRenderer = rendererID;
    if (instance->m_SharedData != nullptr)
        instance->m_SharedData->Release();
    instance->m_SharedData = material->m_SharedData != nullptr
                                 ? TEVRA_NEW(SharedMaterialData, kMemMaterial)(*material->m_SharedData)
                                 : TEVRA_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
    instance->m_SharedData->materialID = instance->GetInstanceID();
    instance->CopySettingsFrom(*material);
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}

void Material::CopySettingsFrom(const Material& source)
{
    BuildIfNeeded();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    if (source.m_SharedData != nullptr && source.m_SharedData != m_SharedData)
    {
        m_SharedData->tagOverrides = source.m_SharedData->tagOverrides;
        m_SharedData->disabledPasses = source.m_SharedData->disabledPasses;
        m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, source.m_SharedData->IsInstancingEnabled());
    }
    UpdateKeywords();
}

// Shared data ----------------------------------------------------------------------------------

void Material::CreateSharedDataIfNeeded()
{
    if (m_SharedData == nullptr)
        m_SharedData = TEVRA_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
}

void Material::UnshareSharedData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = TEVRA_NEW(SharedMaterialData, kMemMaterial)(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

void Material::BuildSharedData()
{
    Shader* shader = m_Shader;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    SharedMaterialData& data = *m_SharedData;
    if (const ShaderPropertySheet* defaults = runtime->GetDefaultProperties())
        data.properties.CopyFrom(*defaults);
    else
        data.properties.Clear();
    m_SavedProperties.AddDefaultsFromSheet(data.properties);
    m_SavedProperties.ApplyToSheet(data.properties);
    data.shader = shader;
    data.SetFlag(SharedMaterialData::kBuilt, true);
    data.materialID = GetInstanceID();
    UpdateSharedDataKeys();
    // Textures the shader fixes for every material of it.
    for (const auto& [name, texture] : shader->GetNonModifiableTextures())
        SetTexture(FastPropertyName::FromName(name.c_str()), texture);
}

void Material::BuildIfNeeded()
{
    if (m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->shader == nullptr)
        BuildSharedData();
}

void Material::UpdateSharedDataKeys()
{
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    SharedMaterialData& data = *m_SharedData;
    data.SetFlag(SharedMaterialData::kKeysStale, false);
    data.shadowCasterHash = 0;
    data.stateKey = 0;
    Shader* shader = m_Shader;
    if (shader == nullptr || !data.IsBuilt())
        return;
    ShaderImpl* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return;
    uint32_t passIndex = 0;
    if (ShaderPass* caster = shader->GetShadowCasterPassToUse(shader->GetActiveSubShaderIndex(), passIndex))
    {
        ShaderKeywordSet keywords = data.keywords;
        if (IsInstancingSupported())
        {
            if (data.IsInstancingEnabled() && caster->m_HasInstancingVariant)
                keywords.Enable(kInstancingKeyword);
            else if (caster->m_HasProceduralInstancingVariant)
                keywords.Enable(kProceduralInstancingKeyword);
        }
        data.shadowCasterHash = caster->ComputeParameterHash(keywords, &data.properties);
    }
    const ShaderPropertySheet* global = GlobalSheet();
    data.stateKey = ComputeStateKey(runtime->GetStatePropertyNames(), &data.properties, global);
    runtime->PrepareDeviceStates(data.stateKey, &data.properties, global);
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildIfNeeded();
    CreateSharedDataIfNeeded();
    if (m_SharedData->AreKeysStale())
        UpdateSharedDataKeys();
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMaterialData* Material::TryAcquireSharedMaterialData() const
{
    if (!IsSharedMaterialDataReady())
        return nullptr;
    m_SharedData->AddRef();
    return m_SharedData;
}

bool Material::IsSharedMaterialDataReady() const
{
    return m_SharedData != nullptr && m_SharedData->IsBuilt() && !m_SharedData->AreKeysStale();
}

SharedMaterialData& Material::PrepareWrite()
{
    BuildIfNeeded();
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    return *m_SharedData;
}

void Material::MarkHashesIfUsed(FastPropertyName name)
{
    if (m_SharedData == nullptr || !m_SharedData->IsBuilt())
        return;
    Shader* shader = m_Shader;
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    m_SharedData->shader = shader;
    uint32_t passIndex = 0;
    const ShaderPropertyNameSet* names = nullptr;
    if (ShaderPass* caster = shader->GetShadowCasterPassToUse(shader->GetActiveSubShaderIndex(), passIndex))
        names = &caster->m_UsedProperties;
    const ShaderPropertyNameSet& state = shader->GetRuntimeShader()->GetStatePropertyNames();
    const bool used = (names != nullptr && std::binary_search(names->begin(), names->end(), name.index)) ||
                      std::find(state.begin(), state.end(), name.index) != state.end();
    if (used)
        m_SharedData->SetFlag(SharedMaterialData::kKeysStale, true);
}

// Shader, settings, tags, keywords -------------------------------------------------------------

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    ApplyShader();
}

void Material::ApplyShader()
{
    m_CustomRenderQueue = -1;
    SetTag("RenderType", "");
    UpdateKeywords();
    BuildSharedData();
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    return runtime->GetSubShader(std::max(0, runtime->GetActiveSubShaderIndex())).GetPassCount();
}

void Material::SetEnableInstancingVariants(bool enable)
{
    m_EnableInstancingVariants = enable;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, enable);
    m_SharedData->SetFlag(SharedMaterialData::kKeysStale, true);
}

void Material::SetTag(const char* tag, const char* value)
{
    const int32_t tagID = ShaderTags::GetTagID(tag != nullptr ? tag : "");
    const int32_t valueID = ShaderTags::GetTagID(value != nullptr ? value : "");
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    auto& tags = m_SharedData->tagOverrides;
    auto at = std::lower_bound(tags.begin(), tags.end(), tagID,
                               [](const SharedMaterialData::TagOverride& entry, int32_t id) { return entry.tag < id; });
    const bool present = at != tags.end() && at->tag == tagID;
    if (valueID > 0)
    {
        if (present)
            at->value = valueID;
        else
            tags.insert(at, 1, SharedMaterialData::TagOverride{tagID, valueID});
    }
    else if (present)
        tags.erase(at);
}

core::string Material::GetTag(const char* tag) const
{
    if (m_SharedData == nullptr || tag == nullptr)
        return core::string(kMemString);
    const int32_t value = m_SharedData->GetTagOverride(ShaderTags::GetTagID(tag));
    return value > 0 ? ShaderTags::GetTagName(value) : core::string(kMemString);
}

void Material::SetShaderPassEnabled(const char* lightMode, bool enabled)
{
    const int32_t id = ShaderTags::GetTagID(lightMode != nullptr ? lightMode : "");
    if (id == 0)
        return;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    auto& passes = m_SharedData->disabledPasses;
    auto at = std::find(passes.begin(), passes.end(), id);
    if (enabled && at != passes.end())
        passes.erase(at);
    else if (!enabled && at == passes.end())
        passes.push_back(id);
}

bool Material::GetShaderPassEnabled(const char* lightMode) const
{
    if (m_SharedData == nullptr || lightMode == nullptr)
        return true;
    const int32_t id = ShaderTags::GetTagID(lightMode);
    const auto& passes = m_SharedData->disabledPasses;
    return std::find(passes.begin(), passes.end(), id) == passes.end();
}

void Material::SetShaderKeywords(const char* keywords)
{
    m_ShaderKeywords = keywords != nullptr ? keywords : "";
    UpdateKeywords();
}

namespace
{
std::vector<core::string> SplitKeywords(const core::string& text)
{
    std::vector<core::string> pieces;
    size_t begin = 0;
    while (begin <= text.size())
    {
        size_t end = text.find(' ', begin);
        if (end == core::string::npos)
            end = text.size();
        if (end > begin)
            pieces.emplace_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

core::string JoinKeywords(const std::vector<core::string>& pieces)
{
    core::string text(kMemString);
    for (const core::string& piece : pieces)
    {
        if (!text.empty())
            text += ' ';
        text += piece;
    }
    return text;
}
} // namespace

void Material::EnableKeyword(const char* keyword)
{
    if (keyword == nullptr || *keyword == '\0' || IsKeywordEnabled(keyword))
        return;
    std::vector<core::string> pieces = SplitKeywords(m_ShaderKeywords);
    pieces.emplace_back(keyword);
    m_ShaderKeywords = JoinKeywords(pieces);
    UpdateKeywords();
}

void Material::DisableKeyword(const char* keyword)
{
    if (keyword == nullptr)
        return;
    std::vector<core::string> pieces = SplitKeywords(m_ShaderKeywords);
    const size_t before = pieces.size();
    pieces.erase(std::remove(pieces.begin(), pieces.end(), core::string(keyword)), pieces.end());
    if (pieces.size() == before)
        return;
    m_ShaderKeywords = JoinKeywords(pieces);
    UpdateKeywords();
}

bool Material::IsKeywordEnabled(const char* keyword) const
{
    if (keyword == nullptr)
        return false;
    for (const core::string& piece : SplitKeywords(m_ShaderKeywords))
    {
        if (piece == keyword)
            return true;
    }
    return false;
}

void Material::UpdateKeywords()
{
    Shader* shader = m_Shader;
    if (shader == nullptr)
        return;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    ShaderKeywordSet& set = m_SharedData->keywords;
    set.Reset();
    ShaderLocalKeywordSpace& space = shader->GetKeywordSpace();
    for (const core::string& piece : SplitKeywords(m_ShaderKeywords))
    {
        int32_t index = space.localMap.Find(piece.c_str());
        if (index == -1 && space.globalMap != nullptr)
            index = space.globalMap->Create(piece.c_str());
        if (index != -1)
            set.Enable(index);
    }
    m_SharedData->SetFlag(SharedMaterialData::kKeysStale, true);
}

// Properties -----------------------------------------------------------------------------------

void Material::SetFloat(FastPropertyName name, float value)
{
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_Floats.find(name.index);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    data.properties.SetFloat(name.index, 0, value);
    MarkHashesIfUsed(name);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_Colors.find(name.index);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    const float value[4] = {color.r, color.g, color.b, color.a};
    data.properties.SetVector(name.index, value, 0);
    MarkHashesIfUsed(name);
}

void Material::SetColorComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_Colors.find(name.index);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    const float zero[4] = {0, 0, 0, 0};
    data.properties.SetVectorComponent(name.index, component, zero, 0, value);
    MarkHashesIfUsed(name);
}

void Material::SetVector(FastPropertyName name, const Vector4f& vector)
{
    SharedMaterialData& data = PrepareWrite();
    const float value[4] = {vector.x, vector.y, vector.z, vector.w};
    data.properties.SetVector(name.index, value, 0);
    MarkHashesIfUsed(name);
}

void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    SharedMaterialData& data = PrepareWrite();
    data.properties.SetMatrix(name.index, matrix, 0);
    MarkHashesIfUsed(name);
}

void Material::SetFloatArray(FastPropertyName name, const float* values, int count)
{
    SharedMaterialData& data = PrepareWrite();
    data.properties.SetArrayProperty(name.index, kShaderPropFloat, values, count);
    MarkHashesIfUsed(name);
}

void Material::SetVectorArray(FastPropertyName name, const Vector4f* values, int count)
{
    SharedMaterialData& data = PrepareWrite();
    data.properties.SetArrayProperty(name.index, kShaderPropVector, values, count);
    MarkHashesIfUsed(name);
}

void Material::SetMatrixArray(FastPropertyName name, const Matrix4x4f* values, int count)
{
    SharedMaterialData& data = PrepareWrite();
    data.properties.SetArrayProperty(name.index, kShaderPropMatrix, values, count);
    MarkHashesIfUsed(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    Shader* shader = m_Shader;
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        ShaderTextureBindingSnapshot binding;
        FillTextureBindingInfo(binding, texture, false);
        data.properties.SetTextureFromBinding(TexturePropertyKey(name.index), &binding);
    }
    MarkHashesIfUsed(name);
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->OnMaterialTextureChanged(*this);
}

void Material::SetTextureScaleAndOffset(FastPropertyName name, const Vector2f& scale, const Vector2f& offset)
{
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    const float scaleValue[2] = {scale.x, scale.y};
    const float offsetValue[2] = {offset.x, offset.y};
    data.properties.SetTextureScaleOffset(TexturePropertyKey(name.index), scaleValue, offsetValue);
    MarkHashesIfUsed(name);
}

void Material::SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    SharedMaterialData& data = PrepareWrite();
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    data.properties.SetTextureScaleOffsetComponent(TexturePropertyKey(name.index), component, value);
    MarkHashesIfUsed(name);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    const Vector4f current = GetTextureScaleAndOffset(name);
    SetTextureScaleAndOffset(name, Vector2f(current.x, current.y), offset);
}

bool Material::ReportsPropertyErrors() const
{
    const Shader* shader = m_Shader;
    return shader != nullptr && shader->IsSupported();
}

void Material::ReportMissing(const char* message, FastPropertyName name) const
{
    if (ReportsPropertyErrors())
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), message, name.GetName());
}

float Material::GetFloat(FastPropertyName name) const
{
    const_cast<Material*>(this)->BuildIfNeeded();
    if (m_SharedData != nullptr)
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        const int index = sheet.FindPropertyIndex(name.index, kShaderPropFloat);
        if (index >= 0)
            return sheet.GetFloatAt(index);
    }
    ReportMissing("Material doesn't have a float or range property '%s'", name);
    return 0.0f;
}

ColorRGBAf Material::GetColor(FastPropertyName name) const
{
    const_cast<Material*>(this)->BuildIfNeeded();
    if (m_SharedData != nullptr)
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        const int index = sheet.FindPropertyIndex(name.index, kShaderPropVector);
        if (index >= 0)
        {
            float value[4];
            sheet.GetVectorAt(index, value);
            return ColorRGBAf(value[0], value[1], value[2], value[3]);
        }
    }
    ReportMissing("Material doesn't have a color property '%s'", name);
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

Texture* Material::GetTexture(FastPropertyName name) const
{
    const_cast<Material*>(this)->BuildIfNeeded();
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return saved->second.m_Texture;
    ReportMissing("Material doesn't have a texture property '%s'", name);
    return nullptr;
}

Vector4f Material::GetTextureScaleAndOffset(FastPropertyName name) const
{
    const_cast<Material*>(this)->BuildIfNeeded();
    if (m_SharedData != nullptr)
    {
        const ShaderPropertySheet& sheet = m_SharedData->properties;
        const int index = sheet.FindPropertyIndex(name.index, kShaderPropTexture);
        if (index >= 0)
        {
            float value[4] = {1.0f, 1.0f, 0.0f, 0.0f};
            const int companion = sheet.GetTextureAt(index)->scaleOffsetIndex;
            if (companion >= 0)
                sheet.GetScaleOffsetByIndex(companion, value);
            return Vector4f(value[0], value[1], value[2], value[3]);
        }
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name.index);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        const TevraTexEnv& entry = saved->second;
        return Vector4f(entry.m_Scale.x, entry.m_Scale.y, entry.m_Offset.x, entry.m_Offset.y);
    }
    ReportMissing("Material doesn't have a texture property '%s'", name);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

bool Material::HasProperty(FastPropertyName name) const
{
    const_cast<Material*>(this)->BuildIfNeeded();
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(name.index);
}

// Drawing --------------------------------------------------------------------------------------

int32_t Material::SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    Shader* shader = GetShader();
    ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    if (subShaderIndex < 0)
        subShaderIndex = std::max(0, runtime->GetActiveSubShaderIndex());
    FAIL_IF_V(subShaderIndex >= runtime->GetSubShaderCount(), -1, "Material '%s': sub-shader %d does not exist",
              GetName(), subShaderIndex);
    const SubShader& sub = runtime->GetSubShader(subShaderIndex);
    FAIL_IF_V(passIndex < 0 || passIndex >= sub.GetPassCount(), -1,
              "Material '%s': pass %d does not exist in its shader", GetName(), passIndex);
    return ApplyPass(*sub.GetPass(passIndex), context, shader, passIndex);
}

int32_t Material::ApplyPass(ShaderPass& pass, ShaderPassContext& context, Shader* shader, int passIndex)
{
    BuildIfNeeded();
    CreateSharedDataIfNeeded();
    if (m_SharedData->AreKeysStale())
        UpdateSharedDataKeys();
    // Held for the call: a write during the application would copy rather than change it.
    SharedMaterialData* data = m_SharedData;
    data->AddRef();
    const int32_t result =
        ApplyPassWithSharedDataKeywords(*data, context, shader, pass, passIndex, nullptr, nullptr, nullptr);
    data->Release();
    return result;
}

// Life cycle -----------------------------------------------------------------------------------

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CreateSharedDataIfNeeded();
    UpdateKeywords();
    UnshareSharedData();
    m_SharedData->properties.Clear();
    m_SharedData->SetFlag(SharedMaterialData::kBuilt, false);
    m_SharedData->SetFlag(SharedMaterialData::kInstancingEnabled, m_EnableInstancingVariants);
    BuildSharedData();
}

void Material::Reset()
{
    Super::Reset();
    Shader* shader = m_Shader;
    CreateSharedDataIfNeeded();
    UnshareSharedData();
    m_SharedData->properties.Clear();
    m_SharedData->SetFlag(SharedMaterialData::kBuilt, false);
    m_SavedProperties.Clear();
    m_SharedData->shader = shader;
    m_Shader = shader;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    if (shader != nullptr || Shader::GetDefault() != nullptr)
        ApplyShader();
}

uint32_t Material::ComputeContentHash()
{
    // The hash reads the keyword set and tags of the runtime view: make it first.
    BuildIfNeeded();
    CreateSharedDataIfNeeded();
    uint32_t crc = Crc32::Init();
    auto add = [&crc](const void* bytes, size_t size) { crc = Crc32::Update(crc, bytes, size); };
    const int32_t shaderID = m_Shader.GetInstanceID();
    add(&shaderID, 4);
    add(&m_CustomRenderQueue, 4);
    add(&m_EnableInstancingVariants, 1);
    add(&m_DoubleSidedGI, 1);
    add(&m_LightmapFlags, 4);
    add(m_SharedData->keywords.words, sizeof(m_SharedData->keywords.words));
    for (int32_t id : m_SharedData->disabledPasses)
        add(&id, 4);
    for (const SharedMaterialData::TagOverride& entry : m_SharedData->tagOverrides)
        add(&entry, 8);
    for (const auto& [key, entry] : m_SavedProperties.m_TexEnvs)
    {
        const int32_t textureID = entry.m_Texture.GetInstanceID();
        add(&key, 4);
        add(&entry.m_Scale, 8);
        add(&entry.m_Offset, 8);
        add(&textureID, 4);
    }
    for (const auto& [key, value] : m_SavedProperties.m_Floats)
    {
        add(&key, 4);
        add(&value, 4);
    }
    for (const auto& [key, color] : m_SavedProperties.m_Colors)
    {
        add(&key, 4);
        add(&color, 16);
    }
    return Crc32::Finalize(crc);
}

// Engine materials -----------------------------------------------------------------------------

Material* Material::GetDefaultMaterialForEmptySlots()
{
    return s_EmptySlotMaterial;
}

Material* Material::GetDefaultMaterial()
{
    // A script render pipeline's asset supplies its own first.
    if (Material* pipelineMaterial = GetPipelineDefaultMaterial(0))
        return pipelineMaterial;
    return GetBuiltinStandardMaterial();
}

Material* Material::GetBuiltinStandardMaterial()
{
    return Remembered(s_StandardMaterial, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return Remembered(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

void Material::MakeDefaultMaterialForEmptySlots()
{
    // A second start-up of graphics keeps the one it made.
    if (s_EmptySlotMaterial != nullptr && Object::IDToPointer(s_EmptySlotMaterial->GetInstanceID()) == s_EmptySlotMaterial)
        return;
    s_EmptySlotMaterial = CreateMaterial(nullptr, kEngineMaterialHideFlags);
}

void Material::InitializeClass()
{
    CallbackArray& callbacks = GlobalCallbacks::Get().afterEngineGraphicsInit;
    if (!callbacks.Contains(&Material::MakeDefaultMaterialForEmptySlots))
        callbacks.Register(&Material::MakeDefaultMaterialForEmptySlots);
}

void Material::CleanupClass()
{
    GlobalCallbacks::Get().afterEngineGraphicsInit.Unregister(&Material::MakeDefaultMaterialForEmptySlots);
    s_EmptySlotMaterial = nullptr;
    s_StandardMaterial = nullptr;
    s_StencilWriteMaterial = nullptr;
}

void Material::OnShaderUnloaded(const Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Material>(), materials, false);
    Shader* error = Shader::GetDefaultCached();
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_SharedData == nullptr || material.m_SharedData->shader != shader)
            continue;
        material.UnshareSharedData();
        material.m_SharedData->shader = error != shader ? error : nullptr;
        material.m_SharedData->SetFlag(SharedMaterialData::kBuilt, false);
    }
}

void Material::ClearAllSharedDataForShutdown()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Material>(), materials, false);
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_SharedData == nullptr)
            continue;
        material.UnshareSharedData();
        material.m_SharedData->properties.Clear();
        material.m_SharedData->SetFlag(SharedMaterialData::kBuilt, false);
    }
}

// Stored form ----------------------------------------------------------------------------------

namespace
{
typedef std::vector<std::pair<core::string, core::string>> StoredTagMap;
typedef std::vector<core::string> StoredPassNames;

template <class TransferFunction>
void TransferStoredTagMap(TransferFunction& transfer, StoredTagMap& pairs)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginTransfer("stringTagMap", "map", kMetaNone);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, kMetaNone);
        StoredTagMap::value_type element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        transfer.TransferIgnoringStoredType(pairs, "stringTagMap");
    else
        transfer.Transfer(pairs, "stringTagMap");
}
} // namespace

template <class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
    {
        // A material written before it was ever drawn stores its shader's defaults too.
        if (m_SharedData == nullptr || !m_SharedData->IsBuilt())
        {
            Shader* shader = GetShader();
            ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime != nullptr && runtime->GetDefaultProperties() != nullptr)
                m_SavedProperties.AddDefaultsFromSheet(*runtime->GetDefaultProperties());
        }
    }
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{kVersion}); })
        transfer.SetVersion(kVersion);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (TransferFunction::IsRemapping())
    {
        m_SavedProperties.Transfer(transfer);
        return;
    }
    else
    {
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (!transfer.IsVersionSmallerOrEqual(3))
                transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        }
        else
            transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

        StoredTagMap tags;
        StoredPassNames disabled;
        if constexpr (TransferFunction::IsWriting())
        {
            if (m_SharedData != nullptr)
            {
                for (const SharedMaterialData::TagOverride& entry : m_SharedData->tagOverrides)
                    tags.emplace_back(ShaderTags::GetTagName(entry.tag), ShaderTags::GetTagName(entry.value));
                std::sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) {
                    return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
                });
                for (int32_t id : m_SharedData->disabledPasses)
                    disabled.push_back(ShaderTags::GetTagName(id));
            }
        }
        TransferStoredTagMap(transfer, tags);
        transfer.Transfer(disabled, "disabledShaderPasses");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            CreateSharedDataIfNeeded();
            UnshareSharedData();
            auto& overrides = m_SharedData->tagOverrides;
            overrides.clear();
            for (const auto& [tag, value] : tags)
            {
                const int32_t tagID = ShaderTags::GetTagID(tag);
                const int32_t valueID = ShaderTags::GetTagID(value);
                if (tagID == 0 || valueID == 0)
                    continue;
                auto at = std::lower_bound(overrides.begin(), overrides.end(), tagID,
                                           [](const SharedMaterialData::TagOverride& e, int32_t id) { return e.tag < id; });
                if (at != overrides.end() && at->tag == tagID)
                    at->value = valueID;
                else
                    overrides.insert(at, 1, SharedMaterialData::TagOverride{tagID, valueID});
            }
            m_SharedData->disabledPasses.clear();
            for (const core::string& name : disabled)
            {
                const int32_t id = ShaderTags::GetTagID(name);
                if (id != 0)
                    m_SharedData->disabledPasses.push_back(id);
            }
        }
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Material, 21, kTypeNoFlags, &Material::InitializeClass, nullptr,
                                      &Material::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Material)
