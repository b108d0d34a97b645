#pragma once
// The game's authored sounds (`Content/Sounds/*.wav`) built into audio clips for the bundle's
// resources: each WAV file (uncompressed PCM, 8 or 16 bits, 1 to 8 channels) becomes one PCM
// sample of a sample bank (one bank for the 16-bit files, one for the 8-bit ones, in name order,
// laid one after another in one resource file), and an `AudioClip` over its sample, named after
// the file and reached by the path "sounds/<name>". The clips of one bank share its sound.
//
//   SoundResourceFile resource{"resources.assets.resource", {}};
//   std::vector<BuiltSound> sounds;
//   if (!AddContentSounds("Content", assets, firstLocalID, made, sounds, resource, error)) ...
#include <cstdint>
#include <string>
#include <vector>

class SerializedFileWriter;
struct SampleBankToWrite;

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

// Every WAV of contentFolder/Sounds, in name order, from firstLocalID on (no such folder: no
// sounds). made receives each clip's instance ID (for the caller to destroy once written). False
// with the file and the reason for one that cannot be read or is no PCM WAV.
bool AddContentSounds(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                      std::vector<int32_t>& made, std::vector<BuiltSound>& built, SoundResourceFile& resource,
                      std::string& error);
