/*
 * Turns a JSON array into keyframes in two passes: the first checks and stores each key, the
 * second fills in slopes for keys that gave none, which needs both neighbours in place. The value
 * must already be known to be an array; an empty one gives no keys and succeeds. After a refusal,
 * out holds the keys read before it.
 */
#include "DataBuilder/JsonCurveKeys.h"
#include <limits>

bool ReadCurveKeys(JsonFieldReader& read, const rapidjson::Value& keys, const std::string& at, const char* name,
                   const CurveKeyLimits& limits, CurveTangents tangents, std::vector<Keyframe>& out)
{
    out.clear();
    std::vector<bool> slopesGiven;
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i)
    {
        const rapidjson::Value& key = keys[i];
        const std::string here = JsonFieldReader::Element(at, name, i);
        double time = 0.0, value = 0.0, inSlope = 0.0, outSlope = 0.0;
        if (!read.Object(key, here) || !read.OnlyKnown(key, here, {"time", "value", "inSlope", "outSlope"}) ||
            !read.Number(key, here, "time", true, limits.firstTime, limits.lastTime, time) ||
            !read.Number(key, here, "value", true, -limits.largest, limits.largest, value) ||
            !read.Number(key, here, "inSlope", false, -limits.largest, limits.largest, inSlope) ||
            !read.Number(key, here, "outSlope", false, -limits.largest, limits.largest, outSlope))
            return false;
        if (key.HasMember("inSlope") != key.HasMember("outSlope"))
            return read.Fail(here, "gives one slope of two (inSlope and outSlope come together)");
        // Compared as floats, since the slopes divide by this difference: 0.1 and 0.1000000001
        // differ as doubles but are one float.
        if (!out.empty() && !(float(time) > out.back().time))
            return read.Fail(JsonFieldReader::Join(here, "time"), "does not come after the key before it");
        Keyframe made{float(time), float(value)};
        made.inSlope = float(inSlope);
        made.outSlope = float(outSlope);
        out.push_back(made);
        slopesGiven.push_back(key.HasMember("inSlope"));
    }
    const size_t n = out.size();
    for (size_t k = 0; k < n; ++k)
    {
        // Absent slopes were read as 0, so flat keys are already done.
        if (slopesGiven[k] || tangents == kCurveTangentsFlat)
            continue;
        Keyframe& key = out[k];
        if (tangents == kCurveTangentsStep)
        {
            key.inSlope = key.outSlope = std::numeric_limits<float>::infinity();
            continue;
        }
        // The first key's inSlope and the last key's outSlope stay 0. Keys (0, 0), (1, 2), (3, 2)
        // give the middle one 2 in and 0 out.
        if (k > 0)
            key.inSlope = (key.value - out[k - 1].value) / (key.time - out[k - 1].time);
        if (k + 1 < n)
            key.outSlope = (out[k + 1].value - key.value) / (out[k + 1].time - key.time);
    }
    return true;
}
