#pragma once
// Where new particles start and in which direction they leave: one of the geometric shapes
// (sphere, hemisphere, cone, box, cone volume, circle, edge, box shell, box edge, donut,
// rectangle) or the surface of a mesh. Emission hands the freshly started particles to Emit,
// which offsets their positions and overwrites their velocities with directions.
//
//   shape.PrepareEmission(system);                        // mesh data and texture pixels
//   ShapeModule::Emit(shape, readOnly, state, particles, timing, emitter, start, true, count);
//   shape.ReleaseEmissionData();
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/RandomSimd.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class MeshRenderer;
class ParticleBuffer;
class ParticleSystem;
class ParticleSystemReadOnlyState;
class ShapeMeshWatcher;
class Sprite;
class Texture2D;
struct ParticleRuntimeState;
struct SharedMeshData;

// The shape types of the "type" field.
enum ParticleSystemShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereShellOld = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShellOld = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShellOld = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShellOld = 9,
    kShapeCircle = 10,
    kShapeCircleEdgeOld = 11,
    kShapeSingleSidedEdge = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeBoxShell = 15,
    kShapeBoxEdge = 16,
    kShapeDonut = 17,
    kShapeRectangle = 18,
    kShapeSprite = 19,
    kShapeSpriteRenderer = 20,
};

// The modes of a multi-mode parameter.
enum ParticleSystemShapeMultiModeValue : int32_t
{
    kShapeModeRandom = 0,
    kShapeModeLoop = 1,
    kShapeModePingPong = 2,
    kShapeModeBurstSpread = 3,
};

// When particles of one call were emitted: the k-th new one clamp(step * (offset + k), 0, 1) of
// a simulation step before the step's end.
struct ParticleEmitTiming
{
    float step = 0.0f;
    float offset = 0.0f;
};

// The shape module's random numbers: four xorshift-128 lanes stepped together.
namespace shape_random
{
// Every lane's new w.
void Words(SimdRandom& random, uint32_t out[4]);
// The low 23 bits of every lane's new w times 0x1.000002p-23, in [0, 1).
void Floats(SimdRandom& random, float out[4]);
} // namespace shape_random

// One of the module's animated scalar parameters: radius, arc or the mesh spawn.
struct MultiModeParameter
{
    enum ValueRange : uint8_t
    {
        kNoValue,   // the mesh spawn: no "value" in the stored form
        kRadius,    // at least 0.0001
        kArcDegrees // 0..360
    };

    MultiModeParameter(MemLabelId label, ValueRange range);
    void Reset(float defaultValue);

    static const char* GetTypeString() { return "MultiModeParameter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ClampValue();

    // Four values in [0, range): multiples of step when the first step lane is above 0.
    static void RandomValue(SimdRandom& random, const float range[4], const float step[4], float out[4]);

    float value = 0.0f;
    int32_t mode = kShapeModeRandom;
    float spread = 0.0f;
    MinMaxCurve speed;
    ValueRange valueRange;
};

// A weighted triangle (or segment, c repeating b) of the prepared mesh data.
struct ShapePrimitive
{
    float weight;
    uint32_t a, b, c;
    int32_t subMeshOrdinal;
};

// A start point of weighted picking: the records before it weigh cumulative.
struct ShapeBucket
{
    float cumulative;
    uint32_t record;
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);
    ~ShapeModule() override;
    // A copy has the settings and prepared records but holds no mesh data and watches no mesh:
    // it resolves its references again at its next emission.
    ShapeModule(const ShapeModule& other);
    ShapeModule& operator=(const ShapeModule& other);

    void SetDefaults() override;

    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Every field inside its range (also what the transfers do after each field).
    void ClampSettings();

    // Life cycle, from the owning system.
    void OnBeforeDestroy();
    void AwakeFromLoad(ParticleSystem& owner, uint32_t randomSeed);
    void CheckConsistency();
    void Restart(uint32_t randomSeed);

    // Before every emission: the mesh data current, its reference taken, texture pixels
    // refreshed. After it: the reference given back.
    void PrepareEmission(ParticleSystem* owner);
    void ReleaseEmissionData();
    void ResolveMeshReferences();
    void BuildPrimitiveRecords();
    void RefreshMaterialColors();

    // The entry of every emission path, on the particles from start to the buffer's count.
    static void Emit(ShapeModule& shape, const ParticleSystemReadOnlyState& readOnly, const ParticleRuntimeState& state,
                     ParticleBuffer& particles, const ParticleEmitTiming& timing, const Matrix3x3f& emitter,
                     size_t start, bool axisRequest, size_t count);
    // Once per simulation step: the loop positions move on by dt times their speeds.
    static void AdvanceParameterPositions(ShapeModule& shape, const ParticleSystemReadOnlyState& readOnly,
                                          const ParticleRuntimeState& state, float dt);
    // Replaces the bounds by the box of birth positions, widened by the travel along the
    // shape's directions (near: lifetime times the smallest speed; far: times the largest).
    static void CalculateEmissionBounds(const ShapeModule& shape, Vector3f& boundsMin, Vector3f& boundsMax,
                                        const Vector3f& emitterScale, float nearTravel, float farTravel);

    // The shape matrix: p maps to S * (position + R * (scale * p)); translation in column 3.
    void BuildShapeMatrix(const Vector3f& emitterScale, float outColumns[4][3]) const;
    bool IsMeshType() const;

    // Stored settings ----------------------------------------------------------------------
    int32_t type = kShapeCone;
    MultiModeParameter radius;
    float angle = 25.0f;
    float length = 5.0f;
    float radiusThickness = 1.0f;
    float donutRadius = 0.2f;
    Vector3f boxThickness{0.0f, 0.0f, 0.0f};
    MultiModeParameter arc;
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Vector3f m_Rotation{0.0f, 0.0f, 0.0f};
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    int32_t placementMode = 0;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    MultiModeParameter m_MeshSpawn;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    // No skinned mesh renderer or sprite renderer class exists: their references are kept and
    // stored, and resolve to nothing of the expected class.
    PPtr<Object> m_SkinnedMeshRenderer;
    PPtr<Sprite> m_Sprite;
    PPtr<Object> m_SpriteRenderer;
    PPtr<Texture2D> m_Texture;
    int32_t m_TextureClipChannel = 3;
    float m_TextureClipThreshold = 0.0f;
    bool m_TextureColorAffectsParticles = true;
    bool m_TextureAlphaAffectsParticles = true;
    bool m_TextureBilinearFiltering = false;
    int32_t m_TextureUVChannel = 0;
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    float randomPositionAmount = 0.0f;
    bool alignToDirection = false;

    // Working state ------------------------------------------------------------------------
    float totalWeight = 0.0f;
    int32_t primitiveKind = 3;
    Mesh* resolvedMesh = nullptr;
    Sprite* resolvedSprite = nullptr;
    Texture2D* resolvedTexture = nullptr;
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    int32_t cachedMaterialIndex = 0;
    bool cachedUseMaterialIndex = false;
    bool cachedUseColors = false;
    // Held from PrepareEmission to ReleaseEmissionData.
    SharedMeshData* sharedMeshData = nullptr;
    dynamic_array<ShapePrimitive> primitives;
    dynamic_array<ShapeBucket> buckets;
    dynamic_array<ColorRGBA32> materialColors;
    dynamic_array<ColorRGBA32> texturePixels;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    ParticleSystem* owner = nullptr;
    SimdRandom random;
    float radiusPositionEnd = 0.0f, radiusPositionStart = 0.0f;
    float arcPositionEnd = 0.0f, arcPositionStart = 0.0f;
    float meshSpawnPositionEnd = 0.0f, meshSpawnPositionStart = 0.0f;
    uint32_t meshSpawnCounter = 0;

    // The resolved mesh changed or went away: it is resolved again at the next preparation.
    void ForgetMesh(Mesh& mesh, bool destroyed);

private:
    void WatchMesh(Mesh& mesh);
    void LeaveMesh();
    void ClearWorkingState();
    void FailPreparation();
    // Listens to the resolved mesh while it is used.
    ShapeMeshWatcher* m_Watcher = nullptr;
};
