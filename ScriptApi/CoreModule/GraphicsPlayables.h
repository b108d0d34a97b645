#pragma once
// The graphics playables of TevraEngine.Experimental.Playables as script code holds them: the
// camera, material-effect and texture-mixer playables, each a value wrapping the handle of its
// node, and the texture playable output wrapping an output handle. Two playables of one kind are
// equal when their handles are.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/PlayableHandles.h"

namespace TevraEngine::Experimental::Playables
{
struct CameraPlayable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() { return m_Handle; }
    bool Equals(CameraPlayable other) { return PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
};

struct MaterialEffectPlayable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() { return m_Handle; }
    bool Equals(MaterialEffectPlayable other) { return PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
};

struct TextureMixerPlayable
{
    OSK_STRUCT;
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() { return m_Handle; }
    bool Equals(TextureMixerPlayable other) { return PlayableHandle::op_Equality(m_Handle, other.m_Handle); }
};

struct TexturePlayableOutput
{
    OSK_STRUCT;
    PlayableOutputHandle m_Handle;

    PlayableOutputHandle GetHandle() { return m_Handle; }
};
} // namespace TevraEngine::Experimental::Playables
