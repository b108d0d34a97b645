/*
 * Brings the registered custom render textures up to date once per frame. A pass first refreshes
 * the read graph, surfaces, zone arrays and second buffers, then runs the initialisations, and
 * last draws the updates, with a texture placed after those it reads within its list. Textures are
 * kept as instance IDs and resolved again at each use, so a destroyed one is skipped. The passes
 * walk copies of the ID lists, because the calls they make may change the originals. Material work
 * goes through a table of function pointers, each tested for null before it is called.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/ReloadGraphicsResources.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "CustomRenderTextures.Update");

constexpr uint32_t kHideAndDontSave = 61;

struct PropertyNames
{
    FastPropertyName centers = FastPropertyName::FromName("CustomRenderTextureCenters");
    FastPropertyName sizesAndRotations = FastPropertyName::FromName("CustomRenderTextureSizesAndRotations");
    FastPropertyName primitiveIDs = FastPropertyName::FromName("CustomRenderTexturePrimitiveIDs");
    FastPropertyName parameters = FastPropertyName::FromName("CustomRenderTextureParameters");
    FastPropertyName info = FastPropertyName::FromName("_CustomRenderTextureInfo");
    FastPropertyName self2D = FastPropertyName::FromName("_SelfTexture2D");
    FastPropertyName self3D = FastPropertyName::FromName("_SelfTexture3D");
    FastPropertyName selfCube = FastPropertyName::FromName("_SelfTextureCube");
    FastPropertyName color = FastPropertyName::FromName("_Color");
    FastPropertyName mainTex = FastPropertyName::FromName("_MainTex");
};

const PropertyNames& Names()
{
    // Built on the first call, so the names are looked up by string once and not during static
    // initialisation.
    static const PropertyNames names;
    return names;
}

// Goes through a persistent pointer, so the ID of a destroyed object gives null and not a stale
// address. Callers therefore store IDs and test each result.
template <class T>
T* Resolve(int32_t instanceID)
{
    PPtr<T> pointer;
    pointer.SetInstanceID(instanceID);
    return pointer;
}

bool Contains(const dynamic_array<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

void AddUnique(dynamic_array<int32_t>& list, int32_t value)
{
    if (!Contains(list, value))
        list.push_back(value);
}

// Takes out every copy of the value, which matters for the update queue, where an ID stands once
// for each requested update.
void RemoveAll(dynamic_array<int32_t>& list, int32_t value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

CustomRenderTextureBlitFunction s_CustomRenderTextureBlit = nullptr;

void DefaultSetVector(Material& material, FastPropertyName name, const Vector4f& value)
{
    material.SetVector(name, value);
}

void DefaultSetVectorArray(Material& material, FastPropertyName name, const Vector4f* values, int count)
{
    material.SetVectorArray(name, values, count);
}

void DefaultSetFloatArray(Material& material, FastPropertyName name, const float* values, int count)
{
    material.SetFloatArray(name, values, count);
}

// The saved values, keywords and shader: what the manager itself writes each frame (the zone
// arrays and the info vectors) is not among them, so only the user's changes move it.
int32_t DefaultStateHash(Material& material)
{
    return static_cast<int32_t>(material.ComputeContentHash());
}

// Empty texture slots add nothing. The same ID may come out more than once; the dependency lists
// it ends up in drop duplicates.
void DefaultCollectTextureIDs(const Material& material, dynamic_array<uint32_t>& out)
{
    for (const auto& property : material.GetSavedProperties().m_TexEnvs)
        if (const Texture* texture = static_cast<Texture*>(property.second.m_Texture))
            out.push_back(uint32_t(texture->GetTextureID()));
}

// Draws nothing until a blit function is installed. Initialising from a material or a texture then
// leaves the target as it was, while the plain colour clear still works because it goes to the
// device directly.
void DefaultBlit(Material& material, int pass, RenderTexture& destination)
{
    if (s_CustomRenderTextureBlit != nullptr)
        s_CustomRenderTextureBlit(material, pass, destination);
}

void DefaultSetTexture(Material& material, FastPropertyName name, Texture* texture)
{
    material.SetTexture(name, texture);
}

void DefaultSetColor(Material& material, FastPropertyName name, const ColorRGBAf& color)
{
    material.SetColor(name, color);
}

// False when there is no shader pass context or the material's own call returns -1. The caller
// then skips that batch's draw.
bool DefaultSetPass(Material& material, int pass)
{
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    return context != nullptr && material.SetPass(pass, *context) != -1;
}

Material* DefaultCreateCopyMaterial()
{
    Shader* shader = FindShaderByName("Hidden/BlitCopy");
    return shader != nullptr ? Material::CreateMaterial(shader, kHideAndDontSave) : nullptr;
}

// Without a time manager every call is a frame of its own.
bool TimeManagerClock(int& frame, float& deltaTime)
{
    const TimeManager* time = GetTimeManagerPtr();
    // The outputs stay untouched, so the pass runs with its own initial delta of zero and the
    // elapsed times do not advance.
    if (time == nullptr)
        return false;
    frame = time->GetFrameCount();
    deltaTime = time->GetDeltaTime();
    return true;
}

void ReinitializeCustomRenderTextures()
{
    GetCustomRenderTextureManager().Reinitialize();
}

// Compares the same properties that ManageSecondBuffer copies. The two have to be kept in step:
// one compared here but not copied there could differ on every pass and have the buffer remade
// each time, and one copied but not compared would keep an outdated buffer. The mask leaves the
// other flags out for that reason.
bool SameSecondBuffer(const RenderTexture& second, const CustomRenderTexture& texture)
{
    const RenderTextureDesc& a = second.GetRenderTextureDesc();
    const RenderTextureDesc& b = texture.GetRenderTextureDesc();
    constexpr uint32_t kCompared = kRTFlagSRGB | kRTFlagMipMap | kRTFlagAutoGenerateMips;
    return a.width == b.width && a.height == b.height && a.volumeDepth == b.volumeDepth &&
           second.GetActualColorFormat() == texture.GetActualColorFormat() && a.dimension == b.dimension &&
           (a.flags & kCompared) == (b.flags & kCompared) && a.depthFormat == b.depthFormat;
}
} // namespace

CustomRenderTextureMaterialOps GetDefaultCustomRenderTextureMaterialOps()
{
    CustomRenderTextureMaterialOps ops;
    ops.setVector = &DefaultSetVector;
    ops.setVectorArray = &DefaultSetVectorArray;
    ops.setFloatArray = &DefaultSetFloatArray;
    ops.setTexture = &DefaultSetTexture;
    ops.setColor = &DefaultSetColor;
    ops.stateHash = &DefaultStateHash;
    ops.collectTextureIDs = &DefaultCollectTextureIDs;
    ops.setPass = &DefaultSetPass;
    ops.blit = &DefaultBlit;
    ops.createCopyMaterial = &DefaultCreateCopyMaterial;
    return ops;
}

void SetCustomRenderTextureBlit(CustomRenderTextureBlitFunction blit)
{
    s_CustomRenderTextureBlit = blit;
}

CustomRenderTextureManager::CustomRenderTextureManager()
    : m_Ops(GetDefaultCustomRenderTextureMaterialOps()),
      m_Textures(kMemRenderTexture),
      m_QueuedInitializations(kMemRenderTexture),
      m_PersistentInitializations(kMemRenderTexture),
      m_PersistentUpdates(kMemRenderTexture),
      m_QueuedUpdates(kMemRenderTexture),
      m_Recompute{dynamic_array<int32_t>(kMemRenderTexture), dynamic_array<int32_t>(kMemRenderTexture)}
{
    // The callback carries no object and reaches the manager through its accessor, so it is
    // registered once here and taken back in the destructor.
    RegisterGraphicsResourcesRecreatedCallback(&ReinitializeCustomRenderTextures);
}

CustomRenderTextureManager::~CustomRenderTextureManager()
{
    UnregisterGraphicsResourcesRecreatedCallback(&ReinitializeCustomRenderTextures);
}

// Forgets the IDs and cached state without destroying an object or touching the textures'
// registered flags. Both recompute slots are emptied, so the slot index may stay as it is. With
// the last frame back at -1, a pass can run again in a frame that already had one.
void CustomRenderTextureManager::Cleanup()
{
    m_Textures.clear();
    m_QueuedInitializations.clear();
    m_PersistentInitializations.clear();
    m_PersistentUpdates.clear();
    m_QueuedUpdates.clear();
    m_Recompute[0].clear();
    m_Recompute[1].clear();
    m_CopyMaterial = 0;
    m_DepthState = nullptr;
    m_LastFrame = -1;
}

// 0 stands for no material or no hash function. It is also the initial value of the stored hashes,
// so a texture without a material does not look changed.
int32_t CustomRenderTextureManager::HashOf(Material* material) const
{
    return material != nullptr && m_Ops.stateHash != nullptr ? m_Ops.stateHash(*material) : 0;
}

void CustomRenderTextureManager::AddTexture(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    AddUnique(m_Textures, id);
    AddUnique(m_Recompute[m_RecomputeIndex], id);
    OnModesChanged(texture);
}

void CustomRenderTextureManager::RemoveTexture(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    // Covers all the ID lists of the manager; a list added to the class has to be added here as
    // well, or it would keep IDs of removed textures.
    for (dynamic_array<int32_t>* list : {&m_Textures, &m_QueuedInitializations, &m_PersistentInitializations,
                                         &m_PersistentUpdates, &m_QueuedUpdates, &m_Recompute[0], &m_Recompute[1]})
        RemoveAll(*list, id);
    // The textures it read and those reading it forget it.
    for (int32_t other : texture.m_Dependencies)
        if (CustomRenderTexture* dependency = Resolve<CustomRenderTexture>(other))
            RemoveAll(dependency->m_Dependents, id);
    // An edge is stored at both of its ends, as a dependency of the reader and a dependent of the
    // texture read, so both directions need cleaning. This texture's own lists are cleared only
    // after the loops have walked them.
    for (int32_t other : texture.m_Dependents)
        if (CustomRenderTexture* dependent = Resolve<CustomRenderTexture>(other))
            RemoveAll(dependent->m_Dependencies, id);
    texture.m_Dependencies.clear();
    texture.m_Dependents.clear();
}

void CustomRenderTextureManager::OnModesChanged(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    // A texture made from code is registered before its settings are given: what its previous
    // modes queued goes, and an on-load mode queues its one initialisation or update again.
    RemoveAll(m_PersistentInitializations, id);
    RemoveAll(m_PersistentUpdates, id);
    RemoveAll(m_QueuedInitializations, id);
    RemoveAll(m_QueuedUpdates, id);
    // These calls come after the removals, as they add to the lists just cleaned. An on-demand
    // mode matches none of the tests below, so such a texture stays out of the corresponding
    // queues until it is asked for.
    if (texture.m_InitializationMode == kCustomRenderTextureOnLoad)
        QueueInitialize(texture);
    if (texture.m_UpdateMode == kCustomRenderTextureOnLoad)
        QueueUpdate(texture, 1);
    if (texture.m_InitializationMode == kCustomRenderTextureRealtime)
        m_PersistentInitializations.push_back(id);
    if (texture.m_UpdateMode == kCustomRenderTextureRealtime)
    {
        m_PersistentUpdates.push_back(id);
        // The ID was appended, which may place it after textures that read it; the next pass sorts
        // the list once and keeps that order.
        m_SortPersistentUpdates = true;
    }
    AddUnique(m_Recompute[m_RecomputeIndex], id);
}

// Only notes the ID. The graph is rebuilt at the start of the next pass, so several setter calls
// in one frame cost one recomputation.
void CustomRenderTextureManager::OnReadsChanged(CustomRenderTexture& texture)
{
    AddUnique(m_Recompute[m_RecomputeIndex], texture.GetInstanceID());
}

// Repeated requests before the next pass merge into one initialisation. In real-time mode the
// request is dropped, because the persistent list initialises the texture on each pass anyway.
void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    if (texture.m_InitializationMode == kCustomRenderTextureRealtime)
        return;
    AddUnique(m_QueuedInitializations, texture.GetInstanceID());
}

// Unlike initialisations, updates are not merged: a count of 3 adds the ID three times and leads
// to three draws, and a count of 0 or less adds nothing. Real-time textures are left to their own
// list and period.
void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture, int count)
{
    if (texture.m_UpdateMode == kCustomRenderTextureRealtime)
        return;
    for (int i = 0; i < count; ++i)
        m_QueuedUpdates.push_back(texture.GetInstanceID());
}

void CustomRenderTextureManager::EnsureCopyMaterial()
{
    // Resolved again on each pass, so a copy material that was destroyed, or could not be made
    // earlier, leads to a new attempt.
    if (m_CopyMaterial == 0 || Resolve<Material>(m_CopyMaterial) == nullptr)
    {
        Material* copy = m_Ops.createCopyMaterial != nullptr ? m_Ops.createCopyMaterial() : nullptr;
        m_CopyMaterial = copy != nullptr ? copy->GetInstanceID() : 0;
    }
    // Waits for a device and is then kept. Zones are painted over each other in list order, so
    // depth must neither reject nor record them.
    if (m_DepthState == nullptr && IsGfxDevice())
    {
        GfxDepthState state;
        state.depthWrite = 0;
        state.depthFunc = 8; // always
        m_DepthState = GetGfxDevice().CreateDepthState(state);
    }
}

void CustomRenderTextureManager::Reinitialize()
{
    // Both are dropped without being destroyed. EnsureCopyMaterial only makes what is missing, so
    // without this it would keep the old ones.
    m_CopyMaterial = 0;
    m_DepthState = nullptr;
    EnsureCopyMaterial();
    // Property arrays keep the size of their first assignment: 16 zones, whatever a batch draws.
    const Vector4f zeros[CustomRenderTexture::kMaxZonesPerBatch] = {};
    const float zeroIDs[CustomRenderTexture::kMaxZonesPerBatch] = {};
    const dynamic_array<int32_t> textures(m_Textures, kMemTempAlloc);
    for (int32_t id : textures)
    {
        CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id);
        if (texture == nullptr)
            continue;
        if (Material* material = texture->GetMaterial())
        {
            if (m_Ops.setVectorArray != nullptr)
            {
                m_Ops.setVectorArray(*material, Names().centers, zeros, CustomRenderTexture::kMaxZonesPerBatch);
                m_Ops.setVectorArray(*material, Names().sizesAndRotations, zeros,
                                     CustomRenderTexture::kMaxZonesPerBatch);
            }
            if (m_Ops.setFloatArray != nullptr)
                m_Ops.setFloatArray(*material, Names().primitiveIDs, zeroIDs, CustomRenderTexture::kMaxZonesPerBatch);
        }
        // On-demand textures are redrawn here too, without being asked. Both calls pass over
        // real-time modes, whose lists redraw them on each pass.
        QueueInitialize(*texture);
        QueueUpdate(*texture, 1);
    }
}

void CustomRenderTextureManager::Update(bool force)
{
    int frame = 0;
    float deltaTime = 0.0f;
    // An installed clock takes the place of the time manager. When the clock has no frame to
    // report, the once-per-frame test is skipped and the call goes on.
    if ((m_Clock.now != nullptr ? m_Clock.now : &TimeManagerClock)(frame, deltaTime))
    {
        // Several callers may ask for a pass in one frame and only the first gets it. A forced
        // call runs regardless but still records the frame, so an ordinary call after it in the
        // same frame returns here.
        if (!force && frame == m_LastFrame)
            return;
        m_LastFrame = frame;
    }
    // Nothing to do, and no copy material to look up every frame, before a texture exists.
    if (!IsGfxDevice() || m_Textures.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope scope(s_UpdateMarker);
    device.BeginProfileEvent(&s_UpdateMarker);

    EnsureCopyMaterial();
    // Two slots take turns. The current one is copied and emptied and the index flips, so IDs
    // noted during the recomputation land in the other slot and are handled by the next round.
    // With IDs only in slot 0, one round runs, the index ends at 1, and later changes collect
    // there.
    while (!m_Recompute[m_RecomputeIndex].empty())
    {
        dynamic_array<int32_t> list(m_Recompute[m_RecomputeIndex], kMemTempAlloc);
        m_Recompute[m_RecomputeIndex].clear();
        m_RecomputeIndex ^= 1;
        for (int32_t id : list)
            if (CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id))
                RecomputeDependencies(*texture);
    }

    const dynamic_array<int32_t> textures(m_Textures, kMemTempAlloc);
    for (int32_t id : textures)
    {
        CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id);
        if (texture == nullptr)
            continue;
        // Time accumulates in all modes, but only the real-time mode compares it with the period.
        texture->m_ElapsedTime += deltaTime;
        RenderTexture::EnsureCreated(texture);
        if (texture->m_ZonesDirty)
            BuildZoneArrays(*texture);
        // Checked on each pass, so a texture whose size, format or buffering changed has its
        // second buffer settled before anything is drawn.
        ManageSecondBuffer(*texture);
        const bool fromMaterial = texture->m_InitializationSource == kCustomRenderTextureInitFromMaterial;
        // A changed hash means the material was edited, so the graph may be out of date and the
        // picture is. RecomputeDependencies stores the new hashes, so the same edit is not seen
        // again. Textures already handled by the loop above have current hashes and get no update
        // from here. The initialisation material counts only while it is the chosen source.
        if (HashOf(texture->GetMaterial()) != texture->m_MaterialHash ||
            (fromMaterial && HashOf(texture->GetInitializationMaterial()) != texture->m_InitializationMaterialHash))
        {
            RecomputeDependencies(*texture);
            QueueUpdate(*texture, 1);
        }
    }

    // Initialisations run before updates, since an update draws its zones over the initial
    // contents.
    InitializeList(m_QueuedInitializations);
    InitializeList(m_PersistentInitializations);
    // The queued and the real-time updates are sorted separately, so dependency order holds within
    // each list; a queued texture is drawn before the real-time ones even if it reads one of them.
    dynamic_array<int32_t> queued(m_QueuedUpdates, kMemTempAlloc);
    SortByDependencies(queued);
    // No sorting is asked for, because the copy was sorted just above.
    UpdateList(queued, false);
    UpdateList(m_PersistentUpdates, m_SortPersistentUpdates);
    m_QueuedUpdates.clear();
    m_QueuedInitializations.clear();
    m_SortPersistentUpdates = false;
    device.EndProfileEvent(&s_UpdateMarker);
}

// Rebuilds only what this texture reads. The edges towards it belong to its readers and change
// when those are recomputed.
void CustomRenderTextureManager::RecomputeDependencies(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    Material* material = texture.GetMaterial();
    Material* initialization = texture.GetInitializationMaterial();
    texture.m_MaterialHash = HashOf(material);
    texture.m_InitializationMaterialHash = HashOf(initialization);
    // Withdraws from the textures read so far while the old list still names them; clearing it
    // first would leave this ID in their dependents.
    for (int32_t other : texture.m_Dependencies)
        if (CustomRenderTexture* dependency = Resolve<CustomRenderTexture>(other))
            RemoveAll(dependency->m_Dependents, id);
    texture.m_Dependencies.clear();

    // Records an edge at both ends. Null and ordinary textures fail the cast, and a texture
    // reading itself is left out, since it cannot be ordered before itself.
    auto depend = [&](Texture* read)
    {
        CustomRenderTexture* other = dynamic_cast<CustomRenderTexture*>(read);
        if (other == nullptr || other == &texture)
            return;
        AddUnique(texture.m_Dependencies, other->GetInstanceID());
        AddUnique(other->m_Dependents, id);
    };
    depend(texture.GetInitializationTexture());
    if (m_Ops.collectTextureIDs == nullptr)
        return;
    dynamic_array<uint32_t> ids(kMemTempAlloc);
    // Both materials are read, whichever source is chosen for the initialisation, so the graph may
    // hold more edges than the next draw needs, which only makes the order stricter.
    for (Material* source : {material, initialization})
    {
        if (source == nullptr)
            continue;
        ids.clear();
        m_Ops.collectTextureIDs(*source, ids);
        for (uint32_t textureID : ids)
        {
            // The registry knows a render texture once its surfaces exist; one made this frame
            // is found among the manager's own by its ID.
            Texture* read = Texture::FindTextureByID(textureID);
            if (dynamic_cast<CustomRenderTexture*>(read) == nullptr)
                for (int32_t candidate : m_Textures)
                    if (CustomRenderTexture* other = Resolve<CustomRenderTexture>(candidate))
                        if (other->GetTextureID() == textureID)
                            read = other;
            depend(read);
        }
    }
}

// With the list {B, A, B} and B reading A, visiting B first visits A, so A is emitted and then B
// twice: {A, B, B}. The remaining entries are already visited and add nothing. An ID that no
// longer resolves stays in the list and is skipped when drawing.
void CustomRenderTextureManager::SortByDependencies(dynamic_array<int32_t>& list) const
{
    // Depth first through every dependency (also those outside the list, which may lead back into
    // it): each listed texture is emitted after all it reads, transitively; cycles are cut.
    dynamic_array<int32_t> sorted(kMemTempAlloc);
    dynamic_array<int32_t> visited(kMemTempAlloc);
    struct Visitor
    {
        const dynamic_array<int32_t>& list;
        dynamic_array<int32_t>& sorted;
        dynamic_array<int32_t>& visited;
        void Visit(int32_t id)
        {
            if (Contains(visited, id))
                return;
            // Marked before the recursion, which is what ends a cycle. If A and B read each other
            // and A comes first, A visits B, B finds A visited and is emitted, then A follows: {B,
            // A}.
            visited.push_back(id);
            if (const CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id))
                for (int32_t dependency : texture->GetDependencies())
                    Visit(dependency);
            // A texture queued several times keeps all its updates, in one run.
            for (int32_t entry : list)
                if (entry == id)
                    sorted.push_back(id);
        }
    } visitor{list, sorted, visited};
    for (int32_t id : list)
        visitor.Visit(id);
    // Written back last, because the visitor reads the original list until the final visit.
    list = sorted;
}

// Keeps a matching buffer, replaces one that no longer matches, and releases it when double
// buffering is off. A buffer destroyed elsewhere resolves to null and is made anew.
void CustomRenderTextureManager::ManageSecondBuffer(CustomRenderTexture& texture)
{
    RenderTexture* second = texture.GetSecondBuffer();
    if (second != nullptr && texture.m_DoubleBuffered && SameSecondBuffer(*second, texture))
        return;
    if (second != nullptr)
        DestroySingleObject(second);
    texture.m_SecondBuffer = PPtr<RenderTexture>();
    if (!texture.m_DoubleBuffered)
        return;
    const RenderTextureDesc& desc = texture.GetRenderTextureDesc();
    second = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    second->SetHideFlags(kHideAndDontSave);
    second->SetName((std::string(texture.GetName()) + "_2").c_str());
    // Uses the actual format, as SameSecondBuffer compares that one and not the requested format.
    second->SetColorFormat(texture.GetActualColorFormat());
    second->SetWidth(desc.width);
    second->SetHeight(desc.height);
    second->SetVolumeDepth(desc.volumeDepth);
    second->SetSRGBReadWrite((desc.flags & kRTFlagSRGB) != 0);
    second->SetMipMap((desc.flags & kRTFlagMipMap) != 0);
    second->SetAutoGenerateMips((desc.flags & kRTFlagAutoGenerateMips) != 0);
    second->SetDepthFormat(desc.depthFormat);
    second->SetDimension(static_cast<int>(desc.dimension));
    second->Create();
    texture.m_SecondBuffer = second;
}

void CustomRenderTextureManager::InitializeList(const dynamic_array<int32_t>& list)
{
    RenderTexture* previous = RenderTexture::GetActive(0);
    bool rebind = false;
    const dynamic_array<int32_t> textures(list, kMemTempAlloc);
    for (int32_t id : textures)
    {
        CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id);
        if (texture == nullptr)
            continue;
        const int dimension = texture->GetDimension();
        const int depth = texture->GetRenderTextureDesc().volumeDepth;
        // A cube map is bound face by face and a volume slice by slice: a volume of depth 32 is
        // initialised 32 times, with face -1 and slices 0 to 31. Any other dimension takes a
        // single step.
        const int faces = dimension == kTexDimCube ? 6 : dimension == kTexDim3D ? depth : 1;
        RenderTexture* second = texture->m_DoubleBuffered ? texture->GetSecondBuffer() : nullptr;
        for (int i = 0; i < faces; ++i)
        {
            const int face = dimension == kTexDimCube ? i : -1;
            const int slice = dimension == kTexDim3D ? i : 0;
            RenderTexture::SetActive(second != nullptr ? second : texture, 0, face, slice);
            InitializeFace(*texture, i);
            // Both buffers need the initial contents. The first update copies the second buffer
            // into the texture before drawing, so a second buffer left out here would overwrite
            // them.
            if (second != nullptr)
            {
                RenderTexture::SetActive(texture, 0, face, slice);
                InitializeFace(*texture, i);
                rebind = true;
            }
        }
    }
    if (rebind)
        RenderTexture::SetActive(previous, 0, -1, 0);
}

// Tries the sources in order: the initialisation material, the plain colour, then the texture
// tinted by the colour. A texture set to use a material but without one falls through to the other
// two.
void CustomRenderTextureManager::InitializeFace(CustomRenderTexture& texture, int face)
{
    const RenderTextureDesc& desc = texture.GetRenderTextureDesc();
    const float depth = static_cast<float>(desc.volumeDepth);
    // The face's bound target: the second buffer first when double buffered.
    RenderTexture* bound = RenderTexture::GetActive(0);
    RenderTexture& destination = bound != nullptr ? *bound : texture;
    Material* initialization = texture.GetInitializationMaterial();
    if (texture.m_InitializationSource == kCustomRenderTextureInitFromMaterial && initialization != nullptr)
    {
        if (m_Ops.setVector != nullptr)
        {
            // The second component is the position in the volume: slice 8 of 32 gives 0.25. The
            // first is 1 for pixel zones and the third is 1 for volumes, so one shader can serve
            // all of them.
            m_Ops.setVector(*initialization, Names().parameters,
                            Vector4f(texture.m_UpdateZoneSpace == kCustomRenderTextureZonesPixel ? 1.0f : 0.0f,
                                     static_cast<float>(face) / depth, desc.dimension == kTexDim3D ? 1.0f : 0.0f,
                                     0.0f));
            m_Ops.setVector(*initialization, Names().info,
                            Vector4f(static_cast<float>(desc.width), static_cast<float>(desc.height), depth,
                                     static_cast<float>(face)));
        }
        if (m_Ops.blit != nullptr)
            m_Ops.blit(*initialization, 0, destination);
        return;
    }
    Texture* source = texture.GetInitializationTexture();
    if (source == nullptr)
    {
        // Needs neither the copy material nor an installed blit function, as it clears the target
        // bound by InitializeList.
        GetGfxDevice().Clear(1, &texture.m_InitializationColor, 1.0f, 0);
        return;
    }
    Material* copy = Resolve<Material>(m_CopyMaterial);
    if (copy == nullptr)
        return;
    // One copy material is shared by all textures, so colour and source are set again before each
    // blit.
    if (m_Ops.setColor != nullptr)
        m_Ops.setColor(*copy, Names().color, texture.m_InitializationColor);
    if (m_Ops.setTexture != nullptr)
        m_Ops.setTexture(*copy, Names().mainTex, source);
    if (m_Ops.blit != nullptr)
        m_Ops.blit(*copy, 0, destination);
}

void CustomRenderTextureManager::UpdateList(const dynamic_array<int32_t>& list, bool sort)
{
    dynamic_array<int32_t> textures(list, kMemTempAlloc);
    if (sort)
    {
        SortByDependencies(textures);
        // The address tells the manager's own list from a copy. The sorted order is written back,
        // so later passes can use the list without sorting it again.
        if (&list == &m_PersistentUpdates)
            m_PersistentUpdates = textures;
    }
    RenderTexture* previous = RenderTexture::GetActive(0);
    bool drew = false;
    // The call stands left of the ||, so it runs for each texture; the other way round, the first
    // one drawn would stop all later updates.
    for (int32_t id : textures)
        if (CustomRenderTexture* texture = Resolve<CustomRenderTexture>(id))
            drew = UpdateTexture(*texture) || drew;
    if (drew)
        RenderTexture::SetActive(previous, 0, -1, 0);
}

void CustomRenderTextureManager::GetVolumeSliceRange(const CustomRenderTexture& texture, int& begin, int& end)
{
    const int depth = std::max(texture.GetRenderTextureDesc().volumeDepth, 0);
    const bool normalized = texture.m_UpdateZoneSpace != kCustomRenderTextureZonesPixel;
    int smallest = 0;
    int largest = 0;
    bool first = true;
    for (const CustomRenderTextureUpdateZone& zone : texture.m_UpdateZones)
    {
        float start = zone.center.z - zone.size.z * 0.5f;
        float stop = start + zone.size.z;
        if (normalized)
        {
            start *= static_cast<float>(depth);
            stop *= static_cast<float>(depth);
        }
        // Truncated, within what an int holds.
        const int from = static_cast<int>(std::clamp(start, -1.0e9f, 1.0e9f));
        const int to = static_cast<int>(std::clamp(stop, -1.0e9f, 1.0e9f));
        smallest = first ? from : std::min(smallest, from);
        largest = first ? to : std::max(largest, to);
        first = false;
    }
    // Only slices the texture has: binding slice -1, or one past the last, is not a slice.
    begin = std::clamp(smallest, 0, std::max(depth - 1, 0));
    end = std::clamp(largest, 0, depth);
    // A negative size can put the end before the beginning; the range then becomes empty.
    if (end < begin)
        end = begin;
}

bool CustomRenderTextureManager::UpdateTexture(CustomRenderTexture& texture)
{
    // Holds back real-time updates only. With a period of 0.5 and frames of 0.25 seconds, the
    // first pass returns here at 0.25 and the second draws at 0.5, since equality is enough. A
    // period of 0 draws on each pass.
    if (texture.m_UpdateMode == kCustomRenderTextureRealtime && texture.m_UpdatePeriod > texture.m_ElapsedTime)
        return false;
    // Restarted from zero and not reduced by the period, so time beyond the period is not carried
    // over.
    texture.m_ElapsedTime = 0.0f;
    RenderTexture* second = texture.m_DoubleBuffered ? texture.GetSecondBuffer() : nullptr;
    // Brings the last result into the texture, where the material can read it while the second
    // buffer is drawn. This has to happen before a slice is bound. A newly drawn result therefore
    // stays in the second buffer until the next copy.
    if (second != nullptr)
        CopyTexture(*second, texture);

    const int dimension = texture.GetDimension();
    const int depth = texture.GetRenderTextureDesc().volumeDepth;
    dynamic_array<int> slices(kMemTempAlloc);
    if (dimension == kTexDimCube)
    {
        // The mask holds one bit per face: 0x3F draws all six, and 0x05 draws faces 0 and 2.
        for (int face = 0; face < 6; ++face)
            if ((texture.m_CubemapFaceMask & (1u << face)) != 0)
                slices.push_back(face);
    }
    else if (dimension == kTexDim3D)
    {
        int begin = 0;
        int end = depth;
        // Without zones the whole volume is drawn, so the range stays at 0 to depth.
        if (!texture.m_UpdateZones.empty())
            GetVolumeSliceRange(texture, begin, end);
        for (int slice = begin; slice < end; ++slice)
            slices.push_back(slice);
    }
    else
        slices.push_back(0);

    for (int slice : slices)
    {
        RenderTexture::SetActive(second != nullptr ? second : &texture, 0, dimension == kTexDimCube ? slice : -1,
                                 dimension == kTexDim3D ? slice : 0);
        UpdateSlice(texture, slice);
    }
    // Counts the update even when no slice was chosen or there is no material. The result only
    // says whether a target was bound, which tells UpdateList to restore the previous one.
    texture.m_UpdateCount += 1;
    return !slices.empty();
}

// The three arrays run in parallel, so one offset serves them all. The count is that of a batch
// and hence at most kMaxZonesPerBatch.
void CustomRenderTextureManager::SetZoneArrays(Material& material, const CustomRenderTexture& texture, int first,
                                               int count)
{
    if (m_Ops.setVectorArray != nullptr)
    {
        m_Ops.setVectorArray(material, Names().centers, texture.m_ZoneCenters.data() + first, count);
        m_Ops.setVectorArray(material, Names().sizesAndRotations, texture.m_ZoneSizesAndRotations.data() + first,
                             count);
    }
    if (m_Ops.setFloatArray != nullptr)
        m_Ops.setFloatArray(material, Names().primitiveIDs, texture.m_ZonePrimitiveIDs.data() + first, count);
}

void CustomRenderTextureManager::UpdateSlice(CustomRenderTexture& texture, int slice)
{
    Material* material = texture.GetMaterial();
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureDesc& desc = texture.GetRenderTextureDesc();
    // Covers the full surface whatever the zones are; their placement is left to the shader, which
    // gets it through the arrays.
    device.SetViewport(Rectf(0.0f, 0.0f, static_cast<float>(desc.width), static_cast<float>(desc.height)));
    RenderTexture* second = texture.m_DoubleBuffered ? texture.GetSecondBuffer() : nullptr;
    const int dimension = texture.GetDimension();
    if (m_Ops.setTexture != nullptr)
    {
        // The texture itself holds the previous contents while the second buffer is drawn.
        m_Ops.setTexture(*material, Names().self2D, second != nullptr && dimension == kTexDim2D ? &texture : nullptr);
        m_Ops.setTexture(*material, Names().selfCube,
                         second != nullptr && dimension == kTexDimCube ? &texture : nullptr);
        m_Ops.setTexture(*material, Names().self3D, second != nullptr && dimension == kTexDim3D ? &texture : nullptr);
    }
    const float depth = static_cast<float>(desc.volumeDepth);
    if (m_Ops.setVector != nullptr)
    {
        m_Ops.setVector(*material, Names().info,
                        Vector4f(static_cast<float>(desc.width), static_cast<float>(desc.height), depth,
                                 static_cast<float>(slice)));
        m_Ops.setVector(*material, Names().parameters,
                        Vector4f(texture.m_UpdateZoneSpace == kCustomRenderTextureZonesPixel ? 1.0f : 0.0f,
                                 static_cast<float>(slice) / depth, dimension == kTexDim3D ? 1.0f : 0.0f, 0.0f));
    }
    if (m_DepthState != nullptr)
        device.SetDepthState(m_DepthState);
    int first = 0;
    for (size_t b = 0; b < texture.m_DrawBatches.size(); ++b)
    {
        const CustomRenderTexture::DrawBatch& batch = texture.m_DrawBatches[b];
        // Shows this batch what the earlier ones drew. The first batch needs no copy, as
        // UpdateTexture made one before the slices.
        if (b > 0 && batch.needSwap && second != nullptr)
            CopyTexture(*second, texture);
        SetZoneArrays(*material, texture, first, batch.zoneCount);
        const int pass = batch.pass == -1 ? texture.m_ShaderPass : batch.pass;
        const bool applied = m_Ops.setPass == nullptr || m_Ops.setPass(*material, pass);
        // Six vertices make the two triangles of a zone, so three zones draw 18. There is no
        // vertex buffer; the shader places the corners from the zone arrays.
        if (applied)
            device.DrawNullGeometry(kPrimitiveTriangles, batch.zoneCount * 6, 1);
        // Advances even when the pass could not be applied, so the next batch still finds its own
        // zones.
        first += batch.zoneCount;
    }
}

// Flattens the zones into parallel arrays with one entry per drawn rectangle, and groups
// consecutive entries into batches whose counts add up to the array length. UpdateSlice relies on
// that sum when it steps through the arrays.
void CustomRenderTextureManager::BuildZoneArrays(CustomRenderTexture& texture)
{
    texture.m_ZonesDirty = false;
    texture.m_ZoneCenters.clear();
    texture.m_ZoneSizesAndRotations.clear();
    texture.m_ZonePrimitiveIDs.clear();
    texture.m_DrawBatches.clear();
    const RenderTextureDesc& desc = texture.GetRenderTextureDesc();
    // At least 1, because wrapping divides pixel positions by the width and height.
    const float width = static_cast<float>(std::max(desc.width, 1));
    const float height = static_cast<float>(std::max(desc.height, 1));
    const float depth = static_cast<float>(desc.volumeDepth);
    const bool pixels = texture.m_UpdateZoneSpace == kCustomRenderTextureZonesPixel;
    const int shaderPass = texture.m_ShaderPass;

    auto add = [&](const CustomRenderTextureUpdateZone& zone, float x, float y, int primitiveID)
    {
        texture.m_ZoneCenters.push_back(Vector4f(x, y, zone.center.z, 0.0f));
        texture.m_ZoneSizesAndRotations.push_back(Vector4f(zone.size.x, zone.size.y, zone.size.z, zone.rotation));
        texture.m_ZonePrimitiveIDs.push_back(static_cast<float>(primitiveID));
        const int pass = zone.pass == -1 ? shaderPass : zone.pass;
        if (!texture.m_DrawBatches.empty())
        {
            CustomRenderTexture::DrawBatch& last = texture.m_DrawBatches.back();
            const int lastPass = last.pass == -1 ? shaderPass : last.pass;
            // Joins the previous batch only if it has room, needs no swap of its own and uses the
            // same pass, with -1 resolved first. Twenty plain zones of one pass give batches of 16
            // and 4. A zone needing a swap starts a batch, and the plain zones after it may join.
            if (last.zoneCount < CustomRenderTexture::kMaxZonesPerBatch && !zone.needSwap && lastPass == pass)
            {
                last.zoneCount += 1;
                return;
            }
        }
        texture.m_DrawBatches.push_back({zone.pass, 1, zone.needSwap});
    };

    if (texture.m_UpdateZones.empty())
    {
        CustomRenderTextureUpdateZone whole;
        if (pixels)
        {
            // The default zone is normalised, so in pixel space it is scaled to the surface: 256
            // by 128 gives the centre (128, 64) and the size (256, 128).
            whole.center = Vector3f(width * 0.5f, height * 0.5f, depth * 0.5f);
            whole.size = Vector3f(width, height, depth);
        }
        add(whole, whole.center.x, whole.center.y, 0);
        return;
    }
    for (size_t i = 0; i < texture.m_UpdateZones.size(); ++i)
    {
        const CustomRenderTextureUpdateZone& zone = texture.m_UpdateZones[i];
        const int id = static_cast<int>(i);
        add(zone, zone.center.x, zone.center.y, id);
        if (!texture.m_WrapUpdateZones)
            continue;
        // Normalised, a zone reaching over an edge comes back in on the opposite side.
        const float cx = pixels ? zone.center.x / width : zone.center.x;
        const float cy = pixels ? zone.center.y / height : zone.center.y;
        const float sx = pixels ? zone.size.x / width : zone.size.x;
        const float sy = pixels ? zone.size.y / height : zone.size.y;
        // Half the diagonal reaches the corners at any rotation, so the test may add a copy that
        // stays outside but does not miss one. A zone at x 0.9 sized 0.2 by 0.2 has a radius of
        // about 0.141, reaches 1.041 and gets a copy at x -0.1.
        const float radius = 0.5f * std::sqrt(sx * sx + sy * sy);
        // A zone wider than the texture reaches over both edges of an axis.
        float shiftsX[2];
        float shiftsY[2];
        int countX = 0;
        int countY = 0;
        if (cx + radius > 1.0f)
            shiftsX[countX++] = -1.0f;
        if (cx - radius < 0.0f)
            shiftsX[countX++] = 1.0f;
        if (cy + radius > 1.0f)
            shiftsY[countY++] = -1.0f;
        if (cy - radius < 0.0f)
            shiftsY[countY++] = 1.0f;
        // The shifts are whole texture widths or heights, turned back into the zones' own units:
        // -1 becomes -256 pixels on a texture 256 wide.
        const float scaleX = pixels ? width : 1.0f;
        const float scaleY = pixels ? height : 1.0f;
        for (int ix = 0; ix < countX; ++ix)
            add(zone, zone.center.x + shiftsX[ix] * scaleX, zone.center.y, id);
        for (int iy = 0; iy < countY; ++iy)
            add(zone, zone.center.x, zone.center.y + shiftsY[iy] * scaleY, id);
        // A zone over a corner also needs the diagonal copies. One shift on each axis gives four
        // rectangles in all, two on each give nine. The copies keep their zone's index, so the
        // shader sees them as the same zone.
        for (int ix = 0; ix < countX; ++ix)
            for (int iy = 0; iy < countY; ++iy)
                add(zone, zone.center.x + shiftsX[ix] * scaleX, zone.center.y + shiftsY[iy] * scaleY, id);
    }
}

CustomRenderTextureManager& GetCustomRenderTextureManager()
{
    // Made at the first call, which is also when the graphics resource callback gets registered.
    static CustomRenderTextureManager s_Manager;
    return s_Manager;
}
