/*
 * Walks a playable graph depth-first from an output's source, cleaning up audio playables on the
 * way down and releasing their FMOD channel groups on the way back up. Each visit carries the
 * nearest audio playable above it and the port it was read through. Nothing records visited nodes,
 * so a shared playable is cleaned once per path, while its cleared group fields prevent a second
 * release.
 */
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Platform/AudioKit/fmod.h"

namespace
{
void AudioPlayableReleaseVisit(const PlayableVisitRecord& visit, int depth)
{
    Playable* current = visit.playable;
    // Graphs are acyclic; the depth bound keeps a damaged one from overflowing the stack.
    if (current == nullptr || depth > 4096)
        return;
    const bool audio = current->m_PlayableType == kPlayableTypeAudio;
    if (audio)
        current->CleanupAudio(visit);
    Playable* ancestor = audio ? current : visit.audioAncestor;
    const auto visitInput = [&](const PlayableInput& input) {
        if (input.source == nullptr)
            return;
        PlayableVisitRecord child;
        child.playable = input.source;
        child.audioAncestor = ancestor;
        // A source with a single output gets port -1, for which a passthrough follows none of its
        // inputs.
        child.port = input.source->m_Outputs.size() == 1 ? -1 : input.sourcePort;
        AudioPlayableReleaseVisit(child, depth + 1);
    };
    if ((current->m_Flags & kPlayablePassthrough) != 0)
    {
        if (visit.port >= 0 && static_cast<size_t>(visit.port) < current->m_Inputs.size())
            visitInput(current->m_Inputs[visit.port]);
    }
    else
        for (const PlayableInput& input : current->m_Inputs)
            visitInput(input);
    if (!audio)
        return;
    AudioPlayable* curr = static_cast<AudioPlayable*>(current);
    // A group the playable did not create is forgotten but not released.
    if (curr->m_CreatedChannelGroup != 0 && curr->m_ChannelGroup != nullptr && GetAudioManagerPtr() != nullptr)
        ReportFMODResult(curr->m_ChannelGroup->release(), "./Modules/Audio/Public/Director/AudioPlayable.cpp", 313,
                         "curr->m_ChannelGroup->release()");
    curr->m_ChannelGroup = nullptr;
    curr->m_CreatedChannelGroup = 0;
}
} // namespace

void ReleaseAudioPlayableOutput(AudioPlayableOutput& output)
{
    Playable* source = output.GetSourcePlayable();
    if (source == nullptr)
        return;
    PlayableVisitRecord root;
    root.playable = source;
    root.port = source->m_Outputs.size() == 1 ? -1 : output.m_SourcePort;
    AudioPlayableReleaseVisit(root, 0);
    output.m_NeedsRecreation = 1;
}
