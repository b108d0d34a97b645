// The audio manager's routing: sources and mixers into mixers, and the kit's reverb unit under
// the master group's unit chain.
#include <cstring>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/AudioKit/fmod.h"

namespace
{
// Re-establishes audio connections after mixers change or leave, and moves the reverb unit within
// the kit's unit graph. RerouteTargets handles the sources first and then the other mixers whose
// output group belongs to the given mixer; ForgetMixer does similar work for a mixer that is going
// away. RerouteReverb is independent of both and works on the kit's units alone.
constexpr const char* kAudioManagerRoutingSource = "./Modules/Audio/Public/AudioManager.cpp";
// Evaluates to the call's result, so it can stand inside a condition, and passes the call's own
// text along for the report.
#define AUDIO_ROUTING_CHECK(call) ReportFMODResult((call), kAudioManagerRoutingSource, __LINE__, #call)
} // namespace

// A null mixer reroutes the sources in both lists; otherwise just those that play into it. The
// next node is read after RedoRouting returns, so RedoRouting must not take the source out of its
// list.
void AudioManager::RerouteSources(const AudioMixer* mixer)
{
    AudioObjectList* sourceLists[] = {&m_Sources, &m_PendingSources};
    for (AudioObjectList* list : sourceLists)
        for (AudioListNode* node = list->First(); node != nullptr; node = list->Next(node))
        {
            AudioUpdatable* source = static_cast<AudioUpdatable*>(node->owner);
            if (mixer == nullptr || source->GetOutputMixer() == mixer)
                source->RedoRouting();
        }
}

void AudioManager::RerouteTargets(AudioMixer* mixer)
{
    RerouteSources(mixer);
    for (AudioListNode* node = m_Mixers.First(); node != nullptr; node = m_Mixers.Next(node))
    {
        AudioMixer* target = static_cast<AudioMixer*>(node->owner);
        // A mixer is not its own target, so its own output stays untouched here, even when null is
        // not given.
        if (target == mixer)
            continue;
        if (mixer == nullptr || (target->m_OutputGroup != nullptr && target->m_OutputGroup->m_Mixer == mixer))
            target->RouteOutput();
    }
}

bool AudioManager::HasMixer(const AudioMixer* mixer) const
{
    // Compares addresses without reading through the argument, so a pointer whose mixer may be
    // gone can be tested. Null is not found.
    for (const AudioListNode* node = m_Mixers.First(); node != nullptr; node = m_Mixers.Next(node))
        if (mixer != nullptr && node->owner == mixer)
            return true;
    return false;
}

void AudioManager::ForgetMixer(AudioMixer* mixer)
{
    // The mixer has left the list already: the sources that played into it find no group of it
    // now and play into the manager's groups again.
    if (mixer != nullptr)
        RerouteSources(mixer);
    for (AudioListNode* node = m_Mixers.First(); node != nullptr; node = m_Mixers.Next(node))
    {
        AudioMixer* target = static_cast<AudioMixer*>(node->owner);
        if (target->m_OutputGroup != nullptr && target->m_OutputGroup->m_Mixer == mixer)
        {
            // The link is cut before RouteOutput runs, so that the new route is not worked out
            // through the departing mixer. A target without a runtime has nothing to route.
            target->m_OutputGroup->m_Mixer = nullptr;
            if (target->GetRuntime() != nullptr)
                target->RouteOutput();
        }
    }
}

// Takes units named "SFX Reverb" off the parent of the master group's head unit and makes them
// inputs of the unit two steps below that head. If a unit on the way is missing, the graph is left
// alone. Once moved, a reverb is no longer among the parent's inputs, so a further call does not
// find it there.
void AudioManager::RerouteReverb()
{
    if (m_FMODSystem == nullptr)
        return;
    AUDIO_ROUTING_CHECK(m_FMODSystem->update());
    if (m_ChannelGroup_FMODMaster == nullptr)
        return;
    FMOD::DSP* dspMaster = nullptr;
    AUDIO_ROUTING_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster));
    if (dspMaster == nullptr)
        return;
    FMOD::DSP* dspMasterParent = nullptr;
    AUDIO_ROUTING_CHECK(dspMaster->getOutput(0, &dspMasterParent, NULL));
    if (dspMasterParent == nullptr)
        return;
    FMOD::DSP* dspTarget = nullptr;
    AUDIO_ROUTING_CHECK(dspMaster->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    AUDIO_ROUTING_CHECK(dspTarget->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    int numInputs = 0;
    AUDIO_ROUTING_CHECK(dspMasterParent->getNumInputs(&numInputs));
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (AUDIO_ROUTING_CHECK(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) != FMOD_OK ||
            dspToBeRerouted == nullptr)
            continue;
        char namebuf[32] = {};
        AUDIO_ROUTING_CHECK(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs and keeps the inputs, so whatever feeds the reverb stays connected.
        AUDIO_ROUTING_CHECK(dspToBeRerouted->disconnectAll(false, true));
        AUDIO_ROUTING_CHECK(dspTarget->addInput(dspToBeRerouted, NULL));
        // The parent's inputs moved down by one.
        --n;
        // With three inputs and the reverb at index 1, n drops to 0 and the count to 2; the loop's
        // increment then visits index 1 again, which now holds the former third input.
        --numInputs;
    }
}
