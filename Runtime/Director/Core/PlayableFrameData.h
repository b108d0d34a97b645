#pragma once
// The frame records of a graph evaluation: the native one passed down the prepare traversal
// (updated in place from playable to playable), the per-playable traversal context, and the
// record script callbacks receive by value.
#include <cstdint>
#include "Runtime/Director/Core/PlayableHandle.h"

class Playable;
class PlayableOutput;

enum PlayableEvaluationType : int32_t
{
    kEvaluateUpdate = 0,
    kEvaluateGraphStarted = 1,
    kEvaluateGraphStopped = 2,
    kEvaluateExplicit = 3,
    kEvaluateGraphDestroyed = 4,
};

struct PlayableFrameData
{
    uint64_t frameID = 0;
    double deltaTime = 0.0;
    uint64_t dspClock = 0;
    int32_t sampleRate = 0;
    float effectiveWeight = 1.0f;
    float weight = 1.0f;
    double effectiveParentDelay = 0.0;
    float effectiveParentSpeed = 1.0f;
    int32_t parentPlayState = 1;
    float effectiveSpeed = 1.0f;
    int32_t effectivePlayState = 1;
    int32_t evaluationType = kEvaluateUpdate;
    int32_t fromJob = 0;
    PlayableOutput* output = nullptr;
};

struct PlayableTraverseContext
{
    PlayableFrameData* frameData = nullptr;
    Playable* playable = nullptr;
    Playable* parent = nullptr;
    int32_t port = 0;
    int32_t reserved = 0;
    double delta = 0.0;
    float weight = 1.0f;
    bool changed = false;
};

// TevraEngine.Playables.FrameData as script callbacks receive it.
struct ScriptFrameData
{
    uint64_t frameID;
    double deltaTime;
    float weight;
    float effectiveWeight;
    double effectiveParentDelay;
    float effectiveParentSpeed;
    float effectiveSpeed;
    int32_t flags;
    HPlayableOutput output;
};
static_assert(sizeof(ScriptFrameData) == 64, "the script frame record layout");

enum ScriptFrameDataFlags : int32_t
{
    kScriptFrameEvaluate = 1,
    kScriptFrameFlag2 = 2,
    kScriptFrameFlag4 = 4,
    kScriptFrameFlag8 = 8,
    kScriptFrameDelayed = 16,
    kScriptFramePlaying = 32,
};

// The script record for the context's playable: the native values, the context's delta.
ScriptFrameData MakeScriptFrameData(const PlayableTraverseContext& context);
