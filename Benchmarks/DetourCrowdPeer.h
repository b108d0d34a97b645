#pragma once
// dtCrowd on Detour tiles rebuilt from our tile blocks, behind an interface free of Detour's
// names (its crowd types clash with the engine's). Only CrowdBenchmarks uses it.
#if TEVRA_HAVE_DETOUR
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Math/Vector3.h"

class DetourCrowdPeer
{
public:
    // One agent per start, each sent to its target, with the engine agent's radius, height,
    // acceleration and speed; paths are planned before this returns.
    DetourCrowdPeer(const std::vector<std::vector<uint8_t>>& tiles, float tileSide, const std::vector<Vector3f>& starts,
                    const std::vector<Vector3f>& targets, float radius, float height, float acceleration, float speed);
    ~DetourCrowdPeer();
    DetourCrowdPeer(const DetourCrowdPeer&) = delete;
    DetourCrowdPeer& operator=(const DetourCrowdPeer&) = delete;

    bool IsValid() const { return m_Valid; }
    void Update(float dt);
    bool Position(size_t agent, Vector3f& out) const;
    void SetTarget(size_t agent, const Vector3f& target);

private:
    struct Detour;
    Detour* m_Detour = nullptr;
    bool m_Valid = false;
};
#endif
