/*
 * Copies playback values between a legacy animation's states and a caller's array, matched by
 * position alone: record i belongs to state i. Both directions pass through one clamp, so the
 * array and the component may differ in length, and the surplus on either side stays untouched.
 */
#include "Modules/Animation/AnimationStateNetworkProvider.h"
#include <algorithm>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationState.h"

namespace network_provider_impl
{
// How many records a copy may touch: never more than the component's states.
size_t Clamped(Animation& animation, int32_t count)
{
    animation.BuildAnimationStates();
    // A negative count has to be caught before the cast, which would turn -1 into a huge size.
    // With three states, a count of 5 gives 3 and -1 gives 0.
    return count > 0 ? std::min(static_cast<size_t>(count), animation.GetAnimationStateCount()) : 0;
}
} // namespace network_provider_impl

int32_t AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    animation.BuildAnimationStates();
    return static_cast<int32_t>(animation.GetAnimationStateCount());
}

void AnimationStateNetworkProvider::RetrieveNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states,
                                                                  int32_t count)
{
    const size_t n = states != nullptr ? network_provider_impl::Clamped(animation, count) : 0;
    for (size_t i = 0; i < n; ++i)
    {
        const AnimationState& state = *animation.GetAnimationStateAtIndex(i);
        states[i].m_Enabled = state.IsEnabled();
        states[i].m_Weight = state.GetWeight();
        states[i].m_Time = static_cast<float>(state.GetTime());
    }
}

void AnimationStateNetworkProvider::SendNetworkAnimationState(Animation& animation,
                                                              const AnimationStateForNetwork* states, int32_t count)
{
    const size_t n = states != nullptr ? network_provider_impl::Clamped(animation, count) : 0;
    for (size_t i = 0; i < n; ++i)
    {
        AnimationState& state = *animation.GetAnimationStateAtIndex(i);
        // Enabling a state that was off also moves its last update to the current time, so the
        // span it spent off is not played.
        state.SetEnabled(states[i].m_Enabled);
        state.SetWeight(states[i].m_Weight);
        state.SetTime(states[i].m_Time);
    }
}
