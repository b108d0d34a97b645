#pragma once
// Picks, for one agent and one frame, the velocity nearest to the one it wants that does not run
// into its neighbours, the obstacles around it or the walls near it within the prediction time.
// Filled with the surroundings as 2D shapes in the agent's own frame (x and z), then sampled
// over a pattern of candidates that is refined around the best one. Lives on a job's stack.
#include "Modules/AI/Crowd/AvoidanceQualityParams.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class VelocitySampler
{
public:
    static constexpr int kMaxShapes = 104;

    // The agent's frame: its position and the rotation of the surface under it.
    void Reset(const Vector3f& position, const Quaternionf& rotation, float radius, float height);
    void Reset();

    void AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight);
    void AddWall(const Vector3f& start, const Vector3f& end);
    // A capsule cut to the agent's height; returns the number of footprint points (0, 1 or 2).
    int AddCapsule(const Vector3f& centre, const Vector3f& size, const Vector3f& up, const Vector3f& velocity);
    void AddBox(const Vector3f& centre, const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY,
                const Vector3f& axisZ, const Vector3f& velocity);

    // The chosen velocity into out (world space); returns the number of candidates evaluated.
    int Sample(Vector3f& outVelocity, const Vector3f& currentVelocity, const Vector3f& desiredVelocity,
               const AvoidanceQualityParams& params, float desiredSpeed, float predictionTime);

    int GetCircleCount() const { return m_CircleCount; }
    int GetWallCount() const { return m_WallCount; }
    int GetThickSegmentCount() const { return m_ThickCount; }

private:
    struct Vec2
    {
        float x, z;
    };
    struct Circle
    {
        Vec2 position, velocity;
        float radius, weight;
    };
    struct Wall
    {
        Vec2 start, end;
        float weight;
    };
    struct ThickSegment
    {
        Vec2 start, end, velocity, centre, direction;
        float halfLength, radius, weight;
    };

    Vec2 ToLocalPoint(const Vector3f& world) const;
    Vec2 ToLocalDirection(const Vector3f& world) const;
    Vector3f ToLocalPoint3(const Vector3f& world) const;
    void AddLocalCircle(Vec2 position, Vec2 velocity, float radius, float weight);
    void AddLocalThickSegment(Vec2 start, Vec2 end, Vec2 velocity, float radius, float weight);
    float Penalty(Vec2 candidate, Vec2 current, Vec2 desired) const;

    Circle m_Circles[kMaxShapes];
    Wall m_Walls[kMaxShapes];
    ThickSegment m_Thick[kMaxShapes];
    AvoidanceQualityParams m_Params;
    Vector3f m_Position{0, 0, 0};
    Quaternionf m_Rotation{0, 0, 0, 1};
    Quaternionf m_InverseRotation{0, 0, 0, 1};
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_PredictionTime = 0.0f;
    float m_InvPredictionTime = 0.0f;
    float m_InvSpeed = 0.0f;
    int m_CircleCount = 0;
    int m_WallCount = 0;
    int m_ThickCount = 0;
};
