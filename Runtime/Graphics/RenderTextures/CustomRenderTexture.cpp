/*
 * Holds the settings of a texture drawn by materials and tells the manager when a change affects
 * its queues or its read graph. Setters that alter the zone layout only raise a dirty flag, which
 * the manager's next pass turns into new arrays. Changes of material, initialisation texture or
 * mode reach the manager at once, but only while the texture is registered.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"

CustomRenderTexture::CustomRenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_UpdateZones(kMemRenderTexture),
      m_ZoneCenters(kMemRenderTexture),
      m_ZoneSizesAndRotations(kMemRenderTexture),
      m_ZonePrimitiveIDs(kMemRenderTexture),
      m_DrawBatches(kMemRenderTexture),
      m_Dependencies(kMemRenderTexture),
      m_Dependents(kMemRenderTexture)
{
}

CustomRenderTexture::~CustomRenderTexture() = default;

void CustomRenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_Registered)
    {
        m_Registered = true;
        // Applies the modes the texture has at this moment; with the default on-load modes this
        // queues one initialisation and one update.
        GetCustomRenderTextureManager().AddTexture(*this);
    }
}

void CustomRenderTexture::CleanupBeforeDestroy()
{
    if (m_Registered)
    {
        m_Registered = false;
        // Must run while the instance ID and dependency lists are intact: the manager uses both to
        // remove this texture from its own lists and from those of its neighbours.
        GetCustomRenderTextureManager().RemoveTexture(*this);
    }
    if (RenderTexture* second = m_SecondBuffer)
        DestroySingleObject(second);
    m_SecondBuffer = PPtr<RenderTexture>();
    Super::CleanupBeforeDestroy();
}

Material* CustomRenderTexture::GetMaterial() const
{
    return m_Material;
}

void CustomRenderTexture::SetMaterial(Material* material)
{
    m_Material = material;
    if (m_Registered)
        GetCustomRenderTextureManager().OnReadsChanged(*this);
}

Material* CustomRenderTexture::GetInitializationMaterial() const
{
    return m_InitializationMaterial;
}

void CustomRenderTexture::SetInitializationMaterial(Material* material)
{
    m_InitializationMaterial = material;
    if (m_Registered)
        GetCustomRenderTextureManager().OnReadsChanged(*this);
}

Texture* CustomRenderTexture::GetInitializationTexture() const
{
    return m_InitializationTexture;
}

void CustomRenderTexture::SetInitializationTexture(Texture* texture)
{
    m_InitializationTexture = texture;
    if (m_Registered)
        GetCustomRenderTextureManager().OnReadsChanged(*this);
}

void CustomRenderTexture::SetShaderPass(int pass)
{
    m_ShaderPass = pass;
    // The pass is part of the batch layout: zones with pass -1 take this one, which decides
    // whether they merge with their neighbours.
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetInitializationMode(int mode)
{
    m_InitializationMode = mode;
    // Requeues by both modes, so pending updates are dropped here too, and an on-load update mode
    // queues its one update again.
    if (m_Registered)
        GetCustomRenderTextureManager().OnModesChanged(*this);
}

void CustomRenderTexture::SetUpdateMode(int mode)
{
    m_UpdateMode = mode;
    if (m_Registered)
        GetCustomRenderTextureManager().OnModesChanged(*this);
}

void CustomRenderTexture::SetUpdateZoneSpace(int space)
{
    m_UpdateZoneSpace = space;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetWrapUpdateZones(bool wrap)
{
    m_WrapUpdateZones = wrap;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetUpdateZones(const CustomRenderTextureUpdateZone* zones, int count)
{
    m_UpdateZones.clear();
    // A null array gives an empty list whatever the count, and the manager draws an empty list as
    // one zone covering the whole texture.
    for (int i = 0; zones != nullptr && i < count; ++i)
        m_UpdateZones.push_back(zones[i]);
    m_ZonesDirty = true;
}

void CustomRenderTexture::Initialize()
{
    GetCustomRenderTextureManager().QueueInitialize(*this);
}

void CustomRenderTexture::Update(int count)
{
    GetCustomRenderTextureManager().QueueUpdate(*this, count);
}

// The settings of a custom render texture are not stored: custom render textures are made from code.
template <class TransferFunction>
void CustomRenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(CustomRenderTexture, 86, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(CustomRenderTexture)
