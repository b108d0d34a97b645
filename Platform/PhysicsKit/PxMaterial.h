#pragma once
// A surface material: friction, restitution and how two materials' values combine. Materials
// are made by the physics object and kept in its list in creation order; the first one in the
// list is what shapes without a material of their own are simulated with.
//
// A material is reference-counted: its creator holds one reference and every shape that names it
// holds one. release() gives up the creator's; the material leaves the list and is freed when the
// last shape naming it lets go, so releasing a scene never frees a material a live shape uses.
#include <cstdint>

namespace physx
{
struct PxCombineMode
{
    enum Enum : int
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};

class PxMaterial
{
public:
    PxMaterial(float staticFriction, float dynamicFriction, float restitution);
    PxMaterial(const PxMaterial&) = delete;
    PxMaterial& operator=(const PxMaterial&) = delete;

    void setStaticFriction(float value) { m_StaticFriction = value; }
    void setDynamicFriction(float value) { m_DynamicFriction = value; }
    void setRestitution(float value) { m_Restitution = value; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    float getStaticFriction() const { return m_StaticFriction; }
    float getDynamicFriction() const { return m_DynamicFriction; }
    float getRestitution() const { return m_Restitution; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }

    // Gives up the creator's reference (once; a second call is refused with a report).
    void release();
    // References held by the creator and by shapes.
    uint32_t getReferenceCount() const { return m_References; }
    void acquireReference() { ++m_References; }

    // Kit internals: a shape lets go of the material; the physics object frees what is left at
    // its own release.
    void releaseReference();
    void destroy();

    void* userData = nullptr;

private:
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
    uint32_t m_References = 1;
    bool m_CreatorReleased = false;
};

// Combines two materials' values the way the pair's modes ask (the larger mode wins).
float PxCombineMaterialValues(float a, PxCombineMode::Enum modeA, float b, PxCombineMode::Enum modeB);
} // namespace physx
