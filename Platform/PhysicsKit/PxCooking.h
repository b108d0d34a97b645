#pragma once
// The cooking object, which turns mesh data into collision meshes. Made at start-up with
// parameters derived from the tolerance scale.
#include <cstdint>
#include "Platform/PhysicsKit/PxPhysics.h"

namespace physx
{
struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale_) : scale(scale_) {}
    PxTolerancesScale scale;
    float areaTestEpsilon = 0.06f * 0.06f;
    uint32_t meshPreprocessParams = 0;
};

class PxCooking
{
public:
    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}
    PxCooking(const PxCooking&) = delete;
    PxCooking& operator=(const PxCooking&) = delete;
    const PxCookingParams& getParams() const { return m_Params; }
    void setParams(const PxCookingParams& params) { m_Params = params; }
    void release();

private:
    PxCookingParams m_Params;
};

// Null with a report when there is no foundation or the version is not this kit's.
PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
} // namespace physx
