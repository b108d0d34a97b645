#pragma once
// The animation module's network state provider: reads and writes the enabled flag, weight and
// time of a legacy animation's states (see IAnimationStateNetworkProvider).
#include "Runtime/Animation/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetNetworkAnimationStateCount(Animation& animation) override;
    void RetrieveNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states, int32_t count) override;
    void SendNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states,
                                   int32_t count) override;
};
