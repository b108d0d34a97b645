#pragma once
// The playable graph's nodes and outputs, as far as this build uses them: no code creates
// graphs yet, so only what the audio playables' release walk reads is here (connections, flags,
// the playable type, an output's source). The director core's full objects take their place.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class Playable;

// What the release walk knows at a playable: the nearest audio ancestor and the output port of
// the child that leads back to its parent (-1 when the child has one output).
struct PlayableVisitRecord
{
    Playable* playable = nullptr;
    Playable* audioAncestor = nullptr;
    int32_t port = -1;
};

struct PlayableInput
{
    Playable* source = nullptr; // null when unconnected
    float weight = 0.0f;
    int32_t sourcePort = -1;
};

enum PlayableFlags : uint32_t
{
    kPlayableDestroyed = 1u << 1,
    kPlayablePassthrough = 1u << 11, // the traversal follows only the input of the port it came by
};

enum PlayableType : int32_t
{
    kPlayableTypeGeneric = 0,
    kPlayableTypeAudio = 1,
};

class Playable
{
public:
    Playable();
    virtual ~Playable();
    // Audio playables let go of what they made on the audio kit before their inputs are visited.
    virtual void CleanupAudio(const PlayableVisitRecord& visit) { (void)visit; }

    dynamic_array<PlayableInput> m_Inputs;
    dynamic_array<Playable*> m_Outputs;
    uint32_t m_Flags = 0;
    int32_t m_PlayableType = kPlayableTypeGeneric;
};

class PlayableOutput
{
public:
    virtual ~PlayableOutput();

    Playable* m_SourcePlayable = nullptr;
    int32_t m_SourcePort = 0;
};
