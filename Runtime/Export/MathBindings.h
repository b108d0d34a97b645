#pragma once
// Internal-call bodies of the math value types: TevraEngine.Vector3, TevraEngine.Quaternion and
// TevraEngine.Mathf. They wrap the engine's vector and quaternion routines and add the clamping,
// normalisation and degenerate-direction fallback that scripts rely on. Values cross by address.
struct Vector3f;
struct Quaternionf;

void Vector3_Slerp_Injected(const Vector3f* a, const Vector3f* b, float t, Vector3f* result);

void Quaternion_FromToRotation_Injected(const Vector3f* from, const Vector3f* to, Quaternionf* result);
void Quaternion_Inverse_Injected(const Quaternionf* rotation, Quaternionf* result);
void Quaternion_Lerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result);
void Quaternion_Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* result);
void Quaternion_Internal_ToEulerRad_Injected(const Quaternionf* rotation, Vector3f* result);
void Quaternion_LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result);

float Mathf_GammaToLinearSpace(float value);
