#pragma once
// Internal-call bodies through which script code builds and runs playable graphs: graphs, script
// playables (a node carrying a script behaviour), script outputs and connections. Handles pass by
// address as untyped pointers (HPlayableGraph, HPlayable, HPlayableOutput: pointer, version);
// an invalid handle raises ArgumentException.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct String;
}

void PlayableGraph_Create_Injected(osk::String* name, void* result);
void PlayableGraph_Play_Injected(void* graph);
void PlayableGraph_Stop_Injected(void* graph);
void PlayableGraph_Destroy_Injected(void* graph);
ScriptingBool PlayableGraph_IsValid_Injected(void* graph);
ScriptingBool PlayableGraph_IsPlaying_Injected(void* graph);
void PlayableGraph_Evaluate_Injected(void* graph, float deltaTime);
int32_t PlayableGraph_GetPlayableCount_Injected(void* graph);
int32_t PlayableGraph_GetOutputCount_Injected(void* graph);
ScriptingBool PlayableGraph_Connect_Injected(void* graph, void* source, int32_t sourceOutputPort, void* destination,
                                             int32_t destinationInputPort);
void PlayableGraph_DestroyPlayable_Injected(void* graph, void* playable);
void ScriptPlayable_Create_Injected(void* graph, osk::Object* behaviour, int32_t inputCount, void* result);
void ScriptPlayableOutput_Create_Injected(void* graph, osk::String* name, void* result);
void PlayableOutputHandle_SetSourcePlayable_Injected(void* output, void* playable, int32_t port);
ScriptingBool PlayableOutputHandle_IsValid_Injected(void* output);
void PlayableHandle_SetInputWeight_Injected(void* playable, int32_t input, float weight);
void PlayableHandle_SetDelay_Injected(void* playable, double delay);
double PlayableHandle_GetTime_Injected(void* playable);
