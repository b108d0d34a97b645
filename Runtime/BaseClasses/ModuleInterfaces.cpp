/*
 * Holds one raw pointer per module interface in file-local storage, so the core and a module meet
 * only through these functions and neither needs the other's class definition here. A setter
 * replaces the pointer without deleting the old object, and callers that kept an earlier result
 * are not told. The provider therefore has to keep its object alive while the slot points to it.
 */
#include "Runtime/BaseClasses/ModuleInterfaces.h"

namespace
{
// Constant initialisation sets these before any constructor of a static object runs, so an
// interface stored that early is not reset to null later.
IPhysics* s_Physics = nullptr;
IRaycast* s_Raycast = nullptr;
IPhysics2D* s_Physics2D = nullptr;
IAnimation* s_Animation = nullptr;
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
IParticleSystem* s_Particles = nullptr;
IAudio* s_Audio = nullptr;
IEnlighten* s_Enlighten = nullptr;
IWind* s_Wind = nullptr;
IXRPreInit* s_XRPreInit = nullptr;
IManagedSerialization* s_ManagedSerialization = nullptr;
ICulling* s_Culling = nullptr;
ITerrainManager* s_Terrain = nullptr;
IAssetBundle* s_AssetBundle = nullptr;
IVRDeviceShim* s_VRDeviceShim = nullptr;
} // namespace

IPhysics* GetPhysicsInterface()
{
    return s_Physics;
}
void SetPhysicsInterface(IPhysics* physics)
{
    s_Physics = physics;
}
IRaycast* GetRaycastInterface()
{
    return s_Raycast;
}
void SetRaycastInterface(IRaycast* raycast)
{
    s_Raycast = raycast;
}
IPhysics2D* GetPhysics2DInterface()
{
    return s_Physics2D;
}
IAnimation* GetAnimationInterface()
{
    return s_Animation;
}
void SetAnimationInterface(IAnimation* animation)
{
    s_Animation = animation;
}
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return s_AnimationStateNetworkProvider;
}
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    s_AnimationStateNetworkProvider = provider;
}
IParticleSystem* GetParticlesInterface()
{
    return s_Particles;
}
void SetParticlesInterface(IParticleSystem* particles)
{
    s_Particles = particles;
}
IAudio* GetIAudio()
{
    return s_Audio;
}
void SetIAudio(IAudio* audio)
{
    s_Audio = audio;
}
IEnlighten* GetIEnlighten()
{
    return s_Enlighten;
}
void SetIEnlighten(IEnlighten* enlighten)
{
    s_Enlighten = enlighten;
}
IWind* GetIWind()
{
    return s_Wind;
}
void SetIWind(IWind* wind)
{
    s_Wind = wind;
}
void SetXRPreInit(IXRPreInit* preInit)
{
    s_XRPreInit = preInit;
}
// This getter and the four below read file-local slots that no function here stores to, so they
// return null.
IManagedSerialization* GetManagedSerializationInterface()
{
    return s_ManagedSerialization;
}
ICulling* GetCullingInterface()
{
    return s_Culling;
}
ITerrainManager* GetTerrainInterface()
{
    return s_Terrain;
}
IAssetBundle* GetAssetBundleModule()
{
    return s_AssetBundle;
}
IVRDeviceShim* GetVRDeviceShim()
{
    return s_VRDeviceShim;
}
