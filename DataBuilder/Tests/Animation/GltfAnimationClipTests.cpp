// Clips from glTF animations: sampled at three times, the engine's curves give what glTF's own
// interpolation gives (worked out here from the accessor bytes, without the importer's reader),
// for the content's mech model (linear) and for small step and cubic-spline models; malformed
// animations are refused with the place and the reason, and no clip is left behind.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "DataBuilder/GltfAnimationClips.h"
#include "Modules/Animation/AnimationClip.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Collects six bits for each digit and gives out a byte whenever eight are there. For "TWFu" the
// first two digits, 19 and 22, make 1238; shifted right by the 4 bits left over, that is 77, the
// letter M. Characters that are not digits, the padding '=' among them, are skipped.
std::vector<uint8_t> DecodeBase64(const std::string& text)
{
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text)
    {
        const int d = digit(c);
        if (d < 0)
            continue;
        bits = (bits << 6) | uint32_t(d);
        count += 6;
        if (count >= 8)
        {
            count -= 8;
            // The cast keeps the lowest eight bits, so older bits still standing above them in the
            // accumulator do no harm.
            out.push_back(uint8_t(bits >> count));
        }
    }
    return out;
}

// Packs three bytes into four digits. Bytes missing from the last group count as 0 and their
// digits are written as '=': the single byte 77 becomes "TQ==".
std::string EncodeBase64(const std::vector<uint8_t>& bytes)
{
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The floats of accessor index of a glTF document with one embedded buffer, read plainly.
std::vector<float> AccessorFloats(const rapidjson::Document& doc, int index)
{
    const rapidjson::Value& accessor = doc["accessors"][rapidjson::SizeType(index)];
    const rapidjson::Value& view = doc["bufferViews"][accessor["bufferView"].GetUint()];
    const std::string uri = doc["buffers"][0]["uri"].GetString();
    // The buffer is a data URI, whose base64 text starts after the first comma.
    const std::vector<uint8_t> buffer = DecodeBase64(uri.substr(uri.find(',') + 1));
    const std::string type = accessor["type"].GetString();
    // Types other than SCALAR and VEC3 are taken to have four components, which fits the
    // quaternions of rotations.
    const size_t components = type == "SCALAR" ? 1 : type == "VEC3" ? 3 : 4;
    // An accessor may leave out its own byteOffset, which then counts as 0; the view's is expected
    // to be present.
    const size_t offset = view["byteOffset"].GetUint() + (accessor.HasMember("byteOffset") ? accessor["byteOffset"].GetUint() : 0);
    std::vector<float> out(accessor["count"].GetUint() * components);
    // Copies the values as floats lying one after another; neither a component type nor a byte
    // stride is looked at, so this suits accessors laid out that way.
    std::memcpy(out.data(), buffer.data() + offset, out.size() * 4);
    return out;
}

// Starts the object model before clips are built and destroys the clips when the test leaves the
// scope, also when a failed assertion returns early. It must therefore be made before the first
// build.
struct ClipsFixture
{
    ClipsFixture() { StartObjectModelForTests(); }
    std::vector<AnimationClip*> clips;
    ~ClipsFixture()
    {
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }
};

// A one-node model ("Rotor" under the single root "Base") with one animation of the given
// interpolation driving the rotor's translation: keys at the times, outputs as given (for a cubic
// spline: in-tangent, value, out-tangent of each key).
std::string SmallModel(const std::string& interpolation, const std::vector<float>& times,
                       const std::vector<float>& outputs)
{
    // The buffer holds the key times first and the outputs straight after them, one buffer view
    // for each. Three times and nine outputs give views of 12 and 36 bytes, the second starting at
    // byte 12.
    std::vector<uint8_t> bytes(times.size() * 4 + outputs.size() * 4);
    std::memcpy(bytes.data(), times.data(), times.size() * 4);
    std::memcpy(bytes.data() + times.size() * 4, outputs.data(), outputs.size() * 4);
    const std::string t = std::to_string(times.size() * 4), o = std::to_string(outputs.size() * 4);
    // The output accessor counts vectors, not keys: a cubic spline with three keys has 27 floats
    // and so a count of 9.
    return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"name": "Base", "children": [1]}, {"name": "Rotor"}],
      "buffers": [{"byteLength": )" + std::to_string(bytes.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
           EncodeBase64(bytes) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" + t + R"(},
                      {"buffer": 0, "byteOffset": )" + t + R"(, "byteLength": )" + o + R"(}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + std::to_string(times.size()) +
           R"(, "type": "SCALAR", "min": [0], "max": [1]},
                    {"bufferView": 1, "componentType": 5126, "count": )" + std::to_string(outputs.size() / 3) +
           R"(, "type": "VEC3"}],
      "animations": [{"name": "Spin", "samplers": [{"input": 0, "output": 1, "interpolation": ")" + interpolation +
           R"("}], "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}}]}]})";
}

bool Build(const std::string& text, ClipsFixture& made, std::string& error)
{
    return BuildClipsFromGltfBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ".", made.clips, error);
}

// Compares the three components with a small tolerance; `where` tells in a failure which sample
// was being checked.
void ExpectNear(const Vector3f& actual, const float* expected, const char* where)
{
    EXPECT_NEAR(actual.x, expected[0], 1e-5) << where;
    EXPECT_NEAR(actual.y, expected[1], 1e-5) << where;
    EXPECT_NEAR(actual.z, expected[2], 1e-5) << where;
}
} // namespace

// Works out the recoil's position from the file's own key times and values and compares it with
// the curve the importer made. The first assertions pin down that the animation is the expected
// one and is linear, since the expected values are worked out by straight-line interpolation.
TEST(GltfAnimationClipTest, TheMechModelsRecoilSamplesAsGltfInterpolatesIt)
{
    const std::string path = std::string(TEVRA_CONTENT_MODELS_FOLDER) + "/Mech.gltf";
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError());
    const rapidjson::Value& recoil = doc["animations"][0];
    ASSERT_STREQ(recoil["name"].GetString(), "TurretRecoil");
    const rapidjson::Value& sampler = recoil["samplers"][0];
    ASSERT_STREQ(sampler["interpolation"].GetString(), "LINEAR");
    const std::vector<float> times = AccessorFloats(doc, sampler["input"].GetInt());
    const std::vector<float> values = AccessorFloats(doc, sampler["output"].GetInt());

    ClipsFixture made;
    std::string error;
    ASSERT_TRUE(BuildClipsFromGltf(path, made.clips, error)) << error;
    ASSERT_EQ(made.clips.size(), 2u);
    AnimationClip& clip = *made.clips[0];
    EXPECT_STREQ(clip.GetName(), "TurretRecoil");
    EXPECT_TRUE(clip.IsLegacy());
    ASSERT_EQ(clip.GetPositionCurves().size(), 1u);
    // Two root nodes ("Mech", "Hull"): both are children of the animated object.
    EXPECT_STREQ(clip.GetPositionCurves()[0].path.c_str(), "Hull/Turret");
    EXPECT_EQ(clip.GetRange(), std::make_pair(times.front(), times.back()));
    const AnimationCurveVec3& curve = clip.GetPositionCurves()[0].curve;
    // Inside the first segment, inside the second, and past the end (held at the last key).
    for (float t : {0.02f, 0.2f, 0.4f})
    {
        // Finds the segment that holds t. The bound k + 2 stops at the last segment, so k + 1
        // remains a valid key even when t is past the end.
        size_t k = 0;
        while (k + 2 < times.size() && t >= times[k + 1])
            ++k;
        // Capped at 1, so a time past the last key gives the last key's value.
        const float u = std::min(1.0f, (t - times[k]) / (times[k + 1] - times[k]));
        float expected[3];
        for (int i = 0; i < 3; ++i)
            expected[i] = values[k * 3 + i] + u * (values[(k + 1) * 3 + i] - values[k * 3 + i]);
        ExpectNear(curve.Evaluate(t), expected, ("t = " + std::to_string(t)).c_str());
    }
}

TEST(GltfAnimationClipTest, ALinearRotationFollowsItsArc)
{
    ClipsFixture made;
    std::string error;
    ASSERT_TRUE(BuildClipsFromGltf(std::string(TEVRA_CONTENT_MODELS_FOLDER) + "/Mech.gltf", made.clips, error)) << error;
    const QuaternionCurve& spin = made.clips[1]->GetRotationCurves()[0];
    // A quarter turn about y every half second: at 0.3 s the turret has turned 54 degrees.
    const Quaternionf q = spin.curve.Evaluate(0.3f);
    // The curve's result is not taken to be of unit length, so y and w are divided by the length
    // before they are compared with a unit quaternion.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion holds the sine and cosine of half the angle. Dividing by 360 instead of 180
    // halves it on the way to radians: 54 degrees become 27, about 0.4712, so y should be near
    // 0.454 and w near 0.891.
    const double half = 54.0 * 3.14159265358979 / 360.0;
    EXPECT_NEAR(q.y / length, std::sin(half), 1e-5);
    EXPECT_NEAR(q.w / length, std::cos(half), 1e-5);
    EXPECT_NEAR(q.x, 0.0f, 1e-6);
}

TEST(GltfAnimationClipTest, StepKeysHoldUntilTheNextKey)
{
    const std::vector<float> times = {0.0f, 0.5f, 1.0f};
    const std::vector<float> values = {0, 0, 0, 1, 2, 3, -1, 0.5f, 4};
    ClipsFixture made;
    std::string error;
    ASSERT_TRUE(Build(SmallModel("STEP", times, values), made, error)) << error;
    const Vector3Curve& curve = made.clips[0]->GetPositionCurves()[0];
    // One root node: it is the animated object, and the rotor's path starts below it.
    EXPECT_STREQ(curve.path.c_str(), "Rotor");
    // Infinite slopes on both sides of a key are how the engine's curve marks a step.
    EXPECT_TRUE(std::isinf(curve.curve.GetKey(1).inSlope.x) && std::isinf(curve.curve.GetKey(1).outSlope.z));
    // Each sample points at the first of its key's three floats. At exactly 0.5 s the second key
    // already applies, at 0.99 s it still does, and at 1.5 s the last key is held.
    const std::pair<float, const float*> samples[] = {{0.25f, &values[0]}, {0.5f, &values[3]}, {0.99f, &values[3]},
                                                      {1.5f, &values[6]}};
    for (const auto& [t, expected] : samples)
        ExpectNear(curve.curve.Evaluate(t), expected, ("t = " + std::to_string(t)).c_str());
}

// Evaluates the Hermite spline in double precision from the raw outputs and compares the engine's
// curve with it, inside both segments and on the key between them. The first key's in-tangent and
// the last key's out-tangent play no part in the expected values, so the 9s would show if they
// were used by mistake.
TEST(GltfAnimationClipTest, CubicSplineKeysPlayAsGltfsHermiteSpline)
{
    const std::vector<float> times = {0.0f, 0.4f, 1.0f};
    // Per key: in-tangent, value, out-tangent.
    const std::vector<float> out = {0, 0, 0, 0, 0, 0, 2, -1, 0.5f, //
                                    1, 1, 1, 1, 2, 3, -3, 0, 4,   //
                                    0.5f, 0.5f, 0.5f, 0, 1, 2, 9, 9, 9};
    ClipsFixture made;
    std::string error;
    ASSERT_TRUE(Build(SmallModel("CUBICSPLINE", times, out), made, error)) << error;
    const AnimationCurveVec3& curve = made.clips[0]->GetPositionCurves()[0].curve;
    for (float t : {0.1f, 0.4f, 0.75f})
    {
        // At 0.4 s the second segment is taken with s = 0, so the expected value is the middle key
        // itself, (1, 2, 3).
        const size_t k = t < times[1] ? 0 : 1;
        const double dt = times[k + 1] - times[k];
        const double s = (t - times[k]) / dt;
        // The four Hermite weights: h00 and h01 for the two values, h10 and h11 for the two
        // tangents.
        const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
        const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
        float expected[3];
        for (int i = 0; i < 3; ++i)
        {
            const double p0 = out[(3 * k + 1) * 3 + i], b0 = out[(3 * k + 2) * 3 + i];
            const double p1 = out[(3 * (k + 1) + 1) * 3 + i], a1 = out[(3 * (k + 1)) * 3 + i];
            // Tangents are slopes per second, so they are scaled by the segment's length. For x at
            // 0.1 s, s is 0.25 and the sum is 0 + 0.140625 x 0.4 x 2 + 0.15625 x 1 - 0.046875 x
            // 0.4 x 1 = 0.25.
            expected[i] = float(h00 * p0 + h10 * dt * b0 + h01 * p1 + h11 * dt * a1);
        }
        ExpectNear(curve.Evaluate(t), expected, ("t = " + std::to_string(t)).c_str());
    }
}

// Changes one piece of a working model at a time, so each refusal can be traced to that change,
// and checks the reason given and that no clip is handed back.
TEST(GltfAnimationClipTest, MalformedAnimationsAreRefusedWithTheirReason)
{
    const std::string good = SmallModel("LINEAR", {0.0f, 1.0f}, {0, 0, 0, 1, 1, 1});
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* reason;
    };
    // The first case asks for three vectors, 36 bytes, from a view of 24. The fragments must match
    // the text SmallModel writes, spaces included.
    const Case cases[] = {
        {"an output count past its buffer view", R"("count": 2, "type": "VEC3")", R"("count": 3, "type": "VEC3")",
         "reaches past the end of buffer view 1"},
        {"a translation of unsigned shorts", R"("componentType": 5126, "count": 2, "type": "VEC3")",
         R"("componentType": 5123, "count": 2, "type": "VEC3")", "where translations and scales are floats"},
        {"a channel targeting a missing node", R"("node": 1, "path")", R"("node": 7, "path")",
         "targets node 7, which does not exist"},
        {"an unknown interpolation", R"("interpolation": "LINEAR")", R"("interpolation": "SMOOTH")",
         "has the unknown interpolation 'SMOOTH'"},
        {"morph weights", R"("path": "translation")", R"("path": "weights")", "drives 'weights'"},
    };
    for (const Case& c : cases)
    {
        std::string text = good;
        const size_t at = text.find(c.from);
        // If the fragment were not found there would be nothing to replace, so the case stops here
        // with its name.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, std::strlen(c.from), c.to);
        ClipsFixture made;
        std::string error;
        EXPECT_FALSE(Build(text, made, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(made.clips.empty()) << c.what;
    }
    // Key times that do not increase.
    ClipsFixture made;
    std::string error;
    // Two keys at the same time are enough for a refusal; the times need not fall.
    EXPECT_FALSE(Build(SmallModel("LINEAR", {0.5f, 0.5f}, {0, 0, 0, 1, 1, 1}), made, error));
    EXPECT_NE(error.find("key 1 at 0.500000 s does not come after key 0"), std::string::npos) << error;
}
