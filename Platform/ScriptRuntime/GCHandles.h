#pragma once
// Handles: how memory the collector does not scan refers to script objects. A strong handle
// keeps its target alive (targets never move, so strong handles are also pinned); a weak handle
// follows its target until the collector reclaims it and reads null from then on.
//
//   uint32_t handle = osk::NewStrongHandle(object);
//   ...
//   osk::Object* again = osk::GetHandleTarget(handle);
//   osk::FreeHandle(handle);
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
// 0 is never a handle.
inline constexpr uint32_t kNoHandle = 0;

uint32_t NewStrongHandle(Object* object);
uint32_t NewWeakHandle(Object* object);
// The target; null for a collected weak target, a freed handle or kNoHandle.
Object* GetHandleTarget(uint32_t handle);
// Points a live handle at another object.
void SetHandleTarget(uint32_t handle, Object* object);
bool IsWeakHandle(uint32_t handle);
// Frees a handle; kNoHandle and handles already freed are ignored.
void FreeHandle(uint32_t handle);
uint32_t GetLiveHandleCount();

// Sets up the tables; part of StartCollector.
void InitializeHandleTables();
} // namespace osk
