#pragma once
// Liveness calculation: which objects of a class are reachable from given roots and from the
// static fields of every class. Objects are followed through the fields the class metadata
// describes; the collector is held off for the whole calculation.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct LivenessState;
// Receives found objects in batches of at most the capacity.
typedef void (*LivenessRegisterCallback)(Object** objects, int32_t count, void* userData);
typedef void (*LivenessWorldCallback)();

// filter: only objects of this class (or derived from it) are reported; null reports all.
LivenessState* LivenessBegin(Class* filter, int32_t capacity, LivenessRegisterCallback callback, void* userData,
                             LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld);
// Each walk reports what it found before it returns (objects found by an earlier walk are not
// reported again).
void LivenessFromRoot(Object* root, LivenessState* state);
void LivenessFromStatics(LivenessState* state);
// Reports what is left and frees the state.
void LivenessEnd(LivenessState* state);
// The user data given to LivenessBegin; null for a null state.
void* GetLivenessUserData(const LivenessState* state);
} // namespace osk
