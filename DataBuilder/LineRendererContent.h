#pragma once
// The settings of a line or trail renderer made from the content (a "LineRenderer" or
// "TrailRenderer" entry of a prefab's, child's or map object's "components"), besides the settings
// every renderer has (RendererContent.h). Every stored field of the two has its setting:
//   both (their shared drawing settings): "widthMultiplier" (a number above 0), "widthCurve"
//   [[time, width], ...] or [[time, width, in slope, out slope], ...] (1 to 64 keys of distinct
//   times, widths not below 0, relative to the multiplier), "colorGradient" {"colors":
//   [[time, r, g, b], ...], "alphas": [[time, a], ...], "mode": 0 blend or 1 fixed} (1 to 8 keys
//   each, times and channels 0..1), "numCornerVertices", "numCapVertices" 0..90, "alignment" 0
//   (facing the camera) or 1 (across the transform's z), "textureMode" 0..3, "shadowBias" (not
//   below 0), "generateLightingData" (true or false);
//   a line: "positions" [[x, y, z], ...] (at most 4096), "useWorldSpace", "loop";
//   a trail: "time" (seconds a point lives, not below 0), "minVertexDistance" (not below 0),
//   "autodestruct", "emitting".
//
//   if (!SetLineRendererValue(*line, name, value)) ... refuse the setting
#include <string>
#include "Platform/Foundation/RapidJson.h"

class LineRenderer;
class TrailRenderer;

// One setting; false for a name the renderer does not have or a value it does not take.
bool SetLineRendererValue(LineRenderer& renderer, const std::string& name, const rapidjson::Value& value);
bool SetTrailRendererValue(TrailRenderer& renderer, const std::string& name, const rapidjson::Value& value);
