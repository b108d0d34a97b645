/*
 * Reads the stored bytes of a mixer description into flat arrays and checks them before use.
 * ReadAudioMixerConstant empties the result, then runs a bounds-checked reader through the
 * sections in stored order. The reader guards against running past the bytes, while Validate
 * guards the meaning of what was read, such as parents, index ranges and array lengths. Validate
 * runs only when the bytes were used up exactly, and a failure at any stage leaves the constant
 * empty. Users such as the mixer runtime index the arrays without further checks, so a new index
 * field needs its own test in Validate.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

AudioMixerConstant::AudioMixerConstant()
    : groups(kMemAudio), groupNames(kMemAudio), effects(kMemAudio), effectParameterIndices(kMemAudio),
      pluginEffectNames(kMemAudio), snapshots(kMemAudio), overrideParameters(kMemAudio),
      overrideInterpolations(kMemAudio), snapshotValues(kMemAudio), initialValues(kMemAudio), exposed(kMemAudio)
{
}

// Scans only the snapshot's own slice of the override arrays: firstOverride 4 with overrideCount 2
// looks at entries 4 and 5. The first match wins if a parameter is listed twice. Neither argument
// is checked, so the snapshot must exist and the constant must have passed Validate.
int32_t AudioMixerConstant::InterpolationOf(uint32_t snapshot, uint32_t parameter) const
{
    const AudioMixerSnapshotConstant& s = snapshots[snapshot];
    for (uint32_t i = 0; i < s.overrideCount; ++i)
        if (overrideParameters[s.firstOverride + i] == static_cast<int32_t>(parameter))
            return overrideInterpolations[s.firstOverride + i];
    return s.defaultInterpolation;
}

namespace
{
// With a count of 3, indices 0 to 2 pass, -1 passes only when optional, and -2 never does. The
// sign is tested before the cast, because a negative index would turn into a huge size_t.
bool AudioMixerConstantIndexOk(int32_t index, size_t count, bool optional)
{
    return (optional && index == -1) || (index >= 0 && static_cast<size_t>(index) < count);
}
} // namespace

bool AudioMixerConstant::Validate() const
{
    const size_t params = parameterCount;
    FAIL_IF_V(groups.empty(), false, "Audio mixer constant has no groups");
    FAIL_IF_V(groupNames.size() != groups.size(), false, "Audio mixer constant has %zu group names for %zu groups",
              groupNames.size(), groups.size());
    // Group 0 has to be the one root with parent -1. Group 3 may name 0, 1 or 2, but neither
    // itself nor a later group. AudioMixerRuntime::Destroy leans on this order to release children
    // before parents.
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const AudioMixerGroupConstant& group = groups[g];
        // Parents come before their children, so the tree has no cycle.
        FAIL_IF_V(g == 0 ? group.parentIndex != -1 : !(group.parentIndex >= 0 && static_cast<size_t>(group.parentIndex) < g),
                  false, "Audio mixer group %zu has an invalid parent %d", g, group.parentIndex);
        FAIL_IF_V(!AudioMixerConstantIndexOk(group.volumeIndex, params, true) ||
                      !AudioMixerConstantIndexOk(group.pitchIndex, params, true),
                  false, "Audio mixer group %zu names a parameter out of range", g);
    }
    for (size_t e = 0; e < effects.size(); ++e)
    {
        const AudioMixerEffectConstant& effect = effects[e];
        FAIL_IF_V(!AudioMixerConstantIndexOk(effect.groupIndex, groups.size(), false), false,
                  "Audio mixer effect %zu has an invalid group %d", e, effect.groupIndex);
        FAIL_IF_V(!AudioMixerConstantIndexOk(effect.sendTargetEffectIndex, effects.size(), true) ||
                      !AudioMixerConstantIndexOk(effect.shapingEffectIndex, effects.size(), true),
                  false, "Audio mixer effect %zu names an effect out of range", e);
        FAIL_IF_V(!AudioMixerConstantIndexOk(effect.wetMixLevelIndex, params, true), false,
                  "Audio mixer effect %zu has a mix level out of range", e);
        // The start is tested first so that the subtraction cannot wrap. With 10 indices stored
        // and a start of 8, a count of 2 passes and 3 is refused.
        FAIL_IF_V(effect.firstParameter > effectParameterIndices.size() ||
                      effect.parameterCount > effectParameterIndices.size() - effect.firstParameter,
                  false, "Audio mixer effect %zu has parameters out of range", e);
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
            FAIL_IF_V(!AudioMixerConstantIndexOk(effectParameterIndices[effect.firstParameter + p], params, false),
                      false, "Audio mixer effect %zu has a parameter out of range", e);
        // Type 1002 is entry 2 of the plug-in names, so at least three names must be present.
        FAIL_IF_V(effect.type >= kAudioMixerEffectFirstPlugin &&
                      static_cast<size_t>(effect.type - kAudioMixerEffectFirstPlugin) >= pluginEffectNames.size(),
                  false, "Audio mixer effect %zu names plug-in %d of %zu", e, effect.type - kAudioMixerEffectFirstPlugin,
                  pluginEffectNames.size());
        // Types -5 to -1 and those from 1 up pass, while 0 is refused. Whether the kit can make a
        // type below 1000 shows only when the effect is created.
        FAIL_IF_V(effect.type < kAudioMixerEffectDuckVolume || effect.type == 0, false,
                  "Audio mixer effect %zu has an unknown type %d", e, effect.type);
    }
    FAIL_IF_V(snapshots.empty(), false, "Audio mixer constant has no snapshots");
    // The two arrays run in parallel: InterpolationOf finds a position in one and reads the other
    // at the same position.
    FAIL_IF_V(overrideParameters.size() != overrideInterpolations.size(), false,
              "Audio mixer snapshot overrides are incomplete");
    for (size_t s = 0; s < snapshots.size(); ++s)
    {
        const AudioMixerSnapshotConstant& snapshot = snapshots[s];
        FAIL_IF_V(snapshot.firstOverride > overrideParameters.size() ||
                      snapshot.overrideCount > overrideParameters.size() - snapshot.firstOverride,
                  false, "Audio mixer snapshot %zu has overrides out of range", s);
        for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
            FAIL_IF_V(!AudioMixerConstantIndexOk(overrideParameters[snapshot.firstOverride + o], params, false), false,
                      "Audio mixer snapshot %zu overrides a parameter out of range", s);
    }
    // Snapshot values form one flat table, a row per snapshot. Three snapshots of 5 parameters
    // need 15 values, and SnapshotValues(2) starts at entry 10.
    FAIL_IF_V(snapshotValues.size() != snapshots.size() * params || initialValues.size() != params, false,
              "Audio mixer constant holds %zu snapshot values and %zu initial values for %zu parameters",
              snapshotValues.size(), initialValues.size(), params);
    for (const AudioMixerExposedParameter& e : exposed)
        FAIL_IF_V(!AudioMixerConstantIndexOk(e.parameterIndex, params, false), false,
                  "Audio mixer exposed parameter %u is out of range", e.nameHash);
    return true;
}

namespace
{
// Reads little-endian values from a byte range; every read checks what is left.
struct AudioMixerConstantReader
{
    const uint8_t* data;
    size_t size;
    // Never passes size, so size - position cannot wrap in the checks below.
    size_t position = 0;
    // Stays set once a read has failed. Later reads then yield zeros and consume nothing, so a run
    // of fields can be read first and tested once afterwards.
    bool failed = false;

    // On failure neither out nor position changes, which is why the callers clear their buffers
    // first.
    bool Take(void* out, size_t bytes)
    {
        if (failed || bytes > size - position)
        {
            failed = true;
            return false;
        }
        std::memcpy(out, data + position, bytes);
        position += bytes;
        return true;
    }
    // Putting the bytes together by shifts gives the same value on any host byte order: 01 02 00
    // 00 reads as 1 + 2 * 256 = 513. A failed read returns 0.
    uint32_t U32()
    {
        uint8_t b[4] = {};
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        // Copies the bit pattern rather than converting the number, so 0x3F800000 becomes 1.0.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    uint8_t U8()
    {
        uint8_t value = 0;
        Take(&value, 1);
        return value;
    }
    // A count of records of at least `minimumBytes` each: refused when they could not be there.
    bool Count(uint32_t& count, size_t minimumBytes)
    {
        count = U32();
        // Dividing what is left avoids a product that could overflow. With 100 bytes left and
        // records of at least 32 bytes, a count of 3 passes and 4 fails. This keeps a wild count
        // from driving a huge loop.
        if (!failed && minimumBytes > 0 && count > (size - position) / minimumBytes)
            failed = true;
        return !failed;
    }
    bool String(core::string& out)
    {
        uint32_t length = 0;
        // With one byte per character, a passed count proves that the whole text is there, so
        // assign and the step forward need no further check.
        if (!Count(length, 1))
            return false;
        out.assign(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return true;
    }
};

// Appends to the arrays of c, which must be empty on entry. A false result with r.failed unset
// means the cause has already been logged here; otherwise the caller reports it.
bool ReadAudioMixerConstantBody(AudioMixerConstantReader& r, AudioMixerConstant& c)
{
    char signature[4] = {};
    FAIL_IF_V(!r.Take(signature, 4) || std::memcmp(signature, kAudioMixerConstantSignature, 4) != 0, false,
              "Audio mixer constant: not a mixer constant");
    const uint32_t version = r.U32();
    // Tested only if the read worked; otherwise the zero from a cut-short file would be reported
    // as an unknown version.
    FAIL_IF_V(!r.failed && version != kAudioMixerConstantVersion, false, "Audio mixer constant: unknown version %u",
              version);
    if (!r.Count(c.parameterCount, 8)) // each parameter has an initial value and a snapshot value
        return false;
    uint32_t count = 0;
    // Three indices take 12 bytes, the flags and padding 4 and the identifier 16, together 32. The
    // name's length comes on top and is checked when it is read.
    if (!r.Count(count, 32))
        return false;
    for (uint32_t g = 0; g < count && !r.failed; ++g)
    {
        AudioMixerGroupConstant group;
        group.parentIndex = r.I32();
        group.volumeIndex = r.I32();
        group.pitchIndex = r.I32();
        group.mute = r.U8();
        group.solo = r.U8();
        group.bypassEffects = r.U8();
        // Steps over the padding byte, so that the identifier is read from its right place.
        r.U8();
        for (uint32_t& word : group.identifier)
            word = r.U32();
        c.groups.push_back(group);
        core::string name;
        r.String(name);
        c.groupNames.push_back(name);
    }
    // Five 4-byte fields, the bypass byte with its 3 padding bytes, and the parameter count make
    // 28.
    if (!r.Count(count, 28))
        return false;
    for (uint32_t e = 0; e < count && !r.failed; ++e)
    {
        AudioMixerEffectConstant effect;
        effect.type = r.I32();
        effect.groupIndex = r.I32();
        effect.sendTargetEffectIndex = r.I32();
        effect.wetMixLevelIndex = r.I32();
        effect.shapingEffectIndex = r.I32();
        effect.bypass = r.U8();
        uint8_t padding[3];
        r.Take(padding, 3);
        // The start is not stored but is the number of indices read so far: effects with 3 and 2
        // parameters start at 0 and 3.
        effect.firstParameter = static_cast<uint32_t>(c.effectParameterIndices.size());
        if (!r.Count(effect.parameterCount, 4))
            return false;
        // Count has made sure that 4 bytes per index are left, so these reads cannot fail.
        for (uint32_t p = 0; p < effect.parameterCount; ++p)
            c.effectParameterIndices.push_back(r.I32());
        c.effects.push_back(effect);
    }
    if (!r.Count(count, 4))
        return false;
    for (uint32_t n = 0; n < count && !r.failed; ++n)
    {
        core::string name;
        r.String(name);
        c.pluginEffectNames.push_back(name);
    }
    if (!r.Count(count, 8))
        return false;
    for (uint32_t s = 0; s < count && !r.failed; ++s)
    {
        AudioMixerSnapshotConstant snapshot;
        snapshot.defaultInterpolation = r.I32();
        snapshot.firstOverride = static_cast<uint32_t>(c.overrideParameters.size());
        // Each override is a parameter and an interpolation type, 8 bytes, and both are pushed
        // together to keep the arrays parallel.
        if (!r.Count(snapshot.overrideCount, 8))
            return false;
        for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
        {
            c.overrideParameters.push_back(r.I32());
            c.overrideInterpolations.push_back(r.I32());
        }
        uint32_t values = c.parameterCount;
        // Checks the snapshot's whole row of values at once; the widening comes before the
        // multiplication so that the product is formed in size_t.
        if (static_cast<size_t>(values) * 4 > r.size - r.position)
            r.failed = true;
        if (r.failed)
            return false;
        for (uint32_t v = 0; v < values; ++v)
            c.snapshotValues.push_back(r.F32());
        c.snapshots.push_back(snapshot);
    }
    // The initial values are stored once, after the last snapshot, and get the same check as a
    // snapshot's row.
    if (static_cast<size_t>(c.parameterCount) * 4 > r.size - r.position)
        r.failed = true;
    if (r.failed)
        return false;
    for (uint32_t v = 0; v < c.parameterCount; ++v)
        c.initialValues.push_back(r.F32());
    if (!r.Count(count, 8))
        return false;
    for (uint32_t e = 0; e < count && !r.failed; ++e)
    {
        AudioMixerExposedParameter exposed;
        exposed.nameHash = r.U32();
        exposed.parameterIndex = r.I32();
        c.exposed.push_back(exposed);
    }
    return !r.failed;
}
} // namespace

bool ReadAudioMixerConstant(const uint8_t* data, size_t size, AudioMixerConstant& constant)
{
    // Reading appends, so anything left from an earlier read has to go first.
    constant = AudioMixerConstant();
    // A null pointer is read as zero bytes whatever size says, and so fails at the signature.
    AudioMixerConstantReader reader{data != nullptr ? data : reinterpret_cast<const uint8_t*>(""), data != nullptr ? size : 0};
    bool ok = ReadAudioMixerConstantBody(reader, constant);
    if (!ok)
    {
        // A wrong signature or version has logged its own message, so only a failed read is
        // reported here.
        if (reader.failed)
            TEVRA_LOG_ERROR("Audio mixer constant: cut short or holds a count beyond its %zu bytes", size);
    }
    else if (reader.position != size)
    {
        // Leftover bytes are refused as well, since they mean that the sections did not line up
        // with the stored form.
        TEVRA_LOG_ERROR("Audio mixer constant: %zu bytes after its end", size - reader.position);
        ok = false;
    }
    else
        ok = constant.Validate();
    // Drops half-read arrays, so that the caller sees either a validated constant or an empty one.
    if (!ok)
        constant = AudioMixerConstant();
    return ok;
}
