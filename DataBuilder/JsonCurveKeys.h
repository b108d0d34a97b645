#pragma once
// The keys of a curve in a JSON description: an array of {"time", "value"} with an optional
// "inSlope" and "outSlope" pair, times strictly increasing, each field checked and named in a
// refusal. Keys given without slopes take the tangents asked for.
//
//   std::vector<Keyframe> keys;
//   if (!ReadCurveKeys(read, *array, "curves[0]", "keys", {0.0, 1.0, 1e6}, kCurveTangentsLinear, keys)) ...
#include <string>
#include <vector>
#include "DataBuilder/JsonFieldReader.h"
#include "Runtime/Math/AnimationCurve.h"

enum CurveTangents
{
    kCurveTangentsFlat = 0,   // slopes 0
    kCurveTangentsLinear = 1, // the straight line to each neighbour key
    kCurveTangentsStep = 2,   // infinite slopes: the value holds until the next key
};

struct CurveKeyLimits
{
    double firstTime; // key times lie within [firstTime, lastTime]
    double lastTime;
    double largest; // values and slopes lie within [-largest, largest]
};

bool ReadCurveKeys(JsonFieldReader& read, const rapidjson::Value& keys, const std::string& at, const char* name,
                   const CurveKeyLimits& limits, CurveTangents tangents, std::vector<Keyframe>& out);
