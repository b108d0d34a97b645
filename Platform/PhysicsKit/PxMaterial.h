#pragma once
// A surface material: friction, restitution and how two materials' values combine. Materials
// are made by the physics object and kept in its list in creation order; the first one in the
// list is what shapes without a material of their own are simulated with.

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

    // Leaves the physics object's list; shapes that still name it must not be simulated again.
    void release();

    void* userData = nullptr;

private:
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};

// Combines two materials' values the way the pair's modes ask (the larger mode wins).
float PxCombineMaterialValues(float a, PxCombineMode::Enum modeA, float b, PxCombineMode::Enum modeB);
} // namespace physx
