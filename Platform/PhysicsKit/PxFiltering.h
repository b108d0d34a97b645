#pragma once
// Pair filtering: the four words of filter data every shape carries, the attributes the kit
// adds for the shape's actor, and the host's filter shader that decides for every new pair of
// shapes whether it is simulated and which events it reports.
#include <cstdint>

namespace physx
{
struct PxFilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    PxFilterData() = default;
    PxFilterData(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : word0(w0), word1(w1), word2(w2), word3(w3) {}
    bool operator==(const PxFilterData& o) const
    {
        return word0 == o.word0 && word1 == o.word1 && word2 == o.word2 && word3 == o.word3;
    }
};

typedef uint32_t PxFilterObjectAttributes;

struct PxFilterObjectType
{
    enum Enum : uint32_t
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

struct PxFilterObjectFlag
{
    enum Enum : uint32_t
    {
        eKINEMATIC = 0x10,
        eTRIGGER = 0x20,
    };
};

// What the shader answers: 0 keep the pair, eKILL drop it for good, eSUPPRESS ignore it while
// the shapes overlap.
struct PxFilterFlag
{
    enum Enum : uint32_t
    {
        eDEFAULT = 0,
        eKILL = 1,
        eSUPPRESS = 2,
        eCALLBACK = 4,
        eNOTIFY = 12,
    };
};
typedef uint32_t PxFilterFlags;

// Requests of a pair that passes the filter.
struct PxPairFlag
{
    enum Enum : uint32_t
    {
        eSOLVE_CONTACT = 1,
        eMODIFY_CONTACTS = 2,
        eNOTIFY_TOUCH_FOUND = 4,
        eNOTIFY_TOUCH_PERSISTS = 8,
        eNOTIFY_TOUCH_LOST = 16,
        eNOTIFY_TOUCH_CCD = 32,
        eNOTIFY_THRESHOLD_FORCE_FOUND = 64,
        eNOTIFY_THRESHOLD_FORCE_PERSISTS = 128,
        eNOTIFY_THRESHOLD_FORCE_LOST = 256,
        eNOTIFY_CONTACT_POINTS = 512,
        eDETECT_DISCRETE_CONTACT = 1024,
        eDETECT_CCD_CONTACT = 2048,
    };
};
typedef uint32_t PxPairFlags;

// Called on the threads that run the step, for every new pair of simulation shapes.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                  PxPairFlags& pairFlags, const void* constantBlock,
                                                  uint32_t constantBlockSize);
} // namespace physx
