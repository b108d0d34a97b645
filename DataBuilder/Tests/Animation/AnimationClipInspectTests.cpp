// `DataBuilder clip` and `inspect` on its output: the text and the JSON account of each clip,
// both read back by the engine's clip reader, say the same (range, settings, curves with their key
// counts, compressed curves, events).
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Runs the commands in-process against a folder of the test's own, which is removed afterwards.
// Run returns the command's exit code and keeps its error output in m_Err, where each later run
// replaces it.
class AnimationClipInspectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The process ID keeps test processes that run at the same time out of each other's files.
        m_Folder = std::filesystem::temp_directory_path() / ("clip-inspect-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        std::error_code error;
        // The overload with an error code does not throw on a file system error, so clean-up
        // cannot end the test with an exception.
        std::filesystem::remove_all(m_Folder, error);
    }
    int Run(const std::vector<std::string>& arguments, std::string& out)
    {
        std::ostringstream o, e;
        const int result = RunDataBuilder(arguments, o, e);
        out = o.str();
        m_Err = e.str();
        return result;
    }
    std::filesystem::path m_Folder;
    std::string m_Err;
};

// Prints a number from the JSON account as a float with the stream's default six digits. A float
// 0.1 that comes back as the double 0.10000000149 is thus shown as 0.1, as in the text account.
std::string Shown(double value)
{
    std::ostringstream out;
    out << float(value);
    return out.str();
}
} // namespace

// Rebuilds the expected lines of the text account from the JSON one and looks for each in the
// text, so a value that differs between the two shows up without a list of expected numbers. A
// described clip and a model's clips go through the same check.
TEST_F(AnimationClipInspectTest, TextAndJsonAgree)
{
    const std::string description = (m_Folder / "fire.json").string();
    std::ofstream(description) << R"({"name": "Fire", "wrapMode": "loop", "compressed": true, "sampleRate": 30,
        "curves": [{"path": "Muzzle", "class": "Light", "attribute": "m_Intensity", "tangents": "linear",
                    "keys": [{"time": 0.1, "value": 0}, {"time": 0.4, "value": 3}]}],
        "events": [{"time": 0.2, "function": "OnFire", "string": "hot", "float": 2.5, "int": 7}]})";
    const std::string model = std::string(TEVRA_CONTENT_MODELS_FOLDER) + "/Mech.gltf";
    for (const std::string& input : {description, model})
    {
        // Both inputs write to the same file, so the second run replaces the first one's clips.
        const std::string asset = (m_Folder / "out.asset").string();
        std::string out;
        ASSERT_EQ(Run({"clip", input, asset}, out), 0) << m_Err;
        std::string text, json;
        ASSERT_EQ(Run({"inspect", asset}, text), 0) << m_Err;
        ASSERT_EQ(Run({"inspect", "--json", asset}, json), 0) << m_Err;
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        ASSERT_FALSE(doc.HasParseError());
        int clips = 0;
        for (const rapidjson::Value& object : doc["objects"].GetArray())
        {
            // The file may hold objects of other kinds, which have no such member.
            if (!object.HasMember("animationClip"))
                continue;
            ++clips;
            const rapidjson::Value& clip = object["animationClip"];
            // Every line the text should hold for the clip, made from its JSON account.
            std::vector<std::string> lines;
            std::ostringstream line;
            line << "clip '" << clip["name"].GetString() << "': range " << Shown(clip["range"][0].GetDouble()) << " to "
                 << Shown(clip["range"][1].GetDouble()) << " s; wrap mode " << clip["wrapMode"].GetInt()
                 << "; sample rate " << Shown(clip["sampleRate"].GetDouble()) << "; "
                 << (clip["legacy"].GetBool() ? "legacy" : "not legacy") << "; "
                 << (clip["compressed"].GetBool() ? "compressed" : "not compressed") << "\n";
            lines.push_back(line.str());
            const size_t curves = clip["curves"].Size(), events = clip["events"].Size();
            // Empties the stream for the next line; the same stream is used for all the lines of a
            // clip.
            line.str("");
            line << "      " << curves << (curves == 1 ? " curve (" : " curves (") << clip["compressedCurves"].GetUint()
                 << " stored compressed), " << events << (events == 1 ? " event; " : " events; ");
            lines.push_back(line.str());
            for (const rapidjson::Value& curve : clip["curves"].GetArray())
            {
                line.str("");
                line << "      curve " << curve["kind"].GetString() << " '" << curve["path"].GetString() << "' "
                     << curve["class"].GetString() << " " << curve["attribute"].GetString() << ": "
                     << curve["keys"].GetUint() << (curve["keys"].GetUint() == 1 ? " key\n" : " keys\n");
                lines.push_back(line.str());
            }
            for (const rapidjson::Value& event : clip["events"].GetArray())
            {
                line.str("");
                line << "      event at " << Shown(event["time"].GetDouble()) << " s: " << event["function"].GetString()
                     << " (string \"" << event["string"].GetString() << "\", float "
                     << Shown(event["float"].GetDouble()) << ", int " << event["int"].GetInt() << ")\n";
                lines.push_back(line.str());
            }
            // Each line is searched for in the whole text, so neither the order of the lines nor
            // the clip they stand under is checked.
            for (const std::string& wanted : lines)
                EXPECT_NE(text.find(wanted), std::string::npos) << text << "\nwanted: " << wanted;
        }
        // Without the count, a file whose clips were missing from the JSON would pass with nothing
        // compared.
        EXPECT_EQ(clips, input == model ? 2 : 1);
    }
    // The described clip as written: its rotation-free compressed flag, its curve and its event.
    std::string text;
    // The agreement above would also hold if both accounts were wrong in the same way, so the
    // described clip is compared with literal text too.
    ASSERT_EQ(Run({"clip", description, (m_Folder / "fire.asset").string()}, text), 0);
    ASSERT_EQ(Run({"inspect", (m_Folder / "fire.asset").string()}, text), 0);
    // The range comes from the keys at 0.1 and 0.4 s, "loop" is shown as 2, and the clip is legacy
    // though the description does not mention it.
    EXPECT_NE(text.find("clip 'Fire': range 0.1 to 0.4 s; wrap mode 2; sample rate 30; legacy; compressed"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("event at 0.2 s: OnFire (string \"hot\", float 2.5, int 7)"), std::string::npos) << text;
}

// A clip keying a script behaviour's field carries the script's asset in its file, and inspect,
// reading both back, names the curve's class with the script's class and its attribute.
TEST_F(AnimationClipInspectTest, AScriptFieldCurveIsShownWithItsScriptsClass)
{
    const std::string description = (m_Folder / "glow.json").string();
    std::ofstream(description) << R"({"name": "Glow", "curves": [
        {"path": "Lamp", "script": "Beacon", "attribute": "glow.strength",
         "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}]})";
    const std::string asset = (m_Folder / "glow.asset").string();
    std::string text;
    ASSERT_EQ(Run({"clip", description, asset}, text), 0) << m_Err;
    ASSERT_EQ(Run({"inspect", asset}, text), 0) << m_Err;
    // The script's class stands in brackets after the engine class, which needs the script asset
    // to be read back along with the clip.
    EXPECT_NE(text.find("curve float 'Lamp' ScriptBehaviour(Beacon) glow.strength: 2 keys"), std::string::npos) << text;
    std::string json;
    ASSERT_EQ(Run({"inspect", "--json", asset}, json), 0) << m_Err;
    // The JSON is compared as raw text, so this also relies on its being written without spaces.
    EXPECT_NE(json.find("\"class\":\"ScriptBehaviour(Beacon)\""), std::string::npos) << json;
}

// Exit code 1 stands for input that was refused and 2 for a command line with too few arguments.
// The two refused runs share one output path, so a single check at the end shows that neither
// created the file.
TEST_F(AnimationClipInspectTest, AModelWithoutAnimationsOrABadDescriptionWritesNothing)
{
    const std::string asset = (m_Folder / "none.asset").string();
    std::string out;
    EXPECT_EQ(Run({"clip", std::string(TEVRA_CONTENT_MODELS_FOLDER) + "/Crate.gltf", asset}, out), 1);
    EXPECT_NE(m_Err.find("holds no animation"), std::string::npos) << m_Err;
    const std::string bad = (m_Folder / "bad.json").string();
    // The event has a time but no function.
    std::ofstream(bad) << R"({"events": [{"time": 0}]})";
    EXPECT_EQ(Run({"clip", bad, asset}, out), 1);
    EXPECT_NE(m_Err.find("\"events[0].function\" is missing"), std::string::npos) << m_Err;
    EXPECT_FALSE(std::filesystem::exists(asset));
    EXPECT_EQ(Run({"clip", bad}, out), 2);
}
