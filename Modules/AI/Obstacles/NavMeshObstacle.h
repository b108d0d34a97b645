#pragma once
// A navigation obstacle on a game object: a box or capsule that agents steer around while it
// moves and that, when it carves, is cut out of the navigation mesh (once it has stood still for
// a while, or whenever it moves past its threshold). Enabled obstacles register with the
// navigation manager, which drives them each frame (UpdateState, then carving or the crowd).
//
//   NavMeshObstacle* obstacle = ...;
//   obstacle->SetShape(NavMeshObstacle::kObstacleShapeBox);
//   obstacle->SetSize(Vector3f(1.0f, 1.0f, 1.0f));   // half extents, in the object's space
//   obstacle->SetCarving(true);
//
// Stored form ("NavMeshObstacle", version 1), after the Behaviour's: "m_Shape" (int, 0 capsule,
// 1 box), "m_Center" and "m_Size" (Vector3f), "m_Carve" and "m_CarveOnlyStationary" (UInt8),
// "m_MoveThreshold" and "m_TimeToStationary" (float). Main thread only.
#include <cstdint>
#include "Modules/AI/Carving/CarveObstacle.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class NavMeshObstacle : public Behaviour, public CarveObstacle
{
    DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)

public:
    static constexpr int16_t kStoredVersion = 1;
    enum ObstacleShape : int32_t
    {
        kObstacleShapeCapsule = 0,
        kObstacleShapeBox = 1,
    };
    enum ChangeFlags : uint8_t
    {
        kChangedPosition = 1 << 0,
        kChangedRotation = 1 << 1,
        kChangedScale = 1 << 2,
        kForceUpdate = 1 << 3,
    };

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Settings. Sizes are half extents (a capsule: x the radius, y the half height); negative or
    // non-finite values are refused with an error. A change of shape, size, centre or carving
    // redoes the carving at the next update.
    int32_t GetShape() const { return m_Shape; }
    void SetShape(int32_t shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    bool GetCarving() const { return m_Carve != 0; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary != 0; }
    void SetCarveOnlyStationary(bool onlyStationary);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold);
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float seconds);
    // What the crowd is told the obstacle moves with: how fast its world centre moved between the
    // two latest frames of UpdateVelocity (zero until it has two).
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // The manager's side, once a frame with the frame's time.
    void UpdateState(float deltaTime);
    // Measures the velocity at the frame's time; a second call at the same time keeps the first.
    void UpdateVelocity(double time);
    bool HasMoved(float threshold) const;
    void CacheTransform();
    Vector3f GetScaledSize() const;
    void GetWorldShape(Vector3f& outCentre, Vector3f& outAxisX, Vector3f& outAxisY, Vector3f& outAxisZ) const;
    bool IsMoving() const { return m_Moving != 0; }
    float GetStillTime() const { return m_StillTime; }
    uint8_t GetChangeFlags() const { return m_ChangeFlags; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }
    int32_t GetCarveVersion() const override { return m_CarveVersion; }
    void FillCarveRecord(CarveShape& outRecord) const override;

private:
    // The transform's changes since the cache, as change flags.
    void DetectTransformChanges();

    int32_t m_ManagerIndex = -1;
    int32_t m_Shape = kObstacleShapeBox;
    Vector3f m_Center{0, 0, 0};
    Vector3f m_Size{0.5f, 0.5f, 0.5f};
    uint8_t m_Carve = 0;
    uint8_t m_CarveOnlyStationary = 1;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_SampledCentre{0, 0, 0};
    double m_SampledTime = 0.0;
    bool m_HasSample = false;
    Vector3f m_CachedPosition{0, 0, 0};
    Quaternionf m_CachedRotation{0, 0, 0, 1};
    Vector3f m_CachedScale{1, 1, 1};
    float m_CachedScaledSizeSqr = 0.0f;
    uint8_t m_ChangeFlags = kForceUpdate;
    int32_t m_Moving = 0;
    float m_StillTime = 0.0f;
    int32_t m_CarveVersion = 0;
};
