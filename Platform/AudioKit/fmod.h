#pragma once
// The audio kit: a software mixer with the kit's calls. Sounds hold decoded PCM, channels play
// them resampled (linear interpolation) with volume, equal-power pan and 3D placement from the
// listener, channel groups sum their channels and sub-groups, DSP units process a group's mix,
// voices send to the reverb's wet path at their reverb room level, active reverbs near the
// listener give that path their room gain, and the DSP clock counts the frames mixed. Outputs: no sound (the clock still runs), a WAV
// writer (16-bit PCM) and a manual output that mixes on the caller's thread.
//
//   FMOD::System* system = nullptr;
//   FMOD::System_Create(&system);
//   system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
//   system->init(32, FMOD_INIT_NORMAL, nullptr);
//   system->playSound(sound, nullptr, false, &channel);
//   system->mixManual(buffer, 1024);          // manual output only
//
// With the no-sound and WAV outputs a mixer thread mixes: each `update` hands it the frames that
// the clock source made due since `init` and waits until they are mixed, so DSP callbacks run on
// that thread and a run on a virtual clock mixes exactly its time. Channel-end callbacks come
// from `update` (and at once from `Channel::stop`), on the caller's thread.
#include <cstddef>
#include <cstdint>

typedef int FMOD_RESULT;
typedef unsigned int FMOD_MODE;
typedef unsigned int FMOD_INITFLAGS;
typedef unsigned int FMOD_CAPS;
typedef unsigned int FMOD_MEMORY_TYPE;
typedef unsigned int FMOD_TIMEUNIT;

// Result codes the engine tells apart; every other failure has a code of its own (see
// FMOD_ErrorString for the texts).
enum : FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INITIALIZATION = 29,
    FMOD_ERR_INITIALIZED = 30,
    FMOD_ERR_INVALID_HANDLE = 33,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_SUBSOUND_SEEK = 38,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_MEMORY_CANTPOINT = 44,
    FMOD_ERR_NOTREADY = 54,
    FMOD_ERR_OUTPUT_INIT = 60,
    FMOD_ERR_OUTPUT_NODRIVERS = 62,
    FMOD_ERR_UNINITIALIZED = 78,
    FMOD_ERR_UNSUPPORTED = 80,
    FMOD_ERR_CHANNEL_ALLOC = 10,
    FMOD_ERR_DSP_CONNECTION = 11,
    FMOD_ERR_TOOMANYCHANNELS = 75,
    FMOD_ERR_TOOMANYINPUTCHANNELS = 77,
};
constexpr int kFMODErrorTextCount = 96;
// The kit's text for a result code; "Unknown error." outside 0..95.
const char* FMOD_ErrorString(FMOD_RESULT result);

enum FMOD_OUTPUTTYPE
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0, // the WAV writer when a WAV path is set, else no sound
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    FMOD_OUTPUTTYPE_MANUAL = 4, // mixes only in System::mixManual, on the caller's thread
    FMOD_OUTPUTTYPE_MAX = 5,
};

// Speaker modes: 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1, 7 Pro Logic (stereo out).
enum FMOD_SPEAKERMODE
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7,
};
int FMOD_SpeakerModeChannels(int speakerMode);

enum FMOD_SOUND_FORMAT
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
    FMOD_SOUND_FORMAT_GCADPCM = 6,
    FMOD_SOUND_FORMAT_IMAADPCM = 7,
    FMOD_SOUND_FORMAT_MPEG = 11,
    FMOD_SOUND_FORMAT_VORBIS = 15,
};

// The reader a creation record suggests trying first.
enum FMOD_SOUND_TYPE
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_FSB = 7,
};

enum FMOD_DSP_RESAMPLER
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0,
    FMOD_DSP_RESAMPLER_LINEAR = 1,
};

enum FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
    FMOD_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    FMOD_DELAYTYPE_MAX = 4,
};

enum FMOD_CHANNEL_CALLBACKTYPE
{
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
    FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE = 1,
};

enum FMOD_DSP_TYPE
{
    FMOD_DSP_TYPE_UNKNOWN = 0,
    FMOD_DSP_TYPE_MIXER = 1,
    FMOD_DSP_TYPE_LOWPASS = 4,
    FMOD_DSP_TYPE_HIGHPASS = 6,
    FMOD_DSP_TYPE_ECHO = 7,
    FMOD_DSP_TYPE_SFXREVERB = 20,
};

enum FMOD_OPENSTATE
{
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
};

constexpr FMOD_MODE FMOD_DEFAULT = 0x0;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_LOOP_BIDI = 0x4;
constexpr FMOD_MODE FMOD_2D = 0x8;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_HARDWARE = 0x20;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x40;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr FMOD_MODE FMOD_OPENUSER = 0x400;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x800;
constexpr FMOD_MODE FMOD_OPENRAW = 0x1000;
constexpr FMOD_MODE FMOD_NONBLOCKING = 0x10000;
constexpr FMOD_MODE FMOD_LOWMEM = 0x08000000;
constexpr FMOD_MODE FMOD_OPENMEMORY_POINT = 0x10000000;

constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 0x2;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCMBYTES = 0x4;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_RAWBYTES = 0x8;

constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0x0;
constexpr FMOD_MEMORY_TYPE FMOD_MEMORY_ALL = 0xFFFFFFFF;

struct FMOD_VECTOR
{
    float x, y, z;
};

struct FMOD_GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Reverb send of a channel: 24 bytes, copied whole.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    unsigned int Reserved;
    void* ConnectionPoint;
};
static_assert(sizeof(FMOD_REVERB_CHANNELPROPERTIES) == 24 || sizeof(void*) != 8, "24-byte reverb send");

struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};

// The kit's 27 reverb presets: 0 is "off" (environment -1), 1..26 the environments 0..25
// (generic, padded cell, room, bathroom, living room, stone room, auditorium, concert hall,
// cave, arena, hangar, carpeted hallway, hallway, stone corridor, alley, forest, city,
// mountains, quarry, plain, parking lot, sewer pipe, underwater, drugged, dizzy, psychotic).
constexpr int kFMODReverbPresetCount = 27;
// False (and the record untouched) outside 0..26.
bool FMOD_GetReverbPreset(int preset, FMOD_REVERB_PROPERTIES* properties);

struct FMOD_ADVANCEDSETTINGS
{
    int cbsize;
    uint8_t data[124];
};

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
} // namespace FMOD

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourcestr);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned int size, FMOD_MEMORY_TYPE type,
                                             const char* sourcestr);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, FMOD_MEMORY_TYPE type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned int* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                              unsigned int* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned int pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data, unsigned int datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT postype);
typedef FMOD_RESULT (*FMOD_CHANNEL_CALLBACK)(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type,
                                             void* commanddata1, void* commanddata2);
typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, unsigned int type, void* commanddata1,
                                            void* commanddata2);
// Answers the volume factor of a 3D channel at a distance; the kit multiplies it in.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);

// A DSP unit's state while it processes: the unit and its user data.
struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;
    void* plugindata;
};
// Processes `length` frames of interleaved floats; in and out hold inchannels and *outchannels.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                             unsigned int length, int inchannels, int outchannels);
typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_SETPOSITIONCALLBACK)(FMOD_DSP_STATE* state, unsigned int position);
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* valuestr);

// A parameter of a unit: its range, default, name and label.
struct FMOD_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels; // 0: the input's channel count
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_READCALLBACK read;
    void* userdata;
    // Optional: the unit's parameters go to these instead of the kit's own store.
    FMOD_DSP_RESETCALLBACK reset;
    FMOD_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    FMOD_DSP_PARAMETERDESC* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
};

// The 216-byte creation record of createSound (its size in the first word).
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length; // bytes of PCM (user sounds, raw memory)
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    int* inclusionlist;
    int inclusionlistnum;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    void* nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;
    int suggestedsoundtype;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    uint8_t reserved[216 - 152];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 216 || sizeof(void*) != 8, "216-byte creation record");

// A codec: a reader of a container format that the kit tries on files and memory it opens.
struct FMOD_CODEC_WAVEFORMAT
{
    char name[256];
    FMOD_SOUND_FORMAT format;
    int channels;
    int frequency;
    unsigned int lengthbytes;
    unsigned int lengthpcm;
    unsigned int loopstart;
    unsigned int loopend;
    FMOD_MODE mode;
    unsigned int channelmask;
    int blockalign;
};
struct FMOD_CODEC_STATE
{
    int numsubsounds;
    FMOD_CODEC_WAVEFORMAT* waveformat; // numsubsounds entries (at least one), set by open
    void* plugindata;
    void* filehandle;
    unsigned int filesize;
    FMOD_RESULT (*fileread)(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userdata);
    FMOD_RESULT (*fileseek)(void* handle, unsigned int pos, void* userdata);
    int maxinputchannels; // the kit's limit for software sounds
};
struct FMOD_CODEC_DESCRIPTION
{
    const char* name;
    unsigned int version;
    FMOD_RESULT (*open)(FMOD_CODEC_STATE* state, FMOD_MODE usermode, FMOD_CREATESOUNDEXINFO* info);
    FMOD_RESULT (*close)(FMOD_CODEC_STATE* state);
    // Reads up to sizebytes of the current sub-sound's PCM from its current position.
    FMOD_RESULT (*read)(FMOD_CODEC_STATE* state, void* buffer, unsigned int sizebytes, unsigned int* read);
    FMOD_RESULT (*setposition)(FMOD_CODEC_STATE* state, int subsound, unsigned int position,
                               FMOD_TIMEUNIT postype);
};

// An output plug-in (registerOutput): a named output with its drivers, told the mixing format
// when the kit switches to it. The kit mixes for it on demand (mixManual), like the manual output.
struct FMOD_OUTPUT_STATE
{
    void* plugindata;
};
struct FMOD_OUTPUT_DESCRIPTION
{
    const char* name;
    unsigned int version;
    int polling;
    FMOD_RESULT (*getnumdrivers)(FMOD_OUTPUT_STATE* state, int* numdrivers);
    FMOD_RESULT (*getdrivername)(FMOD_OUTPUT_STATE* state, int id, char* name, int namelen);
    // Answers the sample format it takes; rate and channel count are the kit's.
    FMOD_RESULT (*init)(FMOD_OUTPUT_STATE* state, int selecteddriver, FMOD_INITFLAGS flags, int* outputrate,
                        int outputchannels, FMOD_SOUND_FORMAT* outputformat, int dspbufferlength, int dspnumbuffers,
                        void* extradriverdata);
    FMOD_RESULT (*close)(FMOD_OUTPUT_STATE* state);
};

// The process-wide kit calls.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   FMOD_MEMORY_TYPE memtypeflags);
FMOD_RESULT FMOD_Debug_GetLevel(unsigned int* level);
FMOD_RESULT FMOD_Debug_SetLevel(unsigned int level);
namespace FMOD
{
FMOD_RESULT System_Create(System** system);
inline FMOD_RESULT Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK a,
                                     FMOD_MEMORY_REALLOCCALLBACK r, FMOD_MEMORY_FREECALLBACK f,
                                     FMOD_MEMORY_TYPE types)
{
    return FMOD_Memory_Initialize(poolmem, poollen, a, r, f, types);
}
inline FMOD_RESULT Debug_GetLevel(unsigned int* level) { return FMOD_Debug_GetLevel(level); }
inline FMOD_RESULT Debug_SetLevel(unsigned int level) { return FMOD_Debug_SetLevel(level); }
} // namespace FMOD

// The 16-bit value a mixed float sample is written as (clamped to -1..1, scaled by 32767).
int16_t FMOD_FloatToPCM16(float value);

// The file the automatic output writes: a WAV file when a path is set (empty or null: none).
void FMOD_SetAutomaticWavPath(const char* path);
const char* FMOD_GetAutomaticWavPath();
// Test hook: outputs whose type bit is set in the mask fail in `init` (bit 0 = automatic).
void FMOD_SetFailingOutputsForTests(unsigned int typeMask);
// Test hook: every channel call is reported with its arguments ("setVolume(0.5)"); null stops.
void FMOD_SetChannelCallLogForTests(void (*log)(const char* call, void* userData), void* userData);
// Test hook: the next `count` setPosition calls answer that the sound is not ready (54).
void FMOD_SetNotReadyPositionsForTests(int count);
// Test hook: the driver count every output reports (-1: the normal one driver).
void FMOD_SetDriverCountForTests(int count);
// Test hook: switching the driver of a running kit fails with 60 (the output device's start-up).
void FMOD_SetFailingDriverSwitchForTests(bool failing);

namespace FMOD
{
class AudioKitMixer;

// A unit that processes the mix of the group or channel it is added to.
class DSP
{
public:
    FMOD_RESULT release();
    FMOD_RESULT addInput(DSP* input, DSPConnection** connection);
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT remove();
    FMOD_RESULT getNumInputs(int* count);
    FMOD_RESULT getInput(int index, DSP** input, DSPConnection** connection);
    FMOD_RESULT getNumOutputs(int* count);
    FMOD_RESULT getOutput(int index, DSP** output, DSPConnection** connection);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT reset();
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

    // The kit's own state below: read and written only inside the kit.
    friend class System;
    friend class ChannelGroup;
    friend class Channel;
    friend class AudioKitMixer;
    DSP() = default;
    ~DSP();
    // Takes the unit out of its group or channel, closing its group's chain behind it.
    void Detach();
    // Links input as input 0 of this unit (the chain position).
    FMOD_RESULT InsertInputFront(DSP* input);
    // Removes the link from input into this unit.
    void UnlinkInput(DSP* input);
    // Runs the unit over a block in place (frames x channels floats).
    void Process(float* block, float* scratch, unsigned int frames, int channels);

    System* m_System = nullptr;
    FMOD_DSP_DESCRIPTION m_Description{};
    FMOD_DSP_STATE m_State{};
    void* m_UserData = nullptr;
    bool m_Active = true;
    bool m_Bypass = false;
    float m_Parameters[16]{};
    ChannelGroup* m_OwnerGroup = nullptr;
    Channel* m_OwnerChannel = nullptr;
    // The unit graph as the engine inspects it (heads, the sound card, the reverb unit).
    DSP* m_Inputs[8]{};
    DSPConnection* m_InputConnections[8]{};
    int m_InputCount = 0;
    DSP* m_Outputs[8]{};
    int m_OutputCount = 0;
};

class DSPConnection
{
public:
    FMOD_RESULT setMix(float volume);
    FMOD_RESULT getMix(float* volume);

    // The kit's own state below: read and written only inside the kit.
    friend class DSP;
    float m_Mix = 1.0f;
};

// A 3D reverb: the listener hears its room level (a gain on the voices' reverb sends) fully
// within the minimum distance, fading to nothing at the maximum. A new reverb is "off" (preset 0);
// properties whose room level is outside -10000..0 millibels are refused.
class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);

    // The kit's own state below: read and written only inside the kit.
    friend class System;
    Reverb() = default;
    System* m_System = nullptr;
    FMOD_VECTOR m_Position{};
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    FMOD_REVERB_PROPERTIES m_Properties{};
    bool m_Active = true;
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    FMOD_RESULT getSubSound(int index, Sound** subsound);
    FMOD_RESULT getNumSubSounds(int* count);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(int* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, unsigned int* percentbuffered, bool* starving, bool* diskbusy);
    FMOD_RESULT setLoopPoints(unsigned int loopstart, FMOD_TIMEUNIT startunit, unsigned int loopend,
                              FMOD_TIMEUNIT endunit);
    FMOD_RESULT getLoopPoints(unsigned int* loopstart, FMOD_TIMEUNIT startunit, unsigned int* loopend,
                              FMOD_TIMEUNIT endunit);
    FMOD_RESULT addSyncPoint(unsigned int offset, FMOD_TIMEUNIT offsettype, const char* name, void** point);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

    // The kit's own state below: read and written only inside the kit.
    friend class System;
    friend class Channel;
    friend class AudioKitMixer;
    Sound() = default;
    ~Sound();
    unsigned int FrameBytes() const;
    unsigned int ToFrames(unsigned int value, FMOD_TIMEUNIT unit) const;
    // Frame value of channel c, converted from the stored format.
    float Sample(unsigned int frame, int c) const;

    System* m_System = nullptr;
    FMOD_MODE m_Mode = 0;
    FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_PCM16;
    int m_Channels = 1;
    float m_Frequency = 44100.0f;
    unsigned int m_LengthFrames = 0;
    uint8_t* m_Data = nullptr; // m_LengthFrames x FrameBytes(), from the kit's allocator
    unsigned int m_LoopStart = 0;
    unsigned int m_LoopEnd = 0; // inclusive
    void* m_UserData = nullptr;
    Sound* m_Parent = nullptr;
    Sound** m_SubSounds = nullptr;
    int m_SubSoundCount = 0;
    int m_SyncPointCount = 0;
    int m_PlayingChannels = 0;
    // A non-blocking open is loading until the next System::update, or failed (an empty sound).
    FMOD_OPENSTATE m_OpenState = FMOD_OPENSTATE_READY;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPitch(float pitch);
    FMOD_RESULT getPitch(float* pitch);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT setAudibilityFactor(float factor);
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getNumGroups(int* count);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT getNumChannels(int* count);
    FMOD_RESULT getChannel(int index, Channel** channel);
    FMOD_RESULT getName(char* name, int namelen);

    // The kit's own state below: read and written only inside the kit.
    friend class System;
    friend class Channel;
    friend class DSP;
    friend class AudioKitMixer;
    ChannelGroup() = default;
    ~ChannelGroup();
    void Unlink();
    // Creates the head and the mix unit of a new group.
    void CreateGraph();

    System* m_System = nullptr;
    char m_Name[64]{};
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_Audibility = 1.0f;
    bool m_Mute = false;
    bool m_Paused = false;
    ChannelGroup* m_Parent = nullptr;
    ChannelGroup* m_FirstChild = nullptr;
    ChannelGroup* m_NextSibling = nullptr;
    // The unit graph for queries: head <- the units, the latest added first <- the mix unit
    // where the group's voices and sub-groups meet (each link is input 0 of the unit above).
    DSP* m_Head = nullptr;
    DSP* m_MixUnit = nullptr;
    DSP* m_Units[16]{};     // processing units in the order added
    int m_UnitCount = 0;
    float* m_Buffer = nullptr; // mix buffer, DSP buffer length x output channels
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT set3DConeSettings(float insideangle, float outsideangle, float outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
    FMOD_RESULT isPlaying(bool* isplaying);
    FMOD_RESULT isVirtual(bool* isvirtual);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

    // The kit's own state below: read and written only inside the kit.
    friend class System;
    friend class Sound;
    friend class ChannelGroup;
    friend class AudioKitMixer;
    Channel() = default;
    // Ends the voice: the end callback, then the slot is free again.
    void End();

    System* m_System = nullptr;
    bool m_InUse = false;
    bool m_Ended = false; // reached its end in the mixer; reported by the next update
    bool m_Virtual = false;
    Sound* m_Sound = nullptr;
    DSP* m_SourceDSP = nullptr; // the unit a playDSP voice reads its samples from
    ChannelGroup* m_Group = nullptr;
    FMOD_MODE m_Mode = 0;
    double m_Position = 0.0; // in frames of the sound
    bool m_Forward = true;   // direction of a ping-pong loop
    float m_Frequency = 0.0f;
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    bool m_Mute = false;
    bool m_Paused = false;
    int m_Priority = 128;
    uint64_t m_Delay[FMOD_DELAYTYPE_MAX]{};
    FMOD_REVERB_CHANNELPROPERTIES m_Reverb{};
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
    FMOD_VECTOR m_Pos{}, m_Vel{}, m_ConeOrientation{0.0f, 0.0f, 1.0f};
    float m_MinDistance = 1.0f, m_MaxDistance = 10000.0f;
    float m_ConeInside = 360.0f, m_ConeOutside = 360.0f, m_ConeOutsideVolume = 1.0f;
    float m_Spread = 0.0f;
    float m_PanLevel = 1.0f;
    DSP* m_Units[8]{};
    int m_UnitCount = 0;
    uint64_t m_StartOrder = 0;
};

class System
{
public:
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    FMOD_RESULT close();
    FMOD_RESULT release();
    // Mixes what the clock made due (mixer thread) and reports the channels that ended.
    FMOD_RESULT update();
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* speakermode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels,
                                  int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                  int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setSoftwareChannels(int numsoftwarechannels);
    FMOD_RESULT getSoftwareChannels(int* numsoftwarechannels);
    FMOD_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers);
    FMOD_RESULT setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT setAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings);
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                              FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, void* userasyncread,
                              void* userasynccancel, int blockalign);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    // The engine's own outputs (the output recorder) register here; the handle names them.
    FMOD_RESULT registerOutput(const void* description, unsigned int* handle);
    // Engine extensions for the output recorder: switch a running kit to a registered output
    // plug-in (its handle from registerOutput), keeping the voices, and back to a built-in output.
    FMOD_RESULT switchToPluginOutput(unsigned int handle, FMOD_OUTPUTTYPE* previous);
    FMOD_RESULT switchToOutput(FMOD_OUTPUTTYPE output);
    // A container reader tried on every sound opened from a file or memory, before raw PCM.
    FMOD_RESULT registerCodec(const FMOD_CODEC_DESCRIPTION* description, unsigned int* handle, unsigned int priority);
    FMOD_RESULT getVersion(unsigned int* version);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT createReverb(Reverb** reverb);
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             Sound** sound);
    // Starts a voice on a free channel (the master group unless a group is given).
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);
    FMOD_RESULT playDSP(DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo);
    FMOD_RESULT getChannelsPlaying(int* channels);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

    // The clock that makes frames due: seconds since any origin; the first reading after `init`
    // is the origin. Without one the kit uses the monotonic clock.
    FMOD_RESULT setClockSource(double (*seconds)(void* userdata), void* userdata);
    // Manual output only: mixes `frames` frames on the calling thread into `buffer` (frames x
    // output channels floats; null to discard).
    FMOD_RESULT mixManual(float* buffer, unsigned int frames);
    // Frames mixed since `init`.
    uint64_t getMixedFrames() const;

    // The kit's own state below: read and written only inside the kit.
    friend FMOD_RESULT System_Create(System** system);
    friend class AudioKitMixer;
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;
    friend class DSP;
    System();
    ~System();

    AudioKitMixer* m_Mixer = nullptr;
    void* m_UserData = nullptr;
};
} // namespace FMOD
