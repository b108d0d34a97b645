#pragma once
// How hard an agent looks for an avoiding velocity: the weights of the sampler's penalty and the
// shape of its sampling pattern. The crowd keeps one entry per avoidance quality.
#include <cstdint>

struct AvoidanceQualityParams
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float timeOfImpactWeight = 2.0f;
    uint8_t angularDivisions = 7;
    uint8_t rings = 3;
    uint8_t refinementDepth = 3;
};
