// The animation module joins the engine at the static start-up walk: it registers its script
// calls and its phases. Initialisation installs the skin-matrix hook, ties clips to the states
// playing them, creates the animation and constraint managers and installs their steps in their
// player-loop systems, installs the network state provider and marks the script caches of
// state-machine classes; cleanup undoes it.
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/AnimationStateNetworkProvider.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/ConstraintManager.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/ScriptBindings/AnimationBindings.h"
#include "Modules/Animation/SkelvorAnimation.h"
#include "Modules/Animation/StateMachineScriptCache.h"
#include "Modules/Animation/human/HumanModelInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/SkinMatrixJob.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Registered = false;
bool s_Initialized = false;
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;

constexpr const char* kFixedSystem = "FixedUpdate/LegacyFixedAnimationUpdate";
constexpr const char* kFrameSystem = "PreLateUpdate/LegacyAnimationUpdate";
constexpr const char* kConstraintSystem = "PreLateUpdate/ConstraintManagerUpdate";

void AnimationSecondPhase() {}

void StartAnimationModule(void*)
{
    RegisterModule_Animation();
}
StaticCallbackNode s_StartNode(&StartAnimationModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterModule_Animation()
{
    if (s_Registered)
        return;
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetInitializePhase().Register(&InitializeAnimationModule);
    registry.GetSecondPhase().Register(&AnimationSecondPhase);
    registry.GetCleanupPhase().Register(&CleanupAnimationModule);
    RegisterAnimationBindings();
}

void InitializeAnimationModule()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    // Skinned meshes bound to an animated avatar skeleton take their bone matrices from it.
    SetSkinMatrixHook(&CalculateAnimatorSkinMatrices);
    AnimationClip::SetClipChangedCallback(&AnimationState::OnClipChanged);
    // Classes with animatable properties register their bindings through the interface at their
    // own initialisation, which follows this one.
    CreateGenericAnimationBindingCache();
    SetAnimationInterface(TEVRA_NEW(SkelvorAnimation, kMemAnimation)());
    CreateAnimationManager();
    SetPlayerLoopSystemFunction(kFixedSystem, &AnimationManager::Update);
    SetPlayerLoopSystemFunction(kFrameSystem, &AnimationManager::Update);
    s_NetworkProvider = TEVRA_NEW(AnimationStateNetworkProvider, kMemPhysics)();
    SetAnimationStateNetworkProvider(s_NetworkProvider);
    CreateConstraintManager();
    SetPlayerLoopSystemFunction(kConstraintSystem, &ConstraintManager::UpdateSystem);
    StartMarkingStateMachineScriptCaches();
}

void CleanupAnimationModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    StopMarkingStateMachineScriptCaches();
    SetSkinMatrixHook(nullptr);
    AnimationClip::SetClipChangedCallback(nullptr);
    SetPlayerLoopSystemFunction(kFixedSystem, nullptr);
    SetPlayerLoopSystemFunction(kFrameSystem, nullptr);
    DestroyAnimationManager();
    SetAnimationStateNetworkProvider(nullptr);
    TEVRA_DELETE(s_NetworkProvider, kMemPhysics);
    s_NetworkProvider = nullptr;
    SetPlayerLoopSystemFunction(kConstraintSystem, nullptr);
    DestroyConstraintManager();
    IAnimation* animation = GetAnimationInterface();
    SetAnimationInterface(nullptr);
    TEVRA_DELETE(animation, kMemAnimation);
    DestroyGenericAnimationBindingCache();
    HumanModelInfo::ReleaseExtraBoneNames();
    AnimationBinder::ReleaseTypeTrees();
}

bool IsAnimationModuleInitialized()
{
    return s_Initialized;
}
