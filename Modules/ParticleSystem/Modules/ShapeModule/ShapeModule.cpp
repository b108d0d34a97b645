/*
 * Holds the settings of a particle system's emission shape, keeps them in range, reads and writes
 * them, and looks after the state derived from them. Transfer clamps values as they pass and
 * upgrades older layouts; AwakeFromLoad then records the owner, resolves the mesh references and
 * seeds the generator through Restart. A listener object ties the cached mesh pointer to the
 * mesh's own life, so that the pointer is dropped when the mesh is destroyed or its bounds change.
 * Copying takes over settings, tables and random state, but not the owner, the listener or the
 * resolved mesh and sprite.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
// Transfer declares this number, and its version branches upgrade data stored under lower ones. A
// change to the stored layout needs a new number and a branch of its own.
constexpr int16_t kShapeModuleVersion = 6;
constexpr uint32_t kShapeVectorMetaFlag = 0x200000;

int32_t ModuleClampInt(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

template <class TransferFunction>
void ModuleTransferIntRange(int32_t& value, TransferFunction& transfer, const char* name, int32_t low, int32_t high)
{
    transfer.Transfer(value, name);
    value = ModuleClampInt(value, low, high);
}

template <class TransferFunction>
void ModuleTransferVector(Vector3f& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name, kShapeVectorMetaFlag);
}

// The old shell types and the volume or area types they became.
bool ModuleConvertOldType(int32_t& type)
{
    // The new types no longer tell a shell from a volume, so a true result tells the caller to
    // keep that difference by setting radiusThickness to 0.
    switch (type)
    {
    case kShapeSphereShellOld: type = kShapeSphere; return true;
    case kShapeHemisphereShellOld: type = kShapeHemisphere; return true;
    case kShapeConeShellOld: type = kShapeCone; return true;
    case kShapeConeVolumeShellOld: type = kShapeConeVolume; return true;
    case kShapeCircleEdgeOld: type = kShapeCircle; return true;
    default: return false;
    }
}
} // namespace

// ---- Random numbers -------------------------------------------------------------------------

void shape_random::Words(SimdRandom& r, uint32_t out[4])
{
    // Each lane is an independent xorshift generator with four words of state. A lane whose words
    // are all zero would give zeros for good, so seeding must leave at least one bit set.
    for (int k = 0; k < 4; ++k)
    {
        // The oldest word has to be mixed before the shift down overwrites it; the new word enters
        // at w and is also the output.
        const uint32_t t = r.x[k] ^ (r.x[k] << 11);
        r.x[k] = r.y[k];
        r.y[k] = r.z[k];
        r.z[k] = r.w[k];
        r.w[k] = r.w[k] ^ (r.w[k] >> 19) ^ t ^ (t >> 8);
        out[k] = r.w[k];
    }
}

void shape_random::Floats(SimdRandom& r, float out[4])
{
    uint32_t words[4];
    Words(r, words);
    // The scale is one step above 2 to the power -23. The 23 random bits therefore span 0 to 1,
    // and the largest value rounds to exactly 1, so callers cannot rely on a result below 1.
    const float scale = std::bit_cast<float>(0x34000001u);
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<float>(words[k] & 0x7FFFFFu) * scale;
}

// ---- MultiModeParameter ---------------------------------------------------------------------

MultiModeParameter::MultiModeParameter(MemLabelId label, ValueRange range) : speed(label), valueRange(range)
{
    speed.Reset(kMinMaxStateScalar, 1.0f);
}

// Leaves valueRange as constructed, since it decides which limits apply and whether the value is
// stored. The given default is not clamped here.
void MultiModeParameter::Reset(float defaultValue)
{
    value = defaultValue;
    mode = kShapeModeRandom;
    spread = 0.0f;
    speed.Reset(kMinMaxStateScalar, 1.0f);
}

void MultiModeParameter::ClampValue()
{
    // A kNoValue parameter passes both tests, so its value stays as it is while mode and spread
    // are still limited.
    if (valueRange == kRadius)
        value = particle_clamp::AtLeast(value, 0.0001f);
    else if (valueRange == kArcDegrees)
        value = particle_clamp::Within(value, 0.0f, 360.0f);
    mode = ModuleClampInt(mode, 0, 3);
    spread = particle_clamp::Within(spread, 0.0f, 1.0f);
}

template <class TransferFunction>
void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    // A kNoValue parameter has no value field in the data, so m_MeshSpawn stores only mode, spread
    // and speed.
    if (valueRange != kNoValue)
    {
        transfer.Transfer(value, "value");
        if (valueRange == kRadius)
            value = particle_clamp::AtLeast(value, 0.0001f);
        else
            value = particle_clamp::Within(value, 0.0f, 360.0f);
    }
    ModuleTransferIntRange(mode, transfer, "mode", 0, 3);
    TransferFloat01(spread, transfer, "spread");
    TransferMinMaxCurve(speed, transfer, "speed");
}

PARTICLE_INSTANTIATE_TRANSFER(MultiModeParameter)

void MultiModeParameter::RandomValue(SimdRandom& random, const float range[4], const float step[4], float out[4])
{
    float r[4];
    shape_random::Floats(random, r);
    // The first lane decides for all four. When its step is positive, the other lanes divide by
    // their own steps, so those must not be zero.
    if (step[0] > 0.0f)
    {
        for (int k = 0; k < 4; ++k)
        {
            const float quotient = range[k] / step[k];
            // Rounds the number of steps up, so a partial last step counts as a whole one. A range
            // of 360 with step 100 gives 3.6, hence 4 steps.
            float steps = std::trunc(quotient);
            if (quotient > steps)
                steps += 1.0f;
            // Snaps the draw down to a multiple of the step. With range 360, step 100 and a draw
            // of 0.8, the position is 3.2 steps, which becomes 3 and gives 300.
            out[k] = step[k] * std::floor(step[k] * steps * r[k] / step[k]);
        }
        return;
    }
    for (int k = 0; k < 4; ++k)
        out[k] = range[k] * r[k];
}

// ---- The module -----------------------------------------------------------------------------

ShapeModule::ShapeModule(MemLabelId label)
    : radius(label, MultiModeParameter::kRadius), arc(label, MultiModeParameter::kArcDegrees),
      m_MeshSpawn(label, MultiModeParameter::kNoValue), primitives(label), buckets(label), materialColors(label),
      texturePixels(label)
{
    // Seeded with 0 in every lane until the owning system seeds it.
    for (int k = 0; k < 4; ++k)
    {
        // The other three words are not zero, so the lanes give usable numbers even before Restart
        // seeds them.
        random.x[k] = 0;
        random.y[k] = 1;
        random.z[k] = 1812433254u;
        random.w[k] = 1900727103u;
    }
    SetDefaults();
}

// The assignment in the body copies the remaining fields, so a new setting has to be added to
// operator= to be copied at all. That operator calls LeaveMesh first, so m_Watcher must already
// hold null when the body runs.
ShapeModule::ShapeModule(const ShapeModule& other)
    : ParticleSystemModule(other), radius(other.radius), arc(other.arc), m_MeshSpawn(other.m_MeshSpawn),
      primitives(other.primitives), buckets(other.buckets), materialColors(other.materialColors),
      texturePixels(other.texturePixels)
{
    *this = other;
}

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    // Has to come before the release calls, which would otherwise clear this object's data and
    // then copy it from itself.
    if (this == &other)
        return *this;
    ReleaseEmissionData();
    LeaveMesh();
    enabled = other.enabled;
    type = other.type;
    radius = other.radius;
    angle = other.angle;
    length = other.length;
    radiusThickness = other.radiusThickness;
    donutRadius = other.donutRadius;
    boxThickness = other.boxThickness;
    arc = other.arc;
    m_Position = other.m_Position;
    m_Rotation = other.m_Rotation;
    m_Scale = other.m_Scale;
    placementMode = other.placementMode;
    m_MeshMaterialIndex = other.m_MeshMaterialIndex;
    m_MeshNormalOffset = other.m_MeshNormalOffset;
    m_UseMeshMaterialIndex = other.m_UseMeshMaterialIndex;
    m_UseMeshColors = other.m_UseMeshColors;
    m_MeshSpawn = other.m_MeshSpawn;
    m_Mesh = other.m_Mesh;
    m_MeshRenderer = other.m_MeshRenderer;
    m_SkinnedMeshRenderer = other.m_SkinnedMeshRenderer;
    m_Sprite = other.m_Sprite;
    m_SpriteRenderer = other.m_SpriteRenderer;
    m_Texture = other.m_Texture;
    m_TextureClipChannel = other.m_TextureClipChannel;
    m_TextureClipThreshold = other.m_TextureClipThreshold;
    m_TextureColorAffectsParticles = other.m_TextureColorAffectsParticles;
    m_TextureAlphaAffectsParticles = other.m_TextureAlphaAffectsParticles;
    m_TextureBilinearFiltering = other.m_TextureBilinearFiltering;
    m_TextureUVChannel = other.m_TextureUVChannel;
    randomDirectionAmount = other.randomDirectionAmount;
    sphericalDirectionAmount = other.sphericalDirectionAmount;
    randomPositionAmount = other.randomPositionAmount;
    alignToDirection = other.alignToDirection;
    primitives = other.primitives;
    buckets = other.buckets;
    materialColors = other.materialColors;
    texturePixels = other.texturePixels;
    totalWeight = other.totalWeight;
    primitiveKind = other.primitiveKind;
    textureWidth = other.textureWidth;
    textureHeight = other.textureHeight;
    resolvedTexture = other.resolvedTexture;
    bounds = other.bounds;
    // The copy continues the same random sequence as its source until one of them is seeded again.
    random = other.random;
    radiusPositionEnd = other.radiusPositionEnd;
    radiusPositionStart = other.radiusPositionStart;
    arcPositionEnd = other.arcPositionEnd;
    arcPositionStart = other.arcPositionStart;
    meshSpawnPositionEnd = other.meshSpawnPositionEnd;
    meshSpawnPositionStart = other.meshSpawnPositionStart;
    meshSpawnCounter = other.meshSpawnCounter;
    // These belong to the source's place in its own system. The listener is not copied either, as
    // it refers back to the one shape it was made for.
    owner = nullptr;
    resolvedMesh = nullptr;
    resolvedSprite = nullptr;
    return *this;
}

// The listener has to go with the shape, or the mesh would go on calling into a destroyed object.
ShapeModule::~ShapeModule()
{
    ReleaseEmissionData();
    LeaveMesh();
}

void ShapeModule::SetDefaults()
{
    enabled = true;
    type = kShapeCone;
    radius.Reset(1.0f);
    angle = 25.0f;
    length = 5.0f;
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    arc.Reset(360.0f);
    m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Rotation = Vector3f(0.0f, 0.0f, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = 0;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    m_MeshSpawn.Reset(0.0f);
    m_MeshRenderer = nullptr;
    m_SkinnedMeshRenderer = nullptr;
    m_Sprite = nullptr;
    m_SpriteRenderer = nullptr;
    m_Texture = nullptr;
    m_TextureClipChannel = 3;
    m_TextureClipThreshold = 0.0f;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    m_TextureUVChannel = 0;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    alignToDirection = false;
    ClearWorkingState();
}

// Returns the derived values and loop positions to their start. The arrays, the listener, the
// owner and the random state are not touched.
void ShapeModule::ClearWorkingState()
{
    totalWeight = 0.0f;
    primitiveKind = 3;
    resolvedMesh = nullptr;
    resolvedSprite = nullptr;
    resolvedTexture = nullptr;
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    cachedMaterialIndex = 0;
    cachedUseMaterialIndex = false;
    cachedUseColors = false;
    radiusPositionEnd = radiusPositionStart = 0.0f;
    arcPositionEnd = arcPositionStart = 0.0f;
    meshSpawnPositionEnd = meshSpawnPositionStart = 0.0f;
    meshSpawnCounter = 0;
}

// Applies to values already in the fields the kind of limits that Transfer applies while reading,
// so a limit changed in one place must be changed in the other. The material index gets only its
// lower bound here, because the upper one depends on the mesh and is set by CheckConsistency.
void ShapeModule::ClampSettings()
{
    type = ModuleClampInt(type, 0, 20);
    angle = particle_clamp::Within(angle, 0.0f, 90.0f);
    length = particle_clamp::AtLeast(length, 0.0f);
    radiusThickness = particle_clamp::Within(radiusThickness, 0.0f, 1.0f);
    donutRadius = particle_clamp::AtLeast(donutRadius, 0.0001f);
    boxThickness.x = particle_clamp::Within(boxThickness.x, 0.0f, 1.0f);
    boxThickness.y = particle_clamp::Within(boxThickness.y, 0.0f, 1.0f);
    boxThickness.z = particle_clamp::Within(boxThickness.z, 0.0f, 1.0f);
    radius.ClampValue();
    arc.ClampValue();
    m_MeshSpawn.ClampValue();
    placementMode = ModuleClampInt(placementMode, 0, 2);
    m_MeshMaterialIndex = particle_clamp::AtLeast(m_MeshMaterialIndex, 0);
    m_TextureClipChannel = ModuleClampInt(m_TextureClipChannel, 0, 3);
    m_TextureClipThreshold = particle_clamp::Within(m_TextureClipThreshold, 0.0f, 1.0f);
    m_TextureUVChannel = ModuleClampInt(m_TextureUVChannel, 0, 7);
    randomDirectionAmount = particle_clamp::Within(randomDirectionAmount, 0.0f, 1.0f);
    sphericalDirectionAmount = particle_clamp::Within(sphericalDirectionAmount, 0.0f, 1.0f);
    randomPositionAmount = particle_clamp::AtLeast(randomPositionAmount, 0.0f);
}

template <class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    // Declared before the first field, so that the version tests further down can compare the
    // stored data with the current layout.
    particle_transfer::SetVersion(transfer, kShapeModuleVersion);
    TransferEnabled(transfer);
    ModuleTransferIntRange(type, transfer, "type", 0, 20);
    transfer.Transfer(angle, "angle");
    angle = particle_clamp::Within(angle, 0.0f, 90.0f);
    TransferFloatNonNegative(length, transfer, "length");
    ModuleTransferVector(boxThickness, transfer, "boxThickness");
    boxThickness.x = particle_clamp::Within(boxThickness.x, 0.0f, 1.0f);
    boxThickness.y = particle_clamp::Within(boxThickness.y, 0.0f, 1.0f);
    boxThickness.z = particle_clamp::Within(boxThickness.z, 0.0f, 1.0f);
    TransferFloat01(radiusThickness, transfer, "radiusThickness");
    TransferFloatMinimum(donutRadius, transfer, "donutRadius");
    ModuleTransferVector(m_Position, transfer, "m_Position");
    ModuleTransferVector(m_Rotation, transfer, "m_Rotation");
    ModuleTransferVector(m_Scale, transfer, "m_Scale");
    ModuleTransferIntRange(placementMode, transfer, "placementMode", 0, 2);
    TransferIntNonNegative(m_MeshMaterialIndex, transfer, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_MeshSpawn, "m_MeshSpawn");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_SpriteRenderer, "m_SpriteRenderer");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    // Closes the run of bool fields, so the next field starts at an aligned offset. Moving a flag
    // across this call, or dropping it, changes the binary layout.
    transfer.Align();
    transfer.Transfer(m_Texture, "m_Texture");
    ModuleTransferIntRange(m_TextureClipChannel, transfer, "m_TextureClipChannel", 0, 3);
    TransferFloat01(m_TextureClipThreshold, transfer, "m_TextureClipThreshold");
    ModuleTransferIntRange(m_TextureUVChannel, transfer, "m_TextureUVChannel", 0, 7);
    transfer.Transfer(m_TextureColorAffectsParticles, "m_TextureColorAffectsParticles");
    transfer.Transfer(m_TextureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    transfer.Transfer(m_TextureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    TransferFloat01(randomDirectionAmount, transfer, "randomDirectionAmount");
    TransferFloat01(sphericalDirectionAmount, transfer, "sphericalDirectionAmount");
    TransferFloatNonNegative(randomPositionAmount, transfer, "randomPositionAmount");
    // Chosen at compile time: only SafeBinaryRead handles older layouts, while the other transfer
    // functions go straight to radius and arc in their current form.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The old sizes replace the m_Scale read above. The type conversion must also stay ahead
        // of the version 5 test on spheres, so that an old sphere shell is already a sphere there
        // and gets its full arc.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // The mesh and box sizes had fields of their own before the shape's scale.
            if (type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
            {
                float meshScale = 1.0f;
                transfer.Transfer(meshScale, "m_MeshScale");
                m_Scale = Vector3f(meshScale, meshScale, meshScale);
            }
            else if (type == kShapeBox || type == kShapeBoxShell || type == kShapeBoxEdge)
            {
                Vector3f size(1.0f, 1.0f, 1.0f);
                transfer.Transfer(size.x, "boxX");
                transfer.Transfer(size.y, "boxY");
                transfer.Transfer(size.z, "boxZ");
                m_Scale = size;
            }
            // The shell types became their volume or area types emitting from the surface.
            if (ModuleConvertOldType(type))
                radiusThickness = 0.0f;
        }
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Radius and arc were plain floats in this layout. Reset puts them into random mode
            // with no spread and speed 1, and because it does not clamp, the limits are applied
            // here.
            float oldRadius = 1.0f, oldArc = 360.0f;
            transfer.Transfer(oldRadius, "radius");
            transfer.Transfer(oldArc, "arc");
            radius.Reset(particle_clamp::AtLeast(oldRadius, 0.0001f));
            arc.Reset(particle_clamp::Within(oldArc, 0.0f, 360.0f));
        }
        else
        {
            transfer.Transfer(radius, "radius");
            transfer.Transfer(arc, "arc");
        }
        // Spheres and hemispheres ignored their arc before version 6.
        if (transfer.IsVersionSmallerOrEqual(5) && (type == kShapeSphere || type == kShapeHemisphere))
            arc.Reset(360.0f);
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // The old on or off switch becomes an amount of 1 or 0 and overrides the value read
            // earlier.
            bool randomDirection = false;
            transfer.Transfer(randomDirection, "randomDirection");
            randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
        }
    }
    else
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
}

PARTICLE_INSTANTIATE_TRANSFER(ShapeModule)

bool ShapeModule::IsMeshType() const
{
    // Sprites count as well. These are the same five types whose birth box CalculateEmissionBounds
    // takes from bounds.
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer ||
           type == kShapeSprite || type == kShapeSpriteRenderer;
}

// ---- Life cycle -----------------------------------------------------------------------------

// The shape's membership in its mesh's listeners.
class ShapeMeshWatcher : public MeshListener
{
public:
    // Registration lasts exactly as long as this object: the constructor joins the listeners and
    // the destructor leaves them.
    ShapeMeshWatcher(ShapeModule& shape, Mesh& mesh) : m_Shape(shape), m_Mesh(&mesh) { mesh.AddMeshListener(this); }
    ~ShapeMeshWatcher() override
    {
        // The pointer is null once the mesh has been destroyed, which keeps the destructor from
        // calling into a dead mesh.
        if (m_Mesh != nullptr)
            m_Mesh->RemoveMeshListener(this);
    }
    // A copy would never have been registered, yet its destructor would remove a listener, so
    // copying is ruled out.
    ShapeMeshWatcher(const ShapeMeshWatcher&) = delete;
    ShapeMeshWatcher& operator=(const ShapeMeshWatcher&) = delete;
    Mesh* GetMesh() const { return m_Mesh; }

    void OnMeshDestroyed(Mesh& mesh) override
    {
        // Only the pointer is cleared; the watcher itself lives on until the shape calls LeaveMesh
        // or watches another mesh.
        if (&mesh == m_Mesh)
            m_Mesh = nullptr;
        m_Shape.ForgetMesh(mesh, true);
    }
    // The mesh still exists, so the watcher stays registered and only the shape's resolved pointer
    // is dropped.
    void OnMeshBoundsChanged(Mesh& mesh) override { m_Shape.ForgetMesh(mesh, false); }

private:
    // A plain reference, so the shape must outlive its watcher; the shape ensures this by deleting
    // the watcher in its destructor.
    ShapeModule& m_Shape;
    Mesh* m_Mesh;
};

void ShapeModule::WatchMesh(Mesh& mesh)
{
    // Watching the same mesh again keeps the present registration. After a mesh is destroyed
    // GetMesh returns null, so even a new mesh at the same address gets a new watcher.
    if (m_Watcher != nullptr && m_Watcher->GetMesh() == &mesh)
        return;
    // The old watcher leaves before the new one joins, so a shape has at most one at a time.
    LeaveMesh();
    m_Watcher = TEVRA_NEW(ShapeMeshWatcher, kMemParticles)(*this, mesh);
}

void ShapeModule::LeaveMesh()
{
    if (m_Watcher != nullptr)
        TEVRA_DELETE(m_Watcher, kMemParticles);
    // Clearing the pointer makes repeated calls harmless, as when the destructor runs after
    // OnBeforeDestroy.
    m_Watcher = nullptr;
}

void ShapeModule::OnBeforeDestroy()
{
    ReleaseEmissionData();
    LeaveMesh();
}

// Can run again on a shape already in use: the old listener goes first, the references are
// resolved for the new owner, and the seeding comes last.
void ShapeModule::AwakeFromLoad(ParticleSystem& system, uint32_t randomSeed)
{
    LeaveMesh();
    owner = &system;
    ResolveMeshReferences();
    Restart(randomSeed);
}

void ShapeModule::CheckConsistency()
{
    m_MeshMaterialIndex = particle_clamp::AtLeast(m_MeshMaterialIndex, 0);
    // Without a resolved mesh only the lower bound holds. With three submeshes an index of 7
    // becomes 2, and with none the inner maximum keeps the upper limit at 0 instead of -1.
    if (resolvedMesh != nullptr)
        m_MeshMaterialIndex = ModuleClampInt(m_MeshMaterialIndex, 0, std::max(resolvedMesh->GetSubMeshCount() - 1, 0));
}

// The same seed repeats the same sequence from the start of every loop position. Settings and mesh
// tables stay as they are.
void ShapeModule::Restart(uint32_t randomSeed)
{
    random.SetSeed(randomSeed);
    radiusPositionEnd = radiusPositionStart = 0.0f;
    arcPositionEnd = arcPositionStart = 0.0f;
    meshSpawnPositionEnd = meshSpawnPositionStart = 0.0f;
    meshSpawnCounter = 0;
}

// Called by the watcher for both destruction and changed bounds; the flag that tells them apart is
// not used. Only addresses are compared, so the mesh is not read while it is being destroyed, and
// a mesh other than the resolved one changes nothing.
void ShapeModule::ForgetMesh(Mesh& mesh, bool)
{
    if (&mesh == resolvedMesh)
        resolvedMesh = nullptr;
}
