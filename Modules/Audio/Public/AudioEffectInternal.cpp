/*
 * Runs effects that come as engine callback tables as units of the audio kit. The description
 * turns an effect definition into a kit description whose callbacks are the bridge functions here.
 * Instantiate makes an AudioEffectState, gives it to the kit as user data, and each bridge call
 * then finds that state, reaches the definition through it and forwards the call. Every state
 * holds a count on its description, so the callbacks stay reachable while a unit lives. The state
 * is freed by the release bridge, or by Instantiate when the kit makes no unit.
 */
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include <cstring>
#include "Modules/Audio/Public/AudioHost.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kAudioEffectHostAPIVersion = 0x10402;
// What the kit hears when an effect's own callback fails, and when a unit has no state.
constexpr FMOD_RESULT kAudioEffectCallbackFailed = static_cast<FMOD_RESULT>(80);
constexpr FMOD_RESULT kAudioEffectNoState = static_cast<FMOD_RESULT>(36);
// Shared by the units that want a listener matrix without being spatializers: Instantiate points
// their spatializerData here, so they read new values without being told. It is static memory and
// must not reach TEVRA_DELETE.
float s_AudioEffectListenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

AudioEffectState* AudioEffectStateOf(FMOD_DSP_STATE* dspState)
{
    return dspState != nullptr ? static_cast<AudioEffectState*>(dspState->plugindata) : nullptr;
}

void RefreshAudioEffectHostFields(AudioEffectState& state)
{
    state.sampleRate = uint32_t(s_OutputSampleRate.load(std::memory_order_relaxed));
    state.currentDSPTick = s_DSPClock.load(std::memory_order_relaxed);
    state.dspBufferSize = uint32_t(s_DSPBufferSize.load(std::memory_order_relaxed));
    // Swaps the low two bits for the host's and keeps the others: flags 6 with host flags 1 give
    // (6 & ~3) | 1 = 5. A state flag that has to last must lie above those two bits.
    state.flags = (state.flags & ~3u) | (s_AudioHostFlags.load(std::memory_order_relaxed) & 3u);
}

FMOD_RESULT AudioEffectBridgeCreate(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    // The host fields and the spatializer data are filled before the effect's own create runs, so
    // that it can already read the sample rate and the matrices.
    RefreshAudioEffectHostFields(*state);
    const AudioEffectDefinition& definition = state->description->m_Definition;
    if ((definition.flags & kAudioEffectFlagSpatializer) != 0)
    {
        AudioSpatializerData* data = TEVRA_NEW(AudioSpatializerData, kMemAudio)();
        std::memset(data, 0, sizeof(*data));
        // Index i * 5 walks 0, 5, 10 and 15, the diagonal of a 4x4 matrix, which makes both
        // matrices identity instead of zero.
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->spatializerData = data;
    }
    if (definition.create != nullptr && definition.create(state) != 0)
        return kAudioEffectCallbackFailed;
    return FMOD_OK;
}

void FreeAudioEffectState(AudioEffectState* state)
{
    // The flag is tested as well as the pointer, because a unit that is no spatializer may have
    // spatializerData pointing at the static listener matrix, which was not allocated.
    if ((state->description->m_Definition.flags & kAudioEffectFlagSpatializer) != 0 && state->spatializerData != nullptr)
        TEVRA_DELETE(state->spatializerData, kMemAudio);
    // Comes after the flag test, since this may drop the last count and destroy the definition
    // just read.
    state->description->Release();
    TEVRA_FREE(kMemAudio, state);
}

FMOD_RESULT AudioEffectBridgeRelease(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    // Cleared first, so a callback that still arrives for this unit gets kAudioEffectNoState
    // instead of a freed state.
    dspState->plugindata = nullptr;
    const AudioEffectDefinition& definition = state->description->m_Definition;
    // The result is kept until after the free: an effect that fails to release still loses its
    // state, and the kit hears of the failure afterwards.
    const int32_t result = definition.release != nullptr ? definition.release(state) : 0;
    FreeAudioEffectState(state);
    return result == 0 ? FMOD_OK : kAudioEffectCallbackFailed;
}

FMOD_RESULT AudioEffectBridgeReset(FMOD_DSP_STATE* dspState)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    AudioEffectCallback reset = state->description->m_Definition.reset;
    // A callback the effect leaves null counts as success. The position and parameter bridges
    // below follow the same rule.
    return reset != nullptr && reset(state) != 0 ? kAudioEffectCallbackFailed : FMOD_OK;
}

FMOD_RESULT AudioEffectBridgeSetPosition(FMOD_DSP_STATE* dspState, unsigned int position)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    AudioEffectSetPositionCallback setPosition = state->description->m_Definition.setPosition;
    return setPosition != nullptr && setPosition(state, position) != 0 ? kAudioEffectCallbackFailed : FMOD_OK;
}

FMOD_RESULT AudioEffectBridgeSetParameter(FMOD_DSP_STATE* dspState, int index, float value)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    AudioEffectSetFloatParameterCallback set = state->description->m_Definition.setFloatParameter;
    return set != nullptr && set(state, index, value) != 0 ? kAudioEffectCallbackFailed : FMOD_OK;
}

FMOD_RESULT AudioEffectBridgeGetParameter(FMOD_DSP_STATE* dspState, int index, float* value, char* text)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    AudioEffectGetFloatParameterCallback get = state->description->m_Definition.getFloatParameter;
    return get != nullptr && get(state, index, value, text) != 0 ? kAudioEffectCallbackFailed : FMOD_OK;
}

FMOD_RESULT AudioEffectBridgeProcess(FMOD_DSP_STATE* dspState, float* in, float* out, unsigned int frames,
                                     int inChannels, int outChannels)
{
    AudioEffectState* state = AudioEffectStateOf(dspState);
    if (state == nullptr)
        return kAudioEffectNoState;
    RefreshAudioEffectHostFields(*state);
    // The side-chain buffer is cleared once a block: before processing when blocks were skipped
    // (what it holds is stale), after it otherwise (the sender fills it for the next block).
    const bool clears = state->sideChainBuffer != nullptr && (state->flags & kAudioEffectStateSideChainClear) != 0;
    // Bytes of one interleaved block: 512 frames of 2 channels take 512 * 2 * 4 = 4096. A negative
    // channel count is taken as 0, as it would turn into a huge size_t.
    const size_t sideChainBytes = size_t(frames) * size_t(inChannels > 0 ? inChannels : 0) * sizeof(float);
    bool clearAfter = false;
    if (clears)
    {
        // With blocks of 512, a last tick of 48000 and a current one of 48512 differ by 512, so no
        // block was skipped and clearing waits. At 49024 the gap is 1024 and the buffer is cleared
        // first. A new state has a last tick of 0, so a unit made on a running clock starts with a
        // clear.
        if (state->currentDSPTick - state->previousDSPTick > frames)
            std::memset(state->sideChainBuffer, 0, sideChainBytes);
        else
            clearAfter = true;
    }
    AudioEffectProcessCallback process = state->description->m_Definition.process;
    const int32_t result = process != nullptr ? process(state, in, out, frames, inChannels, outChannels) : 0;
    if (clearAfter)
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    state->previousDSPTick = state->currentDSPTick;
    return result != 0 ? kAudioEffectCallbackFailed : FMOD_OK;
}
} // namespace

void SetAudioEffectListenerMatrix(const float* matrix16)
{
    std::memcpy(s_AudioEffectListenerMatrix, matrix16, sizeof(s_AudioEffectListenerMatrix));
}

// Makes a description that no longer needs the caller's parameter array or description texts. The
// member copy of the definition is shallow at first; the body then replaces its parameter array
// with an owned one and fills the kit's array from that.
AudioEffectDescription::AudioEffectDescription(const AudioEffectDefinition& definition)
    : ThreadSharedObject(kMemAudio), m_Definition(definition)
{
    static_assert(sizeof(m_DSPDescription.name) == sizeof(definition.name), "both names are 32 characters");
    std::memcpy(m_DSPDescription.name, definition.name, sizeof(m_DSPDescription.name) - 1);
    m_DSPDescription.name[sizeof(m_DSPDescription.name) - 1] = '\0';
    // A null array means no parameters whatever count the definition gives, so the loops here and
    // in the destructor never index a missing array.
    const uint32_t count = definition.paramDefs != nullptr ? definition.numParameters : 0;
    m_Definition.numParameters = count;
    if (count > 0)
    {
        AudioEffectParameterDefinition* copies = new AudioEffectParameterDefinition[count];
        std::memcpy(copies, definition.paramDefs, sizeof(AudioEffectParameterDefinition) * count);
        m_Definition.paramDefs = copies;
        // The parentheses zero the array, so a parameter without a description keeps a null text,
        // which delete[] accepts.
        m_Parameters = new FMOD_DSP_PARAMETERDESC[count]();
        for (uint32_t i = 0; i < count; ++i)
        {
            FMOD_DSP_PARAMETERDESC& parameter = m_Parameters[i];
            parameter.min = copies[i].min;
            parameter.max = copies[i].max;
            parameter.defaultval = copies[i].defaultValue;
            std::memcpy(parameter.name, copies[i].name, sizeof(parameter.name));
            parameter.name[sizeof(parameter.name) - 1] = '\0';
            std::memcpy(parameter.label, copies[i].unit, sizeof(parameter.label));
            parameter.label[sizeof(parameter.label) - 1] = '\0';
            if (copies[i].description != nullptr)
            {
                const size_t length = std::strlen(copies[i].description);
                char* text = new char[length + 1];
                std::memcpy(text, copies[i].description, length + 1);
                parameter.description = text;
            }
            // Points the copied definition at the owned text, or at null, instead of the caller's
            // string. Both arrays now share one text.
            copies[i].description = parameter.description;
        }
    }
    else
        m_Definition.paramDefs = nullptr;
    m_DSPDescription.numparameters = int(count);
    m_DSPDescription.paramdesc = m_Parameters;
    m_DSPDescription.create = &AudioEffectBridgeCreate;
    m_DSPDescription.release = &AudioEffectBridgeRelease;
    m_DSPDescription.reset = &AudioEffectBridgeReset;
    m_DSPDescription.read = &AudioEffectBridgeProcess;
    m_DSPDescription.setposition = &AudioEffectBridgeSetPosition;
    m_DSPDescription.setparameter = &AudioEffectBridgeSetParameter;
    m_DSPDescription.getparameter = &AudioEffectBridgeGetParameter;
}

AudioEffectDescription::~AudioEffectDescription()
{
    // Each text is freed through the kit's array only; the definition's array holds the same
    // pointers, and freeing them there too would be a double delete.
    for (int i = 0; i < m_DSPDescription.numparameters; ++i)
        delete[] m_Parameters[i].description;
    delete[] m_Parameters;
    delete[] m_Definition.paramDefs;
}

AudioEffectInternal::AudioEffectInternal(const AudioEffectDefinition& definition)
    : m_Description(TEVRA_NEW(AudioEffectDescription, kMemAudio)(definition))
{
}

// Leaves m_Description null, which is why the name of such an effect reads as empty and its flags
// as 0.
AudioEffectInternal::AudioEffectInternal(FMOD_DSP_TYPE builtinType) : m_BuiltinType(int(builtinType)) {}

AudioEffectInternal::~AudioEffectInternal()
{
    if (m_Description != nullptr)
        m_Description->Release();
}

const char* AudioEffectInternal::GetName() const
{
    return m_Description != nullptr ? m_Description->m_Definition.name : "";
}

uint64_t AudioEffectInternal::GetFlags() const
{
    return m_Description != nullptr ? m_Description->m_Definition.flags : 0;
}

FMOD::DSP* AudioEffectInternal::Instantiate(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                            void* ambisonicData, AudioSpatializerData** spatializerDataOut)
{
    if (system == nullptr)
        return nullptr;
    FMOD::DSP* dsp = nullptr;
    // The kit's own unit types need no state: the remaining arguments are ignored and
    // spatializerDataOut is left unwritten.
    if (m_BuiltinType != 0)
    {
        system->createDSPByType(static_cast<FMOD_DSP_TYPE>(m_BuiltinType), &dsp);
        return dsp;
    }
    AudioEffectState* state = static_cast<AudioEffectState*>(TEVRA_MALLOC(kMemAudio, sizeof(AudioEffectState)));
    std::memset(state, 0, sizeof(*state));
    state->structSize = 80;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->ambisonicData = ambisonicData;
    state->hostBlock = &s_DSPClock;
    state->hostAPIVersion = kAudioEffectHostAPIVersion;
    if ((m_Description->m_Definition.flags & kAudioEffectFlagSideChainTarget) != 0)
        state->flags |= kAudioEffectStateSideChainClear;
    // The count belongs to the state, and FreeAudioEffectState gives it back on the release path
    // and on the failure path below.
    m_Description->AddRef();
    state->description = m_Description;
    // The shared description carries the state only during createDSP, so that each unit gets its
    // own. It is cleared right after, as the next unit of this effect uses the same description.
    m_Description->m_DSPDescription.userdata = state;
    const FMOD_RESULT result = system->createDSP(&m_Description->m_DSPDescription, &dsp);
    m_Description->m_DSPDescription.userdata = nullptr;
    if (result != FMOD_OK || dsp == nullptr)
    {
        TEVRA_LOG_ERROR("The audio effect \"%s\" could not be created: %s (%d)", GetName(), FMOD_ErrorString(result),
                        int(result));
        FreeAudioEffectState(state);
        return nullptr;
    }
    if (spatializerDataOut != nullptr)
        *spatializerDataOut = (m_Description->m_Definition.flags & kAudioEffectFlagSpatializer) != 0
                                  ? state->spatializerData
                                  : nullptr;
    // Set after the output argument, so the caller does not get the shared matrix as if it were
    // spatializer data of this unit. It is also set after createDSP, so the effect's create
    // callback does not see it yet.
    if (state->spatializerData == nullptr &&
        (m_Description->m_Definition.flags & kAudioEffectFlagNeedsListenerMatrix) != 0)
        state->spatializerData = reinterpret_cast<AudioSpatializerData*>(s_AudioEffectListenerMatrix);
    return dsp;
}
