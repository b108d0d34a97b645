#pragma once
// Audio clips for tests and the sample game: an `AudioClip` object, written as the one object of a
// serialized file, whose sound lies in a sample bank inside a resource file.
#include <cstdint>
#include <string>
#include <vector>

struct AudioClipToWrite
{
    std::string name;
    int loadType = 0; // 0 decompress on load, 1 compressed in memory, 2 streamed
    int channels = 1;
    int frequency = 44100;
    int bitsPerSample = 16;
    float length = 0.0f; // seconds
    int subsoundIndex = 0;
    bool preload = true;
    bool loadInBackground = false;
    int compressionFormat = 0;
    // Where the bank lies: the resource file's path as the player opens it, offset and size.
    std::string resourcePath;
    uint64_t resourceOffset = 0;
    uint64_t resourceSize = 0;
    bool bigEndian = false;
};

// The local ID of the clip in a file written by WriteAudioClipAsset.
constexpr int64_t kAudioClipLocalID = 1;

class AudioClip;

// The clip as an object made from code, for the caller to add to a file and destroy.
AudioClip* CreateAudioClipObject(const AudioClipToWrite& clip);

// The serialized file holding the clip; false with the reason in error.
bool WriteAudioClipAsset(const AudioClipToWrite& clip, std::vector<uint8_t>& out, std::string& error);
