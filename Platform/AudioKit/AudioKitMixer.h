#pragma once
// The state of one kit system and its mixing: what the System's calls read and write. Internal
// to the kit.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Threads/Thread.h"

namespace FMOD
{
// The kit's own allocations of sample data go through the installed memory callbacks.
void* KitAlloc(unsigned int size, FMOD_MEMORY_TYPE type);
void KitFree(void* pointer, FMOD_MEMORY_TYPE type);
constexpr FMOD_MEMORY_TYPE kKitMemorySample = 4;
// A reverb's room level is -10000 (silent) to 0 millibels.
bool ReverbRoomInRange(int room);

class AudioKitMixer
{
public:
    explicit AudioKitMixer(System* system);
    ~AudioKitMixer();

    // Mixes `frames` frames into `out` (frames x output channels; null discards) in blocks of
    // at most the DSP buffer length.
    void Mix(float* out, unsigned int frames);
    int OutputChannels() const { return FMOD_SpeakerModeChannels(speakerMode); }
    void ResizeBuffers();
    double ReadClock();
    // Mixes on the mixer thread what the clock made due, and waits.
    void CatchUp();
    void StartThread();
    void StopThread();
    bool OpenWav(const char* path);
    void WriteWav(const float* block, unsigned int frames);
    void CloseWav();
    void ReportEndedChannels();
    // Takes the first free voice, cleared and marked in use for the system, started now; null
    // when every voice plays.
    Channel* ClaimChannel(bool paused);

    System* system;
    bool initialized = false;
    FMOD_OUTPUTTYPE outputType = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    int driver = 0;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    int sampleRate = 48000;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int maxInputChannels = 6;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    unsigned int bufferLength = 1024;
    int numBuffers = 4;
    int softwareChannels = 64;
    unsigned int streamBufferSize = 16384;
    FMOD_FILE_OPENCALLBACK fileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK fileClose = nullptr;
    FMOD_FILE_READCALLBACK fileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK fileSeek = nullptr;
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    FMOD_VECTOR listenerPos{}, listenerVel{}, listenerForward{0.0f, 0.0f, 1.0f}, listenerUp{0.0f, 1.0f, 0.0f};

    ChannelGroup* master = nullptr;
    DSP* soundCard = nullptr;
    DSP* sfxReverb = nullptr;
    std::vector<ChannelGroup*> groups; // every group, the master first
    std::vector<Channel*> channels;    // the voices of init's channel count
    std::vector<DSP*> units;
    std::vector<Sound*> sounds;
    std::vector<Reverb*> reverbs;
    std::vector<const FMOD_CODEC_DESCRIPTION*> codecs;
    std::vector<const void*> outputs;
    FMOD_OUTPUT_STATE pluginState{}; // the state of the plug-in output in use
    uint64_t startCounter = 0;

    double (*clockSource)(void*) = nullptr;
    void* clockUserData = nullptr;
    double clockOrigin = 0.0;
    // The DSP clock: read by any thread, advanced by the mixing thread.
    std::atomic<uint64_t> dspClock{0};
    std::atomic<uint64_t> mixedFrames{0};

    // The mixer thread and its hand-over: the main thread posts a frame count and waits.
    Thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    uint64_t requestedFrames = 0;
    bool quit = false;
    bool threadRunning = false;

    FILE* wav = nullptr;
    uint64_t wavDataBytes = 0;
    std::vector<int16_t> wavScratch;

    std::vector<float> blockBuffer;
    std::vector<float> channelBuffer;
    std::vector<float> unitScratch;
    std::vector<Channel*> ranked;
    std::vector<float> sourceInput;
    std::vector<float> sourceOutput;

    // The reverb's wet path of the block being mixed: what the voices send, the room gain of the
    // reverbs around the listener, and where the path joins the mix (before unit
    // `reverbUnitIndex` of `reverbGroup`, the mix unit being 0 and the head the unit count; or,
    // with no group, after the master group, where the sound card mixes it).
    std::vector<float> reverbBuffer;
    float reverbGain = 0.0f;
    ChannelGroup* reverbGroup = nullptr;
    int reverbUnitIndex = 0;

private:
    void MixBlock(float* out, unsigned int frames);
    void MixChannel(Channel& channel, unsigned int frames, uint64_t blockClock);
    void MixSourceUnit(Channel& channel, unsigned int frames, uint64_t blockClock);
    void VoiceGains(Channel& channel, int sourceChannels, float& volume, float& gainLeft, float& gainRight) const;
    void FinishVoice(Channel& channel, unsigned int frames, uint64_t blockClock, bool processed, float reverbSend);
    void AdvanceVirtual(Channel& channel, unsigned int frames, uint64_t blockClock);
    void MixGroup(ChannelGroup& group, unsigned int frames);
    void RankVoices();
    // The room gain of the block and where the wet path joins (AudioKitReverb.cpp).
    void PrepareReverb();
    // A voice's send level into the wet path: its reverb room level through the volumes and
    // mutes of its group chain; 0 while no reverb is heard.
    float VoiceReverbSend(const Channel& channel) const;
    // Adds the wet path, at the room gain, into a block.
    void AddReverb(float* block, unsigned int frames) const;
};
} // namespace FMOD
