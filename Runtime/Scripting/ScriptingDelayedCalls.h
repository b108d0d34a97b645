#pragma once
// Invoke, InvokeRepeating, CancelInvoke and IsInvoking of script behaviours: calls of a
// parameterless script method by name after a delay, kept by the delayed-call manager under the
// behaviour's instance ID, so that they die with the behaviour.
//
//   Scripting::InvokeDelayed(*behaviour, "Fire", 0.5f, 0.0f);     // once, in half a second
//   Scripting::InvokeDelayed(*behaviour, "Scan", 0.0f, 1.0f);     // now, then every second
//   Scripting::CancelInvoke(*behaviour, "Scan");
//
// Main thread.
class Object;

namespace Scripting
{
// A repeat interval of 0 calls once. The name is copied; a null name calls nothing when due.
void InvokeDelayed(Object& behaviour, const char* methodName, float delay, float repeatRate);
// The behaviour's calls of exactly that name (null matches only calls without a name).
void CancelInvoke(Object& behaviour, const char* methodName);
bool IsInvoking(Object& behaviour, const char* methodName);
void CancelInvokeAll(Object& behaviour);
bool IsInvokingAll(Object& behaviour);
} // namespace Scripting
