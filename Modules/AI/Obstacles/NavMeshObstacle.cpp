/*
 * Follows a box or capsule obstacle from frame to frame and decides when its carving is out of
 * date. Loading and the shape setters raise kForceUpdate; UpdateState adds the transform's
 * changes, weighs them against the cached pose and raises m_CarveVersion when the carving has to
 * be redone. CacheTransform takes over the new pose and clears the flags, so it has to follow the
 * tests that read them. FillCarveRecord supplies the world shape and bounds, while UpdateVelocity
 * keeps its own samples of the centre. A m_ManagerIndex of -1 means not registered.
 */
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include <algorithm>
#include <cmath>
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Obstacles/ObstacleShape.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
bool IsValidSize(const Vector3f& v)
{
    // Zero extents pass, so a flat shape is a legal setting.
    return IsFinite(v) && v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Shape = kObstacleShapeBox;
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(0.5f, 0.5f, 0.5f);
    m_Carve = 0;
    m_CarveOnlyStationary = 1;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored values are repaired rather than trusted.
    if (m_Shape != kObstacleShapeCapsule)
        m_Shape = kObstacleShapeBox;
    if (!IsFinite(m_Center))
        m_Center = Vector3f(0, 0, 0);
    // Negative sizes are taken by their magnitude first. The second test catches what that can't
    // mend, infinities and NaN, and replaces the whole vector: (-1, 2, 3) loads as (1, 2, 3), but
    // one NaN gives (0.5, 0.5, 0.5).
    if (!IsValidSize(m_Size))
        m_Size = Vector3f(std::fabs(m_Size.x), std::fabs(m_Size.y), std::fabs(m_Size.z));
    if (!IsValidSize(m_Size))
        m_Size = Vector3f(0.5f, 0.5f, 0.5f);
    // The comparison is negated so that NaN, for which >= is false, is replaced too.
    if (!(m_MoveThreshold >= 0.0f) || !std::isfinite(m_MoveThreshold))
        m_MoveThreshold = 0.1f;
    if (!(m_TimeToStationary >= 0.0f) || !std::isfinite(m_TimeToStationary))
        m_TimeToStationary = 0.5f;
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    // An index other than -1 marks a registered obstacle, so a repeated call does not register it
    // twice.
    if (manager == nullptr || m_ManagerIndex != -1)
        return;
    manager->RegisterObstacle(*this, m_ManagerIndex);
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::RemoveFromManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterObstacle(m_ManagerIndex);
    // Cleared even when the manager is gone, so that a later AddToManager registers afresh.
    // Dropping the sample keeps the next velocity from spanning the time spent unregistered.
    m_ManagerIndex = -1;
    m_Moving = 0;
    m_StillTime = 0.0f;
    m_Velocity = Vector3f(0, 0, 0);
    m_HasSample = false;
}

void NavMeshObstacle::SetShape(int32_t shape)
{
    if (shape != kObstacleShapeCapsule && shape != kObstacleShapeBox)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "NavMeshObstacle shape must be 0 (capsule) or 1 (box), not %d", shape);
        return;
    }
    m_Shape = shape;
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    if (!IsFinite(center))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "NavMeshObstacle center must be finite");
        return;
    }
    m_Center = center;
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::SetSize(const Vector3f& size)
{
    if (!IsValidSize(size))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "NavMeshObstacle size must be finite and not negative (%g, %g, %g)",
                               size.x, size.y, size.z);
        return;
    }
    m_Size = size;
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    // Setting the same value again must not raise kForceUpdate, which would redo the carving for
    // nothing.
    if (m_Carve == uint8_t(carve))
        return;
    m_Carve = uint8_t(carve);
    m_ChangeFlags |= kForceUpdate;
}

void NavMeshObstacle::SetCarveOnlyStationary(bool onlyStationary)
{
    // Needs no forced update, because UpdateState reads the value on each call and picks its
    // branch by it.
    m_CarveOnlyStationary = uint8_t(onlyStationary);
}

void NavMeshObstacle::SetMoveThreshold(float threshold)
{
    if (!(threshold >= 0.0f) || !std::isfinite(threshold))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "NavMeshObstacle move threshold must be finite and not negative");
        return;
    }
    m_MoveThreshold = threshold;
}

void NavMeshObstacle::SetTimeToStationary(float seconds)
{
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "NavMeshObstacle time to stationary must be finite and not negative");
        return;
    }
    m_TimeToStationary = seconds;
}

void NavMeshObstacle::UpdateVelocity(double time)
{
    Vector3f centre, axisX, axisY, axisZ;
    GetWorldShape(centre, axisX, axisY, axisZ);
    // A repeated time would otherwise reach the else branch and wipe the velocity just measured.
    if (m_HasSample && time == m_SampledTime)
        return;
    if (m_HasSample && time > m_SampledTime)
    {
        // A centre going from x 1 to x 2 between times 10.0 and 10.5 moves at 2 units a second.
        // The times are subtracted as doubles before narrowing, so small steps survive at large
        // times. A step so short that the quotient overflows gives zero velocity.
        const Vector3f velocity = (centre - m_SampledCentre) / float(time - m_SampledTime);
        m_Velocity = IsFinite(velocity) ? velocity : Vector3f(0, 0, 0);
    }
    else
        m_Velocity = Vector3f(0, 0, 0); // the first frame, or a clock that went back
    m_SampledCentre = centre;
    m_SampledTime = time;
    m_HasSample = true;
}

Vector3f NavMeshObstacle::GetScaledSize() const
{
    const Transform* transform = QueryTransform();
    // Absolute values keep a mirrored scale from making the extents negative.
    const Vector3f s = transform != nullptr ? Abs(transform->GetWorldScaleLossy()) : Vector3f(1, 1, 1);
    if (m_Shape == kObstacleShapeCapsule)
    {
        // A capsule has a single radius, so the larger of the x and z scales applies: scale (2, 1,
        // 3) with size (0.5, 1, 0.5) gives radius 1.5 and half height 1.
        const float r = std::max(s.x, s.z) * m_Size.x;
        return Vector3f(r, s.y * m_Size.y, r);
    }
    return Vector3f(s.x * m_Size.x, s.y * m_Size.y, s.z * m_Size.z);
}

void NavMeshObstacle::GetWorldShape(Vector3f& outCentre, Vector3f& outAxisX, Vector3f& outAxisY,
                                    Vector3f& outAxisZ) const
{
    const Transform* transform = QueryTransform();
    if (transform == nullptr)
    {
        outCentre = m_Center;
        outAxisX = Vector3f(1, 0, 0);
        outAxisY = Vector3f(0, 1, 0);
        outAxisZ = Vector3f(0, 0, 1);
        return;
    }
    outCentre = transform->TransformPoint(m_Center);
    // The axes come from the rotation alone. The scale enters through GetScaledSize, and taking it
    // here too would count it twice.
    const Quaternionf rotation = transform->GetRotation();
    outAxisX = RotateVectorByQuaternion(rotation, Vector3f(1, 0, 0));
    outAxisY = RotateVectorByQuaternion(rotation, Vector3f(0, 1, 0));
    outAxisZ = RotateVectorByQuaternion(rotation, Vector3f(0, 0, 1));
}

void NavMeshObstacle::FillCarveRecord(CarveShape& outRecord) const
{
    outRecord.kind = m_Shape == kObstacleShapeCapsule ? kCarveShapeCapsule : kCarveShapeBox;
    GetWorldShape(outRecord.center, outRecord.xAxis, outRecord.yAxis, outRecord.zAxis);
    outRecord.extents = GetScaledSize();
    // The extents run along the shape's own axes, while the bounds need them along the world's.
    // The leading :: reaches the namespace, since inside this class the plain name means the enum.
    const Vector3f half = m_Shape == kObstacleShapeCapsule
                              ? ::ObstacleShape::CapsuleExtents(outRecord.extents, outRecord.yAxis)
                              : ::ObstacleShape::BoxExtents(outRecord.extents, outRecord.xAxis, outRecord.yAxis,
                                                          outRecord.zAxis);
    outRecord.boundsMin = outRecord.center - half;
    outRecord.boundsMax = outRecord.center + half;
}

void NavMeshObstacle::CacheTransform()
{
    if (const Transform* transform = QueryTransform())
    {
        m_CachedPosition = transform->GetPosition();
        m_CachedRotation = transform->GetRotation();
        m_CachedScale = transform->GetWorldScaleLossy();
    }
    // HasMoved uses this squared size to turn an angle or a change of scale into a distance. The
    // flags are cleared even without a transform, or a forced update would repeat each frame.
    m_CachedScaledSizeSqr = SqrMagnitude(GetScaledSize());
    m_ChangeFlags = 0;
}

void NavMeshObstacle::DetectTransformChanges()
{
    const Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    // Compared with the cached pose rather than last frame's, so a slow drift adds up until it
    // passes the threshold. The tests are exact; HasMoved applies the tolerance.
    if (transform->GetPosition() != m_CachedPosition)
        m_ChangeFlags |= kChangedPosition;
    if (transform->GetRotation() != m_CachedRotation)
        m_ChangeFlags |= kChangedRotation;
    if (transform->GetWorldScaleLossy() != m_CachedScale)
        m_ChangeFlags |= kChangedScale;
}

// Relies on the flags, so DetectTransformChanges has to run first. Position, rotation and scale
// are each held against the threshold on their own, not summed.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if ((m_ChangeFlags & kForceUpdate) != 0)
        return true;
    const Transform* transform = QueryTransform();
    if (transform == nullptr)
        return false;
    // Squared to spare the square roots: a threshold of 0.1 gives 0.01, which a shift of 0.2
    // passes with 0.04.
    const float limit = threshold * threshold;
    if ((m_ChangeFlags & kChangedPosition) != 0 && SqrMagnitude(transform->GetPosition() - m_CachedPosition) > limit)
        return true;
    if ((m_ChangeFlags & kChangedRotation) != 0)
    {
        // A turn moves the corners by about the angle times the size.
        const float cosine = std::min(std::fabs(Dot(m_CachedRotation, transform->GetRotation())), 1.0f);
        // The dot product of two unit quaternions is the cosine of half the turn. Its sign is
        // dropped because q and -q are the same rotation, and the cap at 1 keeps rounding from
        // pushing acos out of its domain.
        const float angle = 2.0f * std::acos(cosine);
        if (angle * angle * m_CachedScaledSizeSqr * SqrMagnitude(m_CachedScale) > limit)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) != 0 &&
        m_CachedScaledSizeSqr * SqrMagnitude(m_CachedScale - transform->GetWorldScaleLossy()) > limit)
        return true;
    return false;
}

// Forced updates aside, an obstacle that carves only when stationary raises the version twice for
// each motion, when it starts and when it has rested long enough. Otherwise each move past the
// threshold raises it.
void NavMeshObstacle::UpdateState(float deltaTime)
{
    DetectTransformChanges();
    if ((m_ChangeFlags & kForceUpdate) != 0)
    {
        ++m_CarveVersion;
        // Clears the flags, so HasMoved answers false below and the same change is not counted
        // twice.
        CacheTransform();
    }
    // The floor keeps a threshold of 0 from taking rounding noise for motion.
    const float threshold = std::max(m_MoveThreshold, 1e-5f);
    if (m_CarveOnlyStationary == 0)
    {
        if (HasMoved(threshold))
        {
            ++m_CarveVersion;
            CacheTransform();
        }
        m_Moving = 0;
        m_StillTime = 0.0f;
    }
    else if (m_Moving != 0)
    {
        // A moving obstacle is held to a tenth of the threshold: with 0.1, a shift of 0.02
        // restarts the wait, though it would not have started a motion.
        if (!HasMoved(std::max(m_MoveThreshold * 0.1f, 1e-5f)))
        {
            m_StillTime += deltaTime;
            // The limit has to be passed, not just reached: with 0.5 seconds and frames of 0.25,
            // the third still frame ends the motion.
            if (m_StillTime > m_TimeToStationary)
            {
                m_Moving = 0;
                ++m_CarveVersion;
            }
        }
        else
        {
            m_StillTime = 0.0f;
            CacheTransform();
        }
    }
    else if (HasMoved(threshold))
    {
        m_Moving = 1;
        m_StillTime = 0.0f;
        ++m_CarveVersion;
        CacheTransform();
    }
}

template <class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(int16_t{1}); })
        transfer.SetVersion(kStoredVersion);
    transfer.Align();
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    // The two single bytes before this would leave the floats that follow unaligned.
    transfer.Align();
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
}

// An identifier no other class uses.
IMPLEMENT_OBJECT_CLASS(NavMeshObstacle, 1860, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
