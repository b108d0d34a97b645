#pragma once
// The internal calls of the script classes Animation and AnimationState: each finds the native
// object behind its script object, checks its arguments, forwards to the legacy animation
// component and turns the result into a script value. Failures raise script exceptions (they
// never return): a NullReferenceException for a script object without a native one,
// TevraException "Animation State out of bounds!" for a bad index.
//
// Script code calls them on the thread that runs scripts.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Animation;
class AnimationState;

// The state's script object: the one its record holds while alive, else a new one pointing back
// at the state; null without a usable script AnimationState class.
ScriptingObjectPtr GetAnimationStateWrapper(AnimationState& state);

// The component of a script Animation; raises a NullReferenceException (empty message) for a
// null script object, or one whose native component is gone or is not an animation component.
Animation* ScriptingObjectToAnimation(ScriptingObjectPtr self);

ScriptingBool Animation_Play(osk::Object* self, osk::String* name, int32_t mode);
ScriptingBool Animation_PlayDefaultAnimation(osk::Object* self, int32_t mode);
// The state's script object, or null when no state has the name.
osk::Object* Animation_GetState(osk::Object* self, osk::String* name);
osk::Object* Animation_GetStateAtIndex(osk::Object* self, int32_t index);
int32_t Animation_GetStateCount(osk::Object* self);
// Cross-fades to the state of that name (logged when there is none), stops every state, writes
// the current pose, and whether any state plays.
void Animation_CrossFade(osk::Object* self, osk::String* name, float fadeLength, int32_t mode);
void Animation_Stop(osk::Object* self);
void Animation_Sample(osk::Object* self);
ScriptingBool Animation_get_isPlaying(osk::Object* self);
// A state's values; a state whose native record is gone raises NullReferenceException "GetRef".
// The time is the unwrapped one; the normalised time is it over the clip's length (0 for a clip
// without length).
void AnimationState_set_speed(osk::Object* self, float speed);
float AnimationState_get_speed(osk::Object* self);
float AnimationState_get_time(osk::Object* self);
void AnimationState_set_time(osk::Object* self, float time);
float AnimationState_get_normalizedTime(osk::Object* self);
void AnimationState_set_normalizedTime(osk::Object* self, float time);
float AnimationState_get_weight(osk::Object* self);
void AnimationState_set_weight(osk::Object* self, float weight);
ScriptingBool AnimationState_get_enabled(osk::Object* self);
void AnimationState_set_enabled(osk::Object* self, ScriptingBool enabled);
float AnimationState_get_length(osk::Object* self);
osk::String* AnimationState_get_name(osk::Object* self);

// Makes the calls above resolvable by the script side (the module's registration runs it).
void RegisterAnimationBindings();
