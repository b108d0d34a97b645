// The audio manager's list of known audio effects: what the native plug-ins define, refreshed at
// every query, and the lookups of the effects the settings name.
#include <cstring>
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/Plugins.h"

namespace
{
// Keeps one list of effect objects in step with the plug-ins by marking and sweeping. A lookup by
// name goes through GetEffectDefinitions, so it refreshes the list first, then returns the first
// entry that shares a flag bit with the mask and has the same name. The manager owns the effects;
// a returned pointer lasts until a later refresh drops that effect.
AudioEffectInternal* FindAudioEffectNamed(AudioManager& manager, uint64_t flagMask, const core::string& name)
{
    if (name.empty())
        return nullptr;
    int count = 0;
    AudioEffectInternal** effects = manager.GetEffectDefinitions(count);
    for (int i = 0; i < count; ++i)
        if ((effects[i]->GetFlags() & flagMask) != 0 && std::strcmp(effects[i]->GetName(), name.c_str()) == 0)
            return effects[i];
    return nullptr;
}
} // namespace

// The returned array is the list's own storage, so the next refresh may move it or delete entries.
// With audio disabled or no system, the result is null with a count of 0 and the list stays as it
// was.
AudioEffectInternal** AudioManager::GetEffectDefinitions(int& count)
{
    count = 0;
    if (m_DisableAudio || m_FMODSystem == nullptr)
        return nullptr;
    // Marking starts here: built-in effects count as seen and thus survive the sweep, while the
    // others must be found again in a plug-in.
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        effect->m_Seen = effect->IsBuiltin();
    const size_t plugins = GetPluginCount();
    for (size_t plugin = 0; plugin < plugins; ++plugin)
    {
        void* listed = nullptr;
        const int32_t listedCount = GetPluginAudioEffectDefinitions(plugin, &listed);
        AudioEffectDefinition** definitions = static_cast<AudioEffectDefinition**>(listed);
        for (int32_t d = 0; definitions != nullptr && d < listedCount; ++d)
        {
            const AudioEffectDefinition* definition = definitions[d];
            if (definition == nullptr)
                continue;
            // One byte longer than the definition's field, so a name that fills the field
            // completely still ends in a zero.
            char name[sizeof(definition->name) + 1] = {};
            std::memcpy(name, definition->name, sizeof(definition->name));
            bool known = false;
            // Matching is by name among effects that are not built in. A second plug-in defining
            // the same name adds no entry, and a known effect keeps its object.
            for (AudioEffectInternal* effect : m_EffectDefinitions)
                if (!effect->IsBuiltin() && std::strcmp(effect->GetName(), name) == 0)
                {
                    effect->m_Seen = true;
                    known = true;
                }
            if (known)
                continue;
            // The sweep below covers new entries too, so one stays only if its constructor leaves
            // m_Seen true.
            AudioEffectInternal* effect = TEVRA_NEW(AudioEffectInternal, kMemAudio)(*definition);
            if (effect->m_Discard)
                TEVRA_DELETE(effect, kMemAudio);
            else
                m_EffectDefinitions.push_back(effect);
        }
    }
    // Effects no plug-in lists any more leave the list (the last entry takes the place).
    for (size_t i = 0; i < m_EffectDefinitions.size();)
    {
        if (m_EffectDefinitions[i]->m_Seen)
        {
            ++i;
            continue;
        }
        TEVRA_DELETE(m_EffectDefinitions[i], kMemAudio);
        // The index does not advance here, because the moved entry has not been checked yet. From
        // A, B, C with A unseen, the list becomes C, B and C is examined next.
        m_EffectDefinitions[i] = m_EffectDefinitions.back();
        m_EffectDefinitions.pop_back();
    }
    count = int(m_EffectDefinitions.size());
    return count > 0 ? m_EffectDefinitions.data() : nullptr;
}

// Appends to the caller's array without clearing it and without a refresh, so it reflects the last
// GetEffectDefinitions call. A mask of 0 matches nothing.
void AudioManager::CollectEffects(dynamic_array<AudioEffectInternal*>& effects, uint64_t flagMask) const
{
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        if ((effect->GetFlags() & flagMask) != 0)
            effects.push_back(effect);
}

AudioEffectInternal* AudioManager::FindSpatializerDefinition(uint64_t flagMask)
{
    return FindAudioEffectNamed(*this, flagMask, m_SpatializerPlugin);
}

AudioEffectInternal* AudioManager::FindAmbisonicDecoderDefinition(uint64_t flagMask)
{
    return FindAudioEffectNamed(*this, flagMask, m_AmbisonicDecoderPlugin);
}
