#pragma once
// Internal-call bodies of the math value types: TevraEngine.Vector3, TevraEngine.Quaternion and
// TevraEngine.Mathf. They wrap the engine's vector and quaternion routines and add the clamping,
// normalisation and degenerate-direction fallback that scripts rely on. Values cross by address.

void Vector3_Slerp_Injected(const void* a, const void* b, float t, void* result);

void Quaternion_FromToRotation_Injected(const void* from, const void* to, void* result);
void Quaternion_Inverse_Injected(const void* rotation, void* result);
void Quaternion_Lerp_Injected(const void* a, const void* b, float t, void* result);
void Quaternion_Internal_FromEulerRad_Injected(const void* euler, void* result);
void Quaternion_Internal_ToEulerRad_Injected(const void* rotation, void* result);
void Quaternion_LookRotation_Injected(const void* forward, const void* upwards, void* result);

float Mathf_GammaToLinearSpace(float value);
