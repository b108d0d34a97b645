#pragma once
// Scene queries: what they ask for (hit flags, query flags, filter data and the host's filter
// callback) and how they answer (hit records delivered to a hit callback). A callback keeps the
// closest blocking hit in `block` and hands touching hits over in batches of its touch buffer's
// size through processTouches; answering false there ends the query.
//
//   PxRaycastBuffer closest;                                    // block only
//   scene->raycast(origin, direction, 100.0f, closest);
//   if (closest.hasBlock) ... closest.block.distance ...
#include <cfloat>
#include <cstdint>
#include "Platform/PhysicsKit/PxFiltering.h"
#include "Platform/PhysicsKit/PxMath.h"

namespace physx
{
class PxRigidActor;
class PxShape;

struct PxHitFlag
{
    enum Enum : uint16_t
    {
        ePOSITION = 1,
        eNORMAL = 2,
        eDISTANCE = 4,
        eUV = 8,
        eASSUME_NO_INITIAL_OVERLAP = 16,
        eMESH_MULTIPLE = 32,
        eMESH_ANY = 64,
        eMESH_BOTH_SIDES = 128,
        ePRECISE_SWEEP = 256,
        eMTD = 512,
        eFACE_INDEX = 1024,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE | eFACE_INDEX,
    };
};
typedef uint16_t PxHitFlags;

struct PxQueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1,
        eDYNAMIC = 2,
        ePREFILTER = 4,
        ePOSTFILTER = 8,
        eANY_HIT = 16,
        eNO_BLOCK = 32,
    };
};
typedef uint16_t PxQueryFlags;

struct PxQueryHitType
{
    enum Enum : int
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxQueryFilterData
{
    PxQueryFilterData() = default;
    PxQueryFilterData(const PxFilterData& data_, PxQueryFlags flags_) : data(data_), flags(flags_) {}
    explicit PxQueryFilterData(PxQueryFlags flags_) : flags(flags_) {}
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
};

struct PxQueryHit
{
    PxRigidActor* actor = nullptr;
    PxShape* shape = nullptr;
    uint32_t faceIndex = 0xFFFFFFFFu; // the triangle's index in a triangle-mesh shape
};

struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags = 0;
    PxVec3 position;
    PxVec3 normal;
    float distance = FLT_MAX;
};

struct PxRaycastHit : PxLocationHit
{
    float u = 0.0f;
    float v = 0.0f;
};

struct PxOverlapHit : PxQueryHit
{
};

struct PxSweepHit : PxLocationHit
{
};

// Decides per candidate shape (pre-filter, before the exact test) and per hit (post-filter)
// whether it counts, and how.
class PxQueryFilterCallback
{
public:
    virtual ~PxQueryFilterCallback() {}
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
};

template <class HitType>
struct PxHitCallback
{
    PxHitCallback(HitType* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() {}
    // A full touch buffer (or the query's end); false ends the query.
    virtual bool processTouches(const HitType* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// A callback that keeps what fits: the block and, with a buffer, the first touches.
template <class HitType>
struct PxHitBuffer : PxHitCallback<HitType>
{
    explicit PxHitBuffer(HitType* touchBuffer = nullptr, uint32_t touchCapacity = 0)
        : PxHitCallback<HitType>(touchBuffer, touchCapacity)
    {
    }
    bool processTouches(const HitType*, uint32_t) override { return false; }
    uint32_t getNbTouches() const { return this->nbTouches; }
};

template <class HitType, uint32_t N>
struct PxHitBufferN : PxHitBuffer<HitType>
{
    PxHitBufferN() : PxHitBuffer<HitType>(hits, N) {}
    HitType hits[N];
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;
template <uint32_t N>
using PxOverlapBufferN = PxHitBufferN<PxOverlapHit, N>;
} // namespace physx
