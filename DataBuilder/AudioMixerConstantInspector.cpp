/*
 * Reads an audio mixer constant and prints its groups, effects and counts, as one JSON document or
 * as text. InspectAudioMixerConstant loads the file and passes the bytes on to
 * InspectAudioMixerConstantBytes, which parses them into one structure that both outputs are drawn
 * from. These two return 0 on success and 1, with nothing printed, when the file cannot be opened
 * or the parser refuses it.
 */
#include "DataBuilder/AudioMixerConstantInspector.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Platform/Foundation/RapidJson.h"

bool FileStartsWithAudioMixerConstantSignature(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    // A missing file or one shorter than 4 bytes fails the read, so the comparison is skipped and
    // the answer is false.
    return file.read(signature, sizeof(signature)) && std::memcmp(signature, kAudioMixerConstantSignature, 4) == 0;
}

int InspectAudioMixerConstant(const std::string& path, bool json, std::ostream& out)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators work on the stream's buffer and leave its state alone, so this catches a file
    // that did not open. An empty file goes on to the parser.
    if (!file.good() && !file.eof())
        return 1;
    return InspectAudioMixerConstantBytes(bytes.data(), bytes.size(), path, json, out);
}

int InspectAudioMixerConstantBytes(const uint8_t* bytes, size_t size, const std::string& shownName, bool json,
                                   std::ostream& out)
{
    AudioMixerConstant c;
    if (!ReadAudioMixerConstant(bytes, size, c))
        return 1;
    if (json)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("audioMixer");
        writer.String(shownName.c_str());
        writer.Key("parameters");
        writer.Uint(c.parameterCount);
        writer.Key("groups");
        writer.StartArray();
        // groupNames runs parallel to groups, so one index serves both.
        for (size_t g = 0; g < c.groups.size(); ++g)
        {
            writer.StartObject();
            writer.Key("name");
            writer.String(c.groupNames[g].c_str());
            writer.Key("parent");
            // Written as it stands, negative for a group with no parent; the text output leaves
            // the parent out instead.
            writer.Int(c.groups[g].parentIndex);
            writer.Key("mute");
            writer.Bool(c.groups[g].mute != 0);
            writer.Key("solo");
            writer.Bool(c.groups[g].solo != 0);
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("effects");
        writer.StartArray();
        for (const AudioMixerEffectConstant& effect : c.effects)
        {
            writer.StartObject();
            writer.Key("type");
            writer.Int(effect.type);
            writer.Key("group");
            writer.Int(effect.groupIndex);
            writer.Key("sendTarget");
            // Given for each effect whatever its type, while the text names a target for sends
            // alone.
            writer.Int(effect.sendTargetEffectIndex);
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("snapshots");
        writer.Uint(static_cast<unsigned>(c.snapshots.size()));
        writer.Key("exposed");
        writer.Uint(static_cast<unsigned>(c.exposed.size()));
        writer.EndObject();
        out << buffer.GetString() << "\n";
        return 0;
    }
    out << "audio mixer '" << shownName << "': " << c.groups.size() << " group" << (c.groups.size() == 1 ? "" : "s")
        << ", " << c.effects.size() << " effect" << (c.effects.size() == 1 ? "" : "s") << ", " << c.parameterCount
        << " parameter" << (c.parameterCount == 1 ? "" : "s") << ", " << c.snapshots.size() << " snapshot"
        << (c.snapshots.size() == 1 ? "" : "s") << ", " << c.exposed.size() << " exposed\n";
    for (size_t g = 0; g < c.groups.size(); ++g)
    {
        const AudioMixerGroupConstant& group = c.groups[g];
        out << "  group " << g << " '" << c.groupNames[g].c_str() << "'";
        if (group.parentIndex >= 0)
            out << " under " << group.parentIndex;
        // volumeIndex is a position in initialValues, not a level; a negative one means there is
        // no volume to print.
        if (group.volumeIndex >= 0)
            out << ", volume " << c.initialValues[group.volumeIndex] << " dB";
        if (group.mute != 0)
            out << ", muted";
        if (group.solo != 0)
            out << ", solo";
        out << "\n";
    }
    for (size_t e = 0; e < c.effects.size(); ++e)
    {
        const AudioMixerEffectConstant& effect = c.effects[e];
        out << "  effect " << e << " on group " << effect.groupIndex << ": ";
        switch (effect.type)
        {
        case kAudioMixerEffectDuckVolume: out << "duck volume"; break;
        case kAudioMixerEffectReceive: out << "receive"; break;
        case kAudioMixerEffectSend: out << "send to effect " << effect.sendTargetEffectIndex; break;
        case kAudioMixerEffectEmbeddedFader: out << "fader"; break;
        case kAudioMixerEffectKitMixer: out << "kit mixer unit"; break;
        default:
            // Types from kAudioMixerEffectFirstPlugin up are positions in pluginEffectNames: that
            // constant plus 2 picks entry 2. Lower types without a case of their own are printed
            // as a number.
            if (effect.type >= kAudioMixerEffectFirstPlugin)
                out << "plug-in '" << c.pluginEffectNames[effect.type - kAudioMixerEffectFirstPlugin].c_str() << "'";
            else
                out << "kit unit type " << effect.type;
        }
        if (effect.bypass != 0)
            out << ", bypassed";
        out << "\n";
    }
    return 0;
}
