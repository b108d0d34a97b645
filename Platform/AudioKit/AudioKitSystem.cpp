// The kit system: configuration before init, the output's start and stop, the group tree, units,
// voices and the clock.
#include <algorithm>
#include <cstring>
#include <string>
#include "Platform/AudioKit/AudioKitMixer.h"

namespace
{
// Path used when init opens the WAV output. With autodetect it also decides the output: a set path
// gives the WAV writer, no path gives no sound.
std::string s_AutomaticWavPath;
// Bit mask indexed by output type: init fails with FMOD_ERR_OUTPUT_INIT when the bit of the type
// asked for through setOutput is set. An autodetect request is tested under its own bit, not under
// the type it resolves to.
unsigned int s_FailingOutputs = 0;
// A negative count means no override, and getNumDrivers then answers 1. Zero is a real override
// and stands for a machine without drivers.
int s_DriverCount = -1;
bool s_FailingDriverSwitch = false;
// Allocation callbacks shared by the whole process, not held per System. Null alloc and free
// callbacks mean the heap.
FMOD_MEMORY_ALLOCCALLBACK s_Alloc = nullptr;
FMOD_MEMORY_REALLOCCALLBACK s_Realloc = nullptr;
FMOD_MEMORY_FREECALLBACK s_Free = nullptr;
constexpr unsigned int kKitVersion = 0x00044400;
constexpr unsigned int kMinBufferLength = 64;
constexpr unsigned int kMaxBufferLength = 16384;
} // namespace

void FMOD_SetAutomaticWavPath(const char* path)
{
    // Null clears the path; it must not reach std::string, which cannot be built from a null
    // pointer.
    s_AutomaticWavPath = path != nullptr ? path : "";
}
const char* FMOD_GetAutomaticWavPath()
{
    // The pointer is into the static string, so it holds only until the path is next set.
    return s_AutomaticWavPath.c_str();
}
void FMOD_SetFailingOutputsForTests(unsigned int typeMask)
{
    s_FailingOutputs = typeMask;
}
void FMOD_SetDriverCountForTests(int count)
{
    s_DriverCount = count;
}

void FMOD_SetFailingDriverSwitchForTests(bool failing)
{
    s_FailingDriverSwitch = failing;
}

// Installs the callbacks that KitAlloc and KitFree go through. Call it before the first KitAlloc:
// a block is freed by whichever callback is current at that time, so a change while blocks are
// live would hand them to the wrong allocator.
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   FMOD_MEMORY_TYPE)
{
    if (poolmem != nullptr || poollen != 0)
        return FMOD_ERR_UNSUPPORTED; // no fixed pool: the callbacks or the heap
    // Alloc and free come as a pair or not at all, since a block from one allocator cannot go back
    // to another. Both null returns the kit to the heap. The realloc callback is optional and is
    // not checked.
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    s_Alloc = useralloc;
    s_Realloc = userrealloc;
    s_Free = userfree;
    return FMOD_OK;
}

// The kit has no debug output: both calls answer that they are not supported.
FMOD_RESULT FMOD_Debug_GetLevel(unsigned int*)
{
    return FMOD_ERR_UNSUPPORTED;
}
FMOD_RESULT FMOD_Debug_SetLevel(unsigned int)
{
    return FMOD_ERR_UNSUPPORTED;
}

namespace FMOD
{
void* KitAlloc(unsigned int size, FMOD_MEMORY_TYPE type)
{
    if (s_Alloc != nullptr)
        return s_Alloc(size, type, "AudioKit");
    // The nothrow form makes a failed heap allocation come back as null instead of an exception,
    // so callers must test the result.
    return ::operator new(size, std::nothrow);
}

void KitFree(void* pointer, FMOD_MEMORY_TYPE type)
{
    // Null is filtered out here, so a user callback never receives it.
    if (pointer == nullptr)
        return;
    if (s_Free != nullptr)
        s_Free(pointer, type, "AudioKit");
    else
        ::operator delete(pointer);
}

// The caller owns the new system and ends it with release(), which deletes the object. The system
// is not yet running: the settings that init fixes are made between this call and init.
FMOD_RESULT System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = new (std::nothrow) System();
    return *system != nullptr ? FMOD_OK : FMOD_ERR_MEMORY;
}

// Builds the parts that exist before init and outlast close: the master group and the fixed units.
// The master is put together by hand because createChannelGroup attaches its new group to the
// master, which must therefore be there first.
System::System() : m_Mixer(new AudioKitMixer(this))
{
    AudioKitMixer& m = *m_Mixer;
    m.master = new ChannelGroup();
    m.master->m_System = this;
    std::strncpy(m.master->m_Name, "ChannelGroup master", sizeof(m.master->m_Name) - 1);
    m.groups.push_back(m.master);
    // The unit graph the engine finds: master head -> sound card, which also mixes the reverb.
    m.master->CreateGraph();
    // The head can be read only now, after CreateGraph has run on the master.
    DSP* head = m.master->m_Head;
    FMOD_DSP_DESCRIPTION description{};
    std::strncpy(description.name, "SoundCard Unit", sizeof(description.name) - 1);
    // createDSP copies the description, so this local one may go out of scope. It also enters the
    // unit in m.units, through which the destructor deletes it.
    createDSP(&description, &m.soundCard);
    createDSPByType(FMOD_DSP_TYPE_SFXREVERB, &m.sfxReverb);
    m.soundCard->addInput(head, nullptr);
    m.soundCard->addInput(m.sfxReverb, nullptr);
    // Sizing comes last, when the master is already in the group list.
    m.ResizeBuffers();
}

// Stops the thread before anything it could be mixing is deleted. release() has already run
// close() by then, so StopThread and CloseWav must accept a second call.
System::~System()
{
    AudioKitMixer& m = *m_Mixer;
    m.StopThread();
    m.CloseWav();
    for (Channel* channel : m.channels)
        delete channel;
    for (Sound* sound : m.sounds)
        delete sound;
    // The master group is in this list too and needs no delete of its own.
    for (ChannelGroup* group : m.groups)
        delete group;
    // All units are disconnected while all of them still exist. With disconnecting and deleting in
    // one loop, a later unit could still be linked to one already freed.
    for (DSP* unit : m.units)
        unit->disconnectAll(true, false);
    for (DSP* unit : m.units)
        delete unit;
    for (Reverb* reverb : m.reverbs)
        delete reverb;
    delete m_Mixer;
}

// Turns the stored configuration into a running mixer: resolves the output, opens the WAV file if
// needed, creates the voices, sets the clock to zero and starts the thread last. The early
// failures leave initialized false, so the caller can change the settings and try again.
FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS, void*)
{
    AudioKitMixer& m = *m_Mixer;
    if (m.initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxchannels <= 0 || maxchannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    if ((s_FailingOutputs & (1u << m.outputType)) != 0)
        return FMOD_ERR_OUTPUT_INIT;
    // The resolved type goes to activeOutput while outputType keeps the request, so an init after
    // close resolves autodetect afresh.
    FMOD_OUTPUTTYPE output = m.outputType;
    if (output == FMOD_OUTPUTTYPE_AUTODETECT)
        output = s_AutomaticWavPath.empty() ? FMOD_OUTPUTTYPE_NOSOUND : FMOD_OUTPUTTYPE_WAVWRITER;
    if (output == FMOD_OUTPUTTYPE_UNKNOWN || output >= FMOD_OUTPUTTYPE_MAX)
        return FMOD_ERR_OUTPUT_INIT;
    m.ResizeBuffers();
    if (output == FMOD_OUTPUTTYPE_WAVWRITER && !m.OpenWav(s_AutomaticWavPath.c_str()))
        return FMOD_ERR_OUTPUT_INIT;
    m.activeOutput = output;
    // The voices are created once, here. playSound and playDSP claim from this fixed set and
    // answer FMOD_ERR_CHANNEL_ALLOC when no voice can be claimed.
    m.channels.reserve(static_cast<size_t>(maxchannels));
    for (int i = 0; i < maxchannels; ++i)
    {
        Channel* channel = new Channel();
        channel->m_System = this;
        m.channels.push_back(channel);
    }
    // Zero mixed frames and an origin of now belong together: elapsed time and mixed frames both
    // start from nothing.
    m.mixedFrames.store(0, std::memory_order_relaxed);
    m.clockOrigin = m.ReadClock();
    m.initialized = true;
    // The thread starts only when voices, buffers and clock are in place, because it may use them
    // at once. A manual output gets no thread; its frames come from mixManual.
    if (output != FMOD_OUTPUTTYPE_MANUAL)
        m.StartThread();
    return FMOD_OK;
}

// Stops the output but keeps sounds, groups, units and reverbs, so init can be called again.
// Closing a system that is not running succeeds, which lets release() call it unconditionally.
FMOD_RESULT System::close()
{
    AudioKitMixer& m = *m_Mixer;
    if (!m.initialized)
        return FMOD_OK;
    // Frames already due are mixed while the output is still open; then the thread stops, and only
    // after that are the WAV file and the voices taken away from under it.
    m.CatchUp();
    m.StopThread();
    m.CloseWav();
    // Voices in use are ended while the whole set still exists; deletion waits for the second
    // loop.
    for (Channel* channel : m.channels)
        if (channel->m_InUse)
            channel->End();
    for (Channel* channel : m.channels)
        delete channel;
    m.channels.clear();
    m.initialized = false;
    return FMOD_OK;
}

// The System pointer is dead after this call, as are the groups, sounds, units and reverbs it
// created, since the destructor deletes them.
FMOD_RESULT System::release()
{
    close();
    delete this;
    return FMOD_OK;
}

// The regular tick from the owner. Mixing comes before the report, so voices that run out during
// the catch-up can be reported in the same update.
FMOD_RESULT System::update()
{
    AudioKitMixer& m = *m_Mixer;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    m.CatchUp();
    m.ReportEndedChannels();
    for (Sound* sound : m.sounds)
    {
        // A loading sound becomes ready here, together with its sub-sounds. Until the next update,
        // playSound answers FMOD_ERR_NOTREADY for it.
        if (sound->m_OpenState != FMOD_OPENSTATE_LOADING)
            continue;
        sound->m_OpenState = FMOD_OPENSTATE_READY;
        for (int i = 0; i < sound->m_SubSoundCount; ++i)
            sound->m_SubSounds[i]->m_OpenState = FMOD_OPENSTATE_READY;
    }
    return FMOD_OK;
}

// Lets the owner pull frames itself. This is allowed for the manual output and for plug-in
// outputs, whose active type is a handle of FMOD_OUTPUTTYPE_MAX or more; for the other outputs it
// is refused.
FMOD_RESULT System::mixManual(float* buffer, unsigned int frames)
{
    AudioKitMixer& m = *m_Mixer;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (m.activeOutput != FMOD_OUTPUTTYPE_MANUAL && m.activeOutput < FMOD_OUTPUTTYPE_MAX)
        return FMOD_ERR_UNSUPPORTED;
    m.Mix(buffer, frames);
    return FMOD_OK;
}

uint64_t System::getMixedFrames() const
{
    // An atomic read, so it can be called while the mixing thread is running.
    return m_Mixer->mixedFrames.load(std::memory_order_acquire);
}

FMOD_RESULT System::setClockSource(double (*seconds)(void*), void* userdata)
{
    m_Mixer->clockSource = seconds;
    m_Mixer->clockUserData = userdata;
    // The new clock may have a different zero, so the origin is moved to keep elapsed time equal
    // to what was mixed. With 96000 frames at 48000 Hz and a new clock reading 100 s, the origin
    // becomes 98 s and the elapsed time stays 2 s.
    if (m_Mixer->initialized)
        m_Mixer->clockOrigin = m_Mixer->ReadClock() - static_cast<double>(getMixedFrames()) / m_Mixer->sampleRate;
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    if (m_Mixer->initialized)
        return FMOD_ERR_INITIALIZED;
    if (output < FMOD_OUTPUTTYPE_AUTODETECT || output >= FMOD_OUTPUTTYPE_MAX || output == FMOD_OUTPUTTYPE_UNKNOWN)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->outputType = output;
    return FMOD_OK;
}

// Before init this answers the requested type, which may be autodetect; afterwards the type in
// use, which may be a plug-in handle.
FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = m_Mixer->initialized ? m_Mixer->activeOutput : m_Mixer->outputType;
    return FMOD_OK;
}

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numdrivers = s_DriverCount >= 0 ? s_DriverCount : 1;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, FMOD_GUID* guid)
{
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && namelen > 0)
    {
        // strncpy writes no terminator when the name fills the space, so the last byte is set by
        // hand. With namelen 5 the caller gets "Soft".
        std::strncpy(name, "Software mixer", static_cast<size_t>(namelen) - 1);
        name[namelen - 1] = '\0';
    }
    // The id goes into the last byte, so drivers 0 to 255 have different GUIDs that stay the same
    // between calls.
    if (guid != nullptr)
        *guid = FMOD_GUID{0x54455652u, 0x4155, 0x4449, {0x4f, 0x4d, 0x49, 0x58, 0x45, 0x52, 0x00, static_cast<uint8_t>(id)}};
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *driver = m_Mixer->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    int count = 0;
    getNumDrivers(&count);
    // Every driver is the same software mixer: a running kit switches by taking the index.
    if (driver < -1 || driver >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (m_Mixer->initialized && s_FailingDriverSwitch)
        return FMOD_ERR_OUTPUT_INIT;
    // -1 asks for the default driver and is stored as 0, so getDriver never returns -1.
    m_Mixer->driver = driver < 0 ? 0 : driver;
    return FMOD_OK;
}

// Every driver mixes at 48000 Hz in stereo.
FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* speakermode)
{
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = 0;
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = 48000;
    if (speakermode != nullptr)
        *speakermode = FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode)
{
    if (m_Mixer->initialized)
        return FMOD_ERR_INITIALIZED;
    if (mode < FMOD_SPEAKERMODE_MONO || mode > FMOD_SPEAKERMODE_PROLOGIC)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_Mixer->speakerMode;
    return FMOD_OK;
}

// Fixed once init has run, because the clock arithmetic and the output rely on the rate. The
// output channel count passed in is not used; getSoftwareFormat takes that number from
// OutputChannels().
FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int, int maxinputchannels,
                                      FMOD_DSP_RESAMPLER resamplemethod)
{
    if (m_Mixer->initialized)
        return FMOD_ERR_INITIALIZED;
    if (samplerate < 8000 || samplerate > 192000 || maxinputchannels < 0 || maxinputchannels > 16)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->sampleRate = samplerate;
    m_Mixer->format = format;
    m_Mixer->maxInputChannels = maxinputchannels;
    m_Mixer->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels,
                                      int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    if (samplerate != nullptr)
        *samplerate = m_Mixer->sampleRate;
    if (format != nullptr)
        *format = m_Mixer->format;
    if (numoutputchannels != nullptr)
        *numoutputchannels = m_Mixer->OutputChannels();
    if (maxinputchannels != nullptr)
        *maxinputchannels = m_Mixer->maxInputChannels;
    if (resamplemethod != nullptr)
        *resamplemethod = m_Mixer->resampler;
    // The bit count is 16 whatever sample format is stored. Each result here is optional and
    // skipped when null.
    if (bits != nullptr)
        *bits = 16;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareChannels(int numsoftwarechannels)
{
    if (m_Mixer->initialized)
        return FMOD_ERR_INITIALIZED;
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->softwareChannels = numsoftwarechannels;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareChannels(int* numsoftwarechannels)
{
    if (numsoftwarechannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numsoftwarechannels = m_Mixer->softwareChannels;
    return FMOD_OK;
}

// The limits are inclusive: 64 to 16384 frames and 2 to 16 buffers, with no need for a power of
// two. The change is refused after init, since the buffers are resized here and a running mixer
// would be using them.
FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    if (m_Mixer->initialized)
        return FMOD_ERR_INITIALIZED;
    if (bufferlength < kMinBufferLength || bufferlength > kMaxBufferLength || numbuffers < 2 || numbuffers > 16)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->bufferLength = bufferlength;
    m_Mixer->numBuffers = numbuffers;
    m_Mixer->ResizeBuffers();
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    if (bufferlength != nullptr)
        *bufferlength = m_Mixer->bufferLength;
    if (numbuffers != nullptr)
        *numbuffers = m_Mixer->numBuffers;
    return FMOD_OK;
}

FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES && filebuffersizetype != FMOD_TIMEUNIT_MS &&
                                filebuffersizetype != FMOD_TIMEUNIT_PCM && filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES))
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->streamBufferSize = filebuffersize;
    return FMOD_OK;
}

// Checks the structure size, which the caller must fill in, and accepts the call without keeping
// any of the settings.
FMOD_RESULT System::setAdvancedSettings(FMOD_ADVANCEDSETTINGS* settings)
{
    if (settings == nullptr || settings->cbsize != static_cast<int>(sizeof(FMOD_ADVANCEDSETTINGS)))
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK useropen, FMOD_FILE_CLOSECALLBACK userclose,
                                  FMOD_FILE_READCALLBACK userread, FMOD_FILE_SEEKCALLBACK userseek, void*, void*, int)
{
    m_Mixer->fileOpen = useropen;
    m_Mixer->fileClose = userclose;
    m_Mixer->fileRead = userread;
    m_Mixer->fileSeek = userseek;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    m_Mixer->systemCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    m_Mixer->rolloffCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // The negated comparison also refuses a NaN distance factor, which a plain "<= 0" test would
    // let through.
    if (!(distancefactor > 0.0f) || dopplerscale < 0.0f || rolloffscale < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->dopplerScale = dopplerscale;
    m_Mixer->distanceFactor = distancefactor;
    m_Mixer->rolloffScale = rolloffscale;
    return FMOD_OK;
}

// There is one listener, number 0. A null vector leaves the stored one as it was, so position can
// be updated without orientation.
FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                            const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (pos != nullptr)
        m_Mixer->listenerPos = *pos;
    if (vel != nullptr)
        m_Mixer->listenerVel = *vel;
    if (forward != nullptr)
        m_Mixer->listenerForward = *forward;
    if (up != nullptr)
        m_Mixer->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::registerOutput(const void* description, unsigned int* handle)
{
    if (description == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->outputs.push_back(description);
    *handle = static_cast<unsigned int>(FMOD_OUTPUTTYPE_MAX + m_Mixer->outputs.size() - 1);
    return FMOD_OK;
}

// Moves a running system to a registered plug-in. If the plug-in's init fails, the current output
// keeps running and previous is not written.
FMOD_RESULT System::switchToPluginOutput(unsigned int handle, FMOD_OUTPUTTYPE* previous)
{
    AudioKitMixer& m = *m_Mixer;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (handle < FMOD_OUTPUTTYPE_MAX || handle - FMOD_OUTPUTTYPE_MAX >= m.outputs.size())
        return FMOD_ERR_INVALID_PARAM;
    const FMOD_OUTPUT_DESCRIPTION* plugin =
        static_cast<const FMOD_OUTPUT_DESCRIPTION*>(m.outputs[handle - FMOD_OUTPUTTYPE_MAX]);
    if (plugin->init != nullptr)
    {
        m.pluginState = FMOD_OUTPUT_STATE{};
        // Rate and format are handed over as local copies, so what a plug-in writes into them does
        // not change the mixer's own settings.
        int rate = m.sampleRate;
        FMOD_SOUND_FORMAT format = m.format;
        const FMOD_RESULT result = plugin->init(&m.pluginState, 0, FMOD_INIT_NORMAL, &rate, m.OutputChannels(), &format,
                                                static_cast<int>(m.bufferLength), m.numBuffers, nullptr);
        if (result != FMOD_OK)
            return result;
    }
    if (previous != nullptr)
        *previous = m.activeOutput;
    // What the device had due is mixed first; from now on the plug-in's owner asks for frames.
    m.CatchUp();
    m.StopThread();
    m.activeOutput = static_cast<FMOD_OUTPUTTYPE>(handle);
    return FMOD_OK;
}

// Moves a running system to a built-in output, for example back from a plug-in. The WAV writer is
// refused because its file is opened only in init.
FMOD_RESULT System::switchToOutput(FMOD_OUTPUTTYPE output)
{
    AudioKitMixer& m = *m_Mixer;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (output < FMOD_OUTPUTTYPE_NOSOUND || output >= FMOD_OUTPUTTYPE_MAX || output == FMOD_OUTPUTTYPE_WAVWRITER)
        return FMOD_ERR_INVALID_PARAM;
    m.activeOutput = output;
    // Time that passed under the other output must not count as owed frames. The origin is set so
    // that elapsed time equals the frames mixed so far, as in setClockSource.
    m.clockOrigin = m.ReadClock() - static_cast<double>(m.mixedFrames.load(std::memory_order_relaxed)) / m.sampleRate;
    if (output != FMOD_OUTPUTTYPE_MANUAL)
        m.StartThread();
    return FMOD_OK;
}

FMOD_RESULT System::registerCodec(const FMOD_CODEC_DESCRIPTION* description, unsigned int* handle, unsigned int)
{
    if (description == nullptr || description->open == nullptr || description->read == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    m_Mixer->codecs.push_back(description);
    // Taken after the push, so codec handles start at 1, unlike output handles, which build on
    // FMOD_OUTPUTTYPE_MAX.
    if (handle != nullptr)
        *handle = static_cast<unsigned int>(m_Mixer->codecs.size());
    return FMOD_OK;
}

FMOD_RESULT System::getVersion(unsigned int* version)
{
    if (version == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *version = kKitVersion;
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = m_Mixer->master;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ChannelGroup* created = new ChannelGroup();
    created->m_System = this;
    if (name != nullptr)
        std::strncpy(created->m_Name, name, sizeof(created->m_Name) - 1);
    created->CreateGraph();
    m_Mixer->groups.push_back(created);
    // The group is already in the list here, so the resize covers it before it is attached to the
    // master.
    m_Mixer->ResizeBuffers();
    m_Mixer->master->addGroup(created);
    *group = created;
    return FMOD_OK;
}

// Makes a unit from a copy of the description and enters it in the system's list. On failure *dsp
// is not written.
FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSP* unit = new DSP();
    unit->m_System = this;
    unit->m_Description = *description;
    // The caller's name array may be full and unterminated; the copy is cut at its last byte.
    unit->m_Description.name[sizeof(unit->m_Description.name) - 1] = '\0';
    // The state is filled before the create callback runs, so the callback can already reach its
    // unit and its user data.
    unit->m_State.instance = unit;
    unit->m_State.plugindata = description->userdata;
    m_Mixer->units.push_back(unit);
    if (description->create != nullptr)
    {
        const FMOD_RESULT result = description->create(&unit->m_State);
        if (result != FMOD_OK)
        {
            // A unit that never came to be is not released by its own callback.
            unit->m_Description.release = nullptr;
            unit->release();
            return result;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

// Fills a zeroed description with just a name, so these units have no callbacks. They can stand in
// the graph, but playDSP refuses them because it needs a read callback.
FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp)
{
    FMOD_DSP_DESCRIPTION description{};
    const char* name = "Unit";
    switch (type)
    {
    case FMOD_DSP_TYPE_MIXER: name = "Mixer"; break;
    case FMOD_DSP_TYPE_LOWPASS: name = "Lowpass"; break;
    case FMOD_DSP_TYPE_HIGHPASS: name = "Highpass"; break;
    case FMOD_DSP_TYPE_ECHO: name = "Echo"; break;
    case FMOD_DSP_TYPE_SFXREVERB: name = "SFX Reverb"; break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    // Built-in units pass their input through: the kit does no filtering of its own.
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    return createDSP(&description, dsp);
}

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Reverb* created = new Reverb();
    created->m_System = this;
    // A new reverb is "off" until it is given properties.
    FMOD_GetReverbPreset(0, &created->m_Properties);
    m_Mixer->reverbs.push_back(created);
    *reverb = created;
    return FMOD_OK;
}

// Starts a sound on a free voice. All checks come before ClaimChannel, so a refused call takes no
// voice, and *channel is cleared first so that a failure leaves null rather than an old pointer.
FMOD_RESULT System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel)
{
    AudioKitMixer& m = *m_Mixer;
    if (channel != nullptr)
        *channel = nullptr;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (sound == nullptr || channel == nullptr || sound->m_System != this)
        return FMOD_ERR_INVALID_PARAM;
    if (sound->m_SubSoundCount > 0)
        return FMOD_ERR_UNSUPPORTED; // a container plays through its sub-sounds
    if (sound->m_OpenState != FMOD_OPENSTATE_READY)
        return sound->m_OpenState == FMOD_OPENSTATE_LOADING ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
    Channel* free = m.ClaimChannel(paused);
    if (free == nullptr)
        return FMOD_ERR_CHANNEL_ALLOC;
    Channel& c = *free;
    c.m_Sound = sound;
    // No group means the master group.
    c.m_Group = group != nullptr ? group : m.master;
    // Mode and frequency are copied, so the voice has its own values to start from.
    c.m_Mode = sound->m_Mode;
    c.m_Frequency = sound->m_Frequency;
    ++sound->m_PlayingChannels;
    *channel = free;
    return FMOD_OK;
}

// Plays a unit as the source of a voice, always in the master group and in 2D. The unit must have
// a read callback, since no sound supplies the samples.
FMOD_RESULT System::playDSP(DSP* dsp, bool paused, Channel** channel)
{
    AudioKitMixer& m = *m_Mixer;
    if (channel != nullptr)
        *channel = nullptr;
    if (!m.initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (dsp == nullptr || channel == nullptr || dsp->m_System != this || dsp->m_Description.read == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Channel* free = m.ClaimChannel(paused);
    if (free == nullptr)
        return FMOD_ERR_CHANNEL_ALLOC;
    Channel& c = *free;
    c.m_SourceDSP = dsp;
    c.m_Group = m.master;
    c.m_Mode = FMOD_2D;
    // The unit runs at the mixer's own rate.
    c.m_Frequency = static_cast<float>(m.sampleRate);
    *channel = free;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    // One atomic read supplies both halves, so they belong to the same moment. A clock of
    // 0x100000005 gives hi 1 and lo 5.
    const uint64_t clock = m_Mixer->dspClock.load(std::memory_order_acquire);
    if (hi != nullptr)
        *hi = static_cast<unsigned int>(clock >> 32);
    if (lo != nullptr)
        *lo = static_cast<unsigned int>(clock);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channels = static_cast<int>(std::count_if(m_Mixer->channels.begin(), m_Mixer->channels.end(),
                                               [](const Channel* c) { return c->m_InUse; }));
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userdata)
{
    m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = m_UserData;
    return FMOD_OK;
}
} // namespace FMOD
