#pragma once
// TevraEngine.HideFlags: which tools and saving skip an object, as a bit set.
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace TevraEngine
{
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
OSK_ENUM(HideFlags);

osk::Class* GetHideFlagsClass();
} // namespace TevraEngine
