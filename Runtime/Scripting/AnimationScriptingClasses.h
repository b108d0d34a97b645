#pragma once
// The handles on the animation module's script classes ("TevraEngine.AnimationModule.dll"): the
// classes whose objects the module creates for scripts and the attributes it recognises.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_ANIMATION_SCRIPTING_CLASSES(X) \
    X(kRequiredClassEntry, "TevraEngine", "AnimationEvent", nullptr, animationEvent) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "AimConstraint", nullptr, aimConstraint) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationClipPlayable", nullptr, animationClipPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationLayerMixerPlayable", nullptr, animationLayerMixerPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationMixerPlayable", nullptr, animationMixerPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationMotionXToDeltaPlayable", nullptr, animationMotionXToDeltaPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationOffsetPlayable", nullptr, animationOffsetPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationPlayableOutput", nullptr, animationPlayableOutput) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationPosePlayable", nullptr, animationPosePlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimationRemoveScalePlayable", nullptr, animationRemoveScalePlayable) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "AnimatorControllerPlayable", nullptr, animatorControllerPlayable) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "ConstraintSource", nullptr, constraintSource) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "LookAtConstraint", nullptr, lookAtConstraint) \
    X(kRequiredClassEntry, "TevraEngine.Animations", "NotKeyableAttribute", nullptr, notKeyableAttribute) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "ParentConstraint", nullptr, parentConstraint) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "PositionConstraint", nullptr, positionConstraint) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "RotationConstraint", nullptr, rotationConstraint) \
    X(kOptionalClassEntry, "TevraEngine.Animations", "ScaleConstraint", nullptr, scaleConstraint) \
    X(kOptionalClassEntry, "TevraEngine", "AnimationState", nullptr, animationState) \
    X(kOptionalClassEntry, "TevraEngine", "Animator", nullptr, animator) \
    X(kOptionalClassEntry, "TevraEngine", "AnimatorClipInfo", nullptr, animatorClipInfo) \
    X(kOptionalClassEntry, "TevraEngine", "AnimatorControllerParameter", nullptr, animatorControllerParameter) \
    X(kOptionalClassEntry, "TevraEngine", "AnimatorOverrideController", nullptr, animatorOverrideController) \
    X(kRequiredMethodEntry, "TevraEngine", "AnimatorOverrideController", "OnInvalidateOverrideController", animatorOverrideControllerOnInvalidateOverrideController) \
    X(kRequiredClassEntry, "TevraEngine", "AnimatorStateInfo", nullptr, animatorStateInfo) \
    X(kRequiredClassEntry, "TevraEngine", "AnimatorTransitionInfo", nullptr, animatorTransitionInfo) \
    X(kOptionalClassEntry, "TevraEngine", "Avatar", nullptr, avatar) \
    X(kOptionalClassEntry, "TevraEngine", "AvatarMask", nullptr, avatarMask) \
    X(kRequiredClassEntry, "TevraEngine.Experimental.Animations", "AnimationHumanStream", nullptr, animationHumanStream) \
    X(kRequiredClassEntry, "TevraEngine.Experimental.Animations", "AnimationScriptPlayable", nullptr, animationScriptPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Experimental.Animations", "AnimationStream", nullptr, animationStream) \
    X(kRequiredClassEntry, "TevraEngine", "HumanBone", nullptr, humanBone) \
    X(kOptionalClassEntry, "TevraEngine", "RuntimeAnimatorController", nullptr, runtimeAnimatorController) \
    X(kRequiredClassEntry, "TevraEngine", "SharedBetweenAnimatorsAttribute", nullptr, sharedBetweenAnimatorsAttribute) \
    X(kRequiredClassEntry, "TevraEngine", "SkeletonBone", nullptr, skeletonBone) \
    X(kRequiredClassEntry, "TevraEngine", "StateMachineBehaviour", nullptr, stateMachineBehaviour)
// clang-format on

struct AnimationScriptingClasses
{
    TEVRA_ANIMATION_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const AnimationScriptingClasses& GetAnimationScriptingClasses();
void CreateAnimationScriptingClasses();
void DestroyAnimationScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetAnimationScriptingClassesTable();
