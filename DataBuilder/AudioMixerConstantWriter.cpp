/*
 * Flattens an audio mixer constant into one byte vector: signature, version and parameter count,
 * then groups, effects, plugin effect names, snapshots, initial values and exposed parameters. A
 * small byte sink gives every number the same layout, and the order of the calls on it is the
 * stored format, so moving one call changes the format. Lists and strings are preceded by their
 * counts, but the runs of parameter values are not: their length is the parameter count near the
 * front.
 */
#include "DataBuilder/AudioMixerConstantWriter.h"
#include <cstring>

namespace
{
struct AudioMixerConstantBytes
{
    std::vector<uint8_t> bytes;
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // Stores the bit pattern, so the value survives exactly: 1.0f is 0x3F800000 and becomes 00 00
    // 80 3F.
    void F32(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void U8(uint8_t value) { bytes.push_back(value); }
    // Length, then the characters, with no terminator or padding: "ab" takes six bytes, so later
    // fields need not be aligned.
    void String(const core::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
};
} // namespace

std::vector<uint8_t> WriteAudioMixerConstant(const AudioMixerConstant& c)
{
    AudioMixerConstantBytes out;
    out.bytes.insert(out.bytes.end(), kAudioMixerConstantSignature, kAudioMixerConstantSignature + 4);
    out.U32(kAudioMixerConstantVersion);
    out.U32(c.parameterCount);
    out.U32(static_cast<uint32_t>(c.groups.size()));
    for (size_t g = 0; g < c.groups.size(); ++g)
    {
        const AudioMixerGroupConstant& group = c.groups[g];
        out.I32(group.parentIndex);
        out.I32(group.volumeIndex);
        out.I32(group.pitchIndex);
        out.U8(group.mute);
        out.U8(group.solo);
        out.U8(group.bypassEffects);
        // Fills the three flag bytes up to four.
        out.U8(0);
        for (uint32_t word : group.identifier)
            out.U32(word);
        // A group without a name entry still writes a length of 0, which keeps the record's shape.
        out.String(g < c.groupNames.size() ? c.groupNames[g] : core::string());
    }
    out.U32(static_cast<uint32_t>(c.effects.size()));
    for (const AudioMixerEffectConstant& effect : c.effects)
    {
        out.I32(effect.type);
        out.I32(effect.groupIndex);
        out.I32(effect.sendTargetEffectIndex);
        out.I32(effect.wetMixLevelIndex);
        out.I32(effect.shapingEffectIndex);
        out.U8(effect.bypass);
        out.U8(0);
        out.U8(0);
        out.U8(0);
        out.U32(effect.parameterCount);
        // The effect's parameters are a slice of one shared array; the count and the slice are
        // stored, firstParameter is not.
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
            out.I32(c.effectParameterIndices[effect.firstParameter + p]);
    }
    out.U32(static_cast<uint32_t>(c.pluginEffectNames.size()));
    for (const core::string& name : c.pluginEffectNames)
        out.String(name);
    out.U32(static_cast<uint32_t>(c.snapshots.size()));
    for (size_t s = 0; s < c.snapshots.size(); ++s)
    {
        const AudioMixerSnapshotConstant& snapshot = c.snapshots[s];
        out.I32(snapshot.defaultInterpolation);
        out.U32(snapshot.overrideCount);
        for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
        {
            out.I32(c.overrideParameters[snapshot.firstOverride + o]);
            out.I32(c.overrideInterpolations[snapshot.firstOverride + o]);
        }
        // The values lie snapshot after snapshot: with 10 parameters, parameter 3 of snapshot 2 is
        // at index 23.
        for (uint32_t p = 0; p < c.parameterCount; ++p)
            out.F32(c.snapshotValues[s * c.parameterCount + p]);
    }
    for (uint32_t p = 0; p < c.parameterCount; ++p)
        out.F32(c.initialValues[p]);
    out.U32(static_cast<uint32_t>(c.exposed.size()));
    for (const AudioMixerExposedParameter& exposed : c.exposed)
    {
        out.U32(exposed.nameHash);
        out.I32(exposed.parameterIndex);
    }
    return out.bytes;
}
