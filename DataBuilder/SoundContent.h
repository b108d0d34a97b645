#pragma once
// The game's sounds built into audio clips for the bundle's resources. Each description of
// `Content/Audio/<name>.json` (SoundDescription.h) is rendered by the synthesizer into a 16-bit
// PCM or IMA ADPCM sample, and each recorded sound of `Content/Sounds/<name>.wav` (uncompressed
// PCM, 8 or 16 bits, 1 to 8 channels) taken as it is; the samples go into sample banks (one for
// each codec, samples in name order, laid one after another in one resource file), each with an
// `AudioClip` over its sample, named after the file and reached by the path "sounds/<name>". The
// clips of one bank share its sound; two files of one name are refused.
//
//   SoundResourceFile resource{"resources.assets.resource", {}};
//   std::vector<BuiltSound> sounds;
//   if (!AddContentSounds("Content", assets, firstLocalID, made, sounds, resource, error)) ...
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileWriter;
struct SampleBankToWrite;
struct SampleBankSampleToWrite;
struct SoundDescription;

struct BuiltSound
{
    std::string path;   // "sounds/click"
    std::string name;   // "click"
    int32_t instanceID = 0;
    int64_t localID = 0;
};

// The resource file the banks go to: its name as the player opens it, and its bytes.
struct SoundResourceFile
{
    std::string path;
    std::vector<uint8_t> bytes;
};

// The one sample of a bank from a WAV file's bytes; false with the reason for anything that is no
// whole uncompressed PCM WAV (a chunk or its data cut short, another format, no samples).
bool ReadWavAsSampleBank(const uint8_t* bytes, size_t size, const std::string& name, SampleBankToWrite& bank,
                         std::string& reason);

// The rendered description as the one sample of its bank: 16-bit PCM or IMA ADPCM as the
// description asks, with codec set to the bank's. False when it renders no samples.
bool RenderSoundDescriptionAsSample(const SoundDescription& description, const std::string& name, uint32_t& codec,
                                    SampleBankSampleToWrite& sample);

// Every description of contentFolder/Audio and WAV of contentFolder/Sounds (either folder may be
// absent), by bank and name, from firstLocalID on. made receives each clip's instance ID (for the
// caller to destroy once written). False with the file and the reason (the field, for a
// description) for one that cannot be read, is no PCM WAV or describes no sound.
bool AddContentSounds(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                      std::vector<int32_t>& made, std::vector<BuiltSound>& built, SoundResourceFile& resource,
                      std::string& error);
