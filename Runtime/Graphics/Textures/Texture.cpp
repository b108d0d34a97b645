/*
 * Implements what all texture kinds share: the device texture ID, sampler state, registry entry,
 * streamed upload and reload. The ID is taken at construction, keys the process-wide registry and
 * is given back by the clean-up, by the destructor or by a deletion queued behind a pending
 * upload. Sampler setters store a changed value and then send the whole state to the device. A
 * streamed upload is described in a request, and the end of its read raises a per-texture flag and
 * signals a shared semaphore for FinishAsyncUpload. Quality level changes walk the loaded textures
 * to reapply their settings or reload them.
 */
#include "Runtime/Graphics/Textures/Texture.h"
#include <cstring>
#include <map>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdAllocator.h"
#include "Runtime/Graphics/Textures/AsyncTextureUpload.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/CappedSemaphore.h"

namespace
{
// Holds plain pointers and owns no texture, so an entry has to be erased before its texture is
// destroyed; CleanupBeforeDestroy does this for the texture's own ID.
typedef std::map<TextureID, Texture*> TextureRegistry;
TextureRegistry* g_TextureRegistry = nullptr;

int g_MasterTextureLimit = 0;
// Signalled whenever the read of a texture's streamed pixels finishes; FinishAsyncUpload waits
// on it for its texture's flag.
CappedSemaphore* g_UploadSemaphore = nullptr;
// Selects a row of the table below; the starting value 1 is the per-texture row, with limits 1 to
// 16.
int g_AnisotropicMode = 1;

// The anisotropy limits of each anisotropic mode: none, per texture, forced.
constexpr AnisoLimits kAnisoLimitsByMode[3] = {{1, 1}, {1, 16}, {9, 16}};

bool IsPowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95 is
    // 64. Zero and negative values are ruled out first.
    return value > 0 && (value & (value - 1)) == 0;
}

void FindAllTextures(dynamic_array<Object*>& textures, bool sorted)
{
    Object::FindObjectsOfType(TypeOf<Texture>(), textures, sorted);
}

void OnQualityLevelApplied(const QualitySettings::QualitySetting& level)
{
    // Without force an unchanged mode costs nothing. The limit is then set with reload on, so
    // affected textures are remade only if it differs from the current one.
    Texture::SetAnisotropicMode(level.anisotropicTextures, false);
    Texture::SetMasterTextureLimit(level.textureQuality, true);
}

// The kinds that load through the upload manager answer with their pending upload: textures and
// meshes.
AsyncUploadHandle AsyncUploadHandleOfObject(Object* object)
{
    if (object->Is<Texture>())
        return static_cast<Texture*>(object)->GetAsyncUploadHandle();
    if (object->Is<Mesh>())
        return static_cast<Mesh*>(object)->GetAsyncUploadRequest();
    return AsyncUploadHandle();
}

void InitializeTextureClass()
{
    SetAsyncUploadHandleHook(&AsyncUploadHandleOfObject);
    // The null tests let a repeated initialization keep the existing registry and semaphore.
    if (g_TextureRegistry == nullptr)
        g_TextureRegistry = TEVRA_NEW(TextureRegistry, kMemTexture)();
    if (g_UploadSemaphore == nullptr)
        g_UploadSemaphore = TEVRA_NEW(CappedSemaphore, kMemTexture)(1);
    AddQualityLevelAppliedCallback(&OnQualityLevelApplied);
}

void CleanupTextureClass()
{
    RemoveQualityLevelAppliedCallback(&OnQualityLevelApplied);
    if (g_TextureRegistry != nullptr)
        TEVRA_DELETE(g_TextureRegistry, kMemTexture);
    // Lookups, registration and signals test these pointers for null, so textures outliving the
    // class clean-up skip them.
    g_TextureRegistry = nullptr;
    if (g_UploadSemaphore != nullptr)
        TEVRA_DELETE(g_UploadSemaphore, kMemTexture);
    g_UploadSemaphore = nullptr;
}
} // namespace

// IDs come from the device's pool; without a device (tools, tests) from the same process-wide
// allocator the devices use.
TextureID Texture::TakeTextureID()
{
    return IsRealGfxDevice() ? GetUncheckedRealGfxDevice().AllocTextureID() : TextureIdAllocator::Alloc();
}

void Texture::GiveBackTextureID(TextureID id)
{
    // An ID of 0 means there is nothing to give back, which makes the destructor harmless after
    // the clean-up has run.
    if (id == 0)
        return;
    if (IsRealGfxDevice())
        GetUncheckedRealGfxDevice().FreeTextureID(id);
    else
        TextureIdAllocator::Free(id);
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_TexID(TakeTextureID()) {}

Texture::~Texture()
{
    // A texture destroyed without its clean-up (never registered) still gives its ID back.
    GiveBackTextureID(m_TexID);
}

void Texture::CleanupBeforeDestroy()
{
    if (m_TexID != 0)
    {
        if (g_TextureRegistry != nullptr)
        {
            TextureRegistry::iterator entry = g_TextureRegistry->find(m_TexID);
            // The entry may belong to another texture registered first under the same ID, so it is
            // erased only when it points here.
            if (entry != g_TextureRegistry->end() && entry->second == this)
                g_TextureRegistry->erase(entry);
        }
        // The global shader properties must forget the ID before it returns to the pool, or they
        // could end up naming the next texture that receives it.
        if (ShaderPassContext* context = GetGlobalShaderPassContextPtr())
            context->properties.ClearTextureID(m_TexID);
        // Handed to a pending upload, the ID is given back by the deletion that follows it.
        if (!m_DeviceTexturesHandedOver)
            GiveBackTextureID(m_TexID);
        // Keeps the destructor from freeing the ID a second time, or from freeing one that a
        // queued deletion now owns.
        m_TexID = 0;
    }
    Super::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name)
{
    const char* newName = name != nullptr ? name : "";
    // Compared before the base class stores the new name, while GetName still returns the old one;
    // an unchanged name sends nothing to the device.
    if (m_TexID != 0 && IsGfxDevice() && std::strcmp(newName, GetName()) != 0)
        GetGfxDevice().SetTextureName(m_TexID, newName);
    Super::SetName(newName);
}

template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the order of the serialized fields, and the alignment after the
    // flag keeps whatever a derived class transfers next on its boundary.
    transfer.Transfer(m_ForcedFallbackFormat, "m_ForcedFallbackFormat");
    transfer.Transfer(m_DownscaleFallback, "m_DownscaleFallback");
    transfer.Align();
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    if (!IsGfxDevice())
        return;
    // One side is enough: 256 x 100 counts as not a power of two. The GPU size is used, which can
    // differ from the size of the stored data.
    const bool nonPowerOfTwo = !IsPowerOfTwo(GetGPUWidth()) || !IsPowerOfTwo(GetGPUHeight());
    m_TextureSettings.Apply(GetGfxDevice(), GetTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace(),
                            GetShadowSamplingMode(), nonPowerOfTwo);
}

bool Texture::FinishAsyncUpload()
{
    if (m_StreamData.size == 0)
        return false;
    // Done before the wait, so the ID can be resolved to this texture whatever the outcome of the
    // upload.
    RegisterTextureID();
    if (m_AsyncUploadHandle.command != nullptr)
    {
        if (!AsyncUploadManager::IsDone(m_AsyncUploadHandle))
        {
            if (IsGfxDevice())
            {
                AsyncUploadSettings settings;
                GetAsyncUploadSettingsOfQualityLevel(settings);
                GetGfxDevice().WaitOnAsyncUpload(m_AsyncUploadHandle, settings);
            }
            // All textures share the semaphore, so a signal may stand for another texture's read.
            // The loop therefore tests this texture's own flag again after each wake-up.
            while (!IsAsyncUploadReadDone() && g_UploadSemaphore != nullptr)
                g_UploadSemaphore->WaitForSignal();
        }
        // The finished request is no longer this texture's to touch; the handle stays set, so a
        // later call takes this branch again and returns true.
        m_AsyncUploadRequest = nullptr;
        return true;
    }
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                           "No texture data available. Please mark the texture readable or don't instantiate it.");
    return false;
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    // Stored first, because ApplySettings sends the members as they stand; the other sampler
    // setters follow the same order.
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    TextureSettings& settings = m_TextureSettings;
    // All three axes must match already to skip the call; if just one differs, the three are set
    // and sent together.
    if (settings.m_WrapU == mode && settings.m_WrapV == mode && settings.m_WrapW == mode)
        return;
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetWrapModeU(int mode)
{
    if (m_TextureSettings.m_WrapU == mode)
        return;
    m_TextureSettings.m_WrapU = mode;
    ApplySettings();
}

void Texture::SetWrapModeV(int mode)
{
    if (m_TextureSettings.m_WrapV == mode)
        return;
    m_TextureSettings.m_WrapV = mode;
    ApplySettings();
}

void Texture::SetWrapModeW(int mode)
{
    if (m_TextureSettings.m_WrapW == mode)
        return;
    m_TextureSettings.m_WrapW = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    // An exact comparison, so any change of the bias is sent. A NaN never equals itself and would
    // be sent on every call.
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetLightmapFormat(int usageMode)
{
    if (m_LightmapFormat == usageMode)
        return;
    m_LightmapFormat = usageMode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    // Reaches the device through GetActiveTextureColorSpace, so unless the active color space is 1
    // the state sent still carries 0.
    m_ColorSpace = colorSpace;
    ApplySettings();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (g_TextureRegistry == nullptr)
        return nullptr;
    TextureRegistry::const_iterator entry = g_TextureRegistry->find(id);
    return entry != g_TextureRegistry->end() ? entry->second : nullptr;
}

void Texture::RegisterTextureID()
{
    RegisterTextureIDFor(m_TexID);
}

void Texture::RegisterTextureIDFor(TextureID id)
{
    if (g_TextureRegistry != nullptr && id != 0)
        g_TextureRegistry->insert(TextureRegistry::value_type(id, this));
}

void Texture::UnregisterTextureIDFor(TextureID id)
{
    if (g_TextureRegistry == nullptr || id == 0)
        return;
    TextureRegistry::iterator entry = g_TextureRegistry->find(id);
    if (entry != g_TextureRegistry->end() && entry->second == this)
        g_TextureRegistry->erase(entry);
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
    if (limit == g_MasterTextureLimit)
        return;
    // Stored ahead of the reload, so the uploads below already run under the new limit; without
    // reload it applies to later uploads only.
    g_MasterTextureLimit = limit;
    if (!reload)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindAllTextures(textures, false);
    dynamic_array<int32_t> affected(kMemTempAlloc);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // Only textures with mip levels that obey the limit and can be loaded again are collected;
        // unloading any other would gain nothing or lose its pixels.
        if (!texture->GetIgnoreMasterTextureLimit() && texture->HasMipMap() && texture->IsReloadable())
            affected.push_back(texture->GetInstanceID());
    }
    // Instance IDs are kept instead of pointers, and each is looked up again in both passes, so a
    // texture that is gone by then is skipped. Unloading everything before the fence lets a single
    // wait cover the whole set.
    for (int32_t id : affected)
        if (Texture* texture = DynamicObjectCast<Texture>(Object::IDToPointer(id)))
            texture->UnloadFromGfxDevice(false);
    // The render thread must have dropped the old textures before they are made again.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    for (int32_t id : affected)
        if (Texture* texture = DynamicObjectCast<Texture>(Object::IDToPointer(id)))
            texture->UploadToGfxDevice();
    InvalidateAllSprites();
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::SetAnisotropicMode(int mode, bool force)
{
    if (mode == g_AnisotropicMode && !force)
        return;
    g_AnisotropicMode = mode;
    // Only the table index is clamped: mode 5 uses row 2 with limits 9 to 16 and -1 uses row 0,
    // while GetAnisotropicMode still reports the value that was passed.
    const int index = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
    SetAnisoLimits(kAnisoLimitsByMode[index].minimum, kAnisoLimitsByMode[index].maximum);
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindAllTextures(textures, false);
    // The limits are set before this loop, because each texture's settings have to be sent again
    // for them to take effect.
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicMode()
{
    return g_AnisotropicMode;
}

void Texture::ReloadAllTextures(bool unload, bool unloadArgument, bool upload)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindAllTextures(textures, true);
    // Each texture is unloaded and uploaded before the next one is touched, with no fence between
    // the two steps. The flags also allow an unload or an upload alone.
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(unloadArgument);
        if (upload)
            texture->UploadToGfxDevice();
    }
    InvalidateAllSprites();
}

bool Texture::IsPersistentAndLoadable(const Texture& texture)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return texture.IsPersistent() && manager != nullptr && manager->IsObjectAvailable(texture.GetInstanceID());
}

bool Texture::ReloadFromDisk(Texture& texture)
{
    // Textures that still have their pixels, are readable or have no stored object are left alone,
    // so the reload cannot overwrite live pixel data.
    if (texture.HasTextureData() || texture.IsReadable() || !texture.IsPersistent())
        return false;
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return false;
    // The reload reads the stored sampler state and stream location; the live ones stay.
    const TextureSettings settings = texture.m_TextureSettings;
    const StreamingInfo streamData = texture.m_StreamData;
    const bool reloaded = manager->ReloadObjectFromDisk(texture);
    // Put back even when the reload failed, since it may have replaced some of the fields, and
    // then sent to the device again.
    texture.m_TextureSettings = settings;
    texture.m_StreamData = streamData;
    texture.ApplySettings();
    return reloaded;
}

bool Texture::BeginAsyncUpload(Texture& texture, int firstMip, bool keepTexture)
{
    if (texture.m_StreamData.size == 0)
        return false;
    texture.m_AsyncUploadHandle = QueueAsyncTextureUpload(texture, firstMip, keepTexture);
    // A null command means that nothing was queued, and the caller has to get the pixels another
    // way.
    return texture.m_AsyncUploadHandle.command != nullptr;
}

bool Texture::FillAsyncUploadRequest(Texture& texture, TextureUploadRequest& request, int firstMip, bool keepTexture)
{
    request.textureID = texture.m_TexID;
    request.secondTextureID = 0;
    request.name = texture.GetName();
    request.forcedFallbackFormat = static_cast<TextureFormat>(texture.m_ForcedFallbackFormat);
    // Assigned first, then extended with the color space bits and later the off-thread bit; the
    // mask keeps a stored color space from spilling into the other flags.
    request.flags = texture.m_DownscaleFallback ? kUploadRequestDownscaleFallback : 0;
    if (GetActiveColorSpace() == 1)
        request.flags |= uint8_t(texture.m_ColorSpace & kUploadRequestColorSpaceMask);
    // The sizes, depth and image count are defaults for a plain 2D texture, set before the derived
    // class's FillUploadRequest so that it can replace them.
    request.dataWidth = uint32_t(texture.GetDataWidth());
    request.dataHeight = uint32_t(texture.GetDataHeight());
    request.width = request.dataWidth;
    request.height = request.dataHeight;
    request.depth = 1;
    request.imageCount = 1;
    request.path = texture.m_StreamData.path;
    request.fileOffset = texture.m_StreamData.offset;
    request.mipsToStrip = firstMip > 0 ? uint32_t(firstMip) : 0;
    // Without an owner the upload does not refer back to the texture object.
    request.owner = keepTexture ? &texture : nullptr;
    const TextureSettings& settings = texture.m_TextureSettings;
    request.filterMode = settings.m_FilterMode;
    request.aniso = settings.m_Aniso;
    request.mipBias = settings.m_MipBias;
    request.wrapU = settings.m_WrapU;
    request.wrapV = settings.m_WrapV;
    request.wrapW = settings.m_WrapW;
    request.sampler = PackUploadSamplerWord(texture.GetMipmapCount(), settings.m_Aniso, texture.GetDimension(),
                                            texture.m_LightmapFormat, settings.m_FilterMode, settings.m_WrapU,
                                            settings.m_WrapV, settings.m_WrapW);
    // Cleared before the request goes out. Clearing it afterwards could wipe the completion of a
    // fast read, and FinishAsyncUpload would then wait for a signal that had already come.
    texture.m_AsyncUploadComplete.store(false, std::memory_order_release);
    if (!texture.FillUploadRequest(request, firstMip))
        return false;
    // Taken after FillUploadRequest, which may have set the second ID that starts at 0 above.
    request.ownTextureID = request.textureID;
    request.ownSecondTextureID = request.secondTextureID;
    // A device that can make this texture on any thread does so beside the preparation of its
    // pixels; the time slice then only hands the made texture over. Such a device answers on this
    // (the loading) thread itself: a threaded client would take the device over from the render
    // thread for the question.
    const bool offThread = UploadSamplerDimension(request.sampler) == kTexDim2D &&
                           GetGraphicsCaps().createsTexturesOffRenderThread && IsRealGfxDevice();
    if (offThread &&
        GetRealGfxDevice().AsyncUploadBegin(request.textureID, kTexDim2D, int(request.width), int(request.height),
                                            UploadSamplerMipCount(request.sampler), nullptr))
        request.flags |= kUploadRequestCreateOffThread;
    // Points at the caller's request, which must stay alive until FinishAsyncUpload or the
    // hand-over clears the pointer.
    if (keepTexture)
        texture.m_AsyncUploadRequest = &request;
    return true;
}

void Texture::OnAsyncUploadDone()
{
    // The flag is raised before the signal, so a waiter woken by it finds its texture done instead
    // of going back to sleep.
    m_AsyncUploadComplete.store(true, std::memory_order_release);
    if (g_UploadSemaphore != nullptr)
        g_UploadSemaphore->Signal(1);
}

bool Texture::HandOverDeviceTexturesToPendingUpload(TextureID second)
{
    if (AsyncUploadManager::IsDone(m_AsyncUploadHandle) || m_DeviceTexturesHandedOver)
        return false;
    // Detached first, so that the running upload does not reach back into a texture about to be
    // destroyed.
    DetachAsyncUploadOwner(*this);
    // The upload's handle is passed along so the deletion runs after it; freeing the IDs now would
    // let them be reused while the upload still writes to them.
    const AsyncUploadHandle deletion = QueueTextureDeletion(m_TexID, second, m_AsyncUploadHandle);
    if (deletion.command == nullptr)
        return false;
    m_AsyncUploadRequest = nullptr;
    // Tells CleanupBeforeDestroy not to free the ID, and makes a second hand-over return false.
    m_DeviceTexturesHandedOver = true;
    return true;
}

void Texture::RetainTextureRef(Texture& texture)
{
    ++texture.m_RefCount;
}

void Texture::ReleaseTextureRef(Texture& texture)
{
    // Checked before the decrement, so a surplus release neither lowers the count nor destroys the
    // texture.
    FAIL_IF(texture.m_RefCount <= 0, "Texture '%s' released more often than retained", texture.GetName());
    if (--texture.m_RefCount == 0)
        DestroySingleObject(&texture);
}

void ReportSetPixels32FormatError(GraphicsFormat format, const Texture& texture)
{
    TEVRA_LOG_ERROR_OBJECT(
        texture.GetInstanceID(),
        "SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on GraphicsFormat %s (%d)",
        GetFormatString(format).c_str(), static_cast<int>(format));
}

// The two callbacks create and destroy the registry and semaphore used above. The abstract flag
// marks a base type: only derived kinds are instantiated.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Texture, 27, kTypeIsAbstract, &InitializeTextureClass, nullptr,
                                      &CleanupTextureClass)
IMPLEMENT_OBJECT_SERIALIZE(Texture)
