#pragma once
// A mixer constant for tests: groups with the given parents (the first is the master), group g
// identified by {g + 1, 0, 0, 0} with its volume in parameter g, every volume at 0 dB in the one
// snapshot (snapshotValues[g] sets group g's).
#include <string>
#include <vector>
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

inline AudioMixerConstant AudioMixerTestConstant(const std::vector<int>& parents)
{
    AudioMixerConstant constant;
    for (size_t g = 0; g < parents.size(); ++g)
    {
        AudioMixerGroupConstant group;
        group.parentIndex = parents[g];
        group.volumeIndex = static_cast<int32_t>(g);
        group.identifier[0] = static_cast<uint32_t>(g + 1);
        constant.groups.push_back(group);
        constant.groupNames.push_back(("Group" + std::to_string(g)).c_str());
        constant.initialValues.push_back(0.0f);
        constant.snapshotValues.push_back(0.0f);
    }
    constant.parameterCount = static_cast<uint32_t>(parents.size());
    constant.snapshots.push_back(AudioMixerSnapshotConstant());
    return constant;
}
