#pragma once
// TevraEngine.SocialPlatforms.ScoreRange: the places a leaderboard query asks for, the first
// (from 1) and how many.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine::SocialPlatforms
{
struct ScoreRange
{
    OSK_STRUCT;
    int32_t from;
    int32_t count;

    void Ctor(int32_t fromValue, int32_t valueCount);
};
} // namespace TevraEngine::SocialPlatforms
