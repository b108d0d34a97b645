#pragma once
// TevraEngine.Experimental.T2D.SpriteBone: one bone of a sprite as script code sees it, the
// script form of the bones a sprite stores (its name, position, rotation, length and the index of
// its parent bone, -1 for a root). The engine attaches no behaviour to bones.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine::Experimental::T2D
{
struct SpriteBone
{
    OSK_STRUCT;
    osk::Ref<osk::String> m_Name;
    Vector3 m_Position;
    Quaternion m_Rotation;
    float m_Length;
    int32_t m_ParentId;
};
} // namespace TevraEngine::Experimental::T2D
