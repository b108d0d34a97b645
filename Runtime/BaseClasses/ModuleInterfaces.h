#pragma once
// Global interface slots through which the core reaches optional modules. Each slot is null
// until the module that provides the interface stores it at start-up; callers test for null
// and skip the module's work when it is absent. Plain loads and stores, set on the main thread
// during start-up.
class IPhysics;
class IRaycast;
class IPhysics2D;
class IAnimation;
class IAnimationStateNetworkProvider;
class IParticleSystem;
class IAudio;
class IEnlighten;
class IWind;
class IXRPreInit;
class IManagedSerialization;
class ICulling;
class ITerrainManager;
class IAssetBundle;
class IVRDeviceShim;

IPhysics* GetPhysicsInterface();
void SetPhysicsInterface(IPhysics* physics);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);
// Not set in this build.
IPhysics2D* GetPhysics2DInterface();
IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IParticleSystem* GetParticlesInterface();
void SetParticlesInterface(IParticleSystem* particles);
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* enlighten);
// The wind manager's constructor sets it (Runtime/Misc/IWind.h has the interface).
IWind* GetIWind();
void SetIWind(IWind* wind);
// Setter only: read by XR start-up through its own path.
void SetXRPreInit(IXRPreInit* preInit);
// Not set in this build.
IManagedSerialization* GetManagedSerializationInterface();
ICulling* GetCullingInterface();
ITerrainManager* GetTerrainInterface();
IAssetBundle* GetAssetBundleModule();
IVRDeviceShim* GetVRDeviceShim();
