#pragma once
// The slot through which networking code reads and writes the state of a legacy animation
// (each state's enabled flag, weight and time), installed by the animation module at start-up
// (GetAnimationStateNetworkProvider, null before and after). Main thread only.
#include <cstdint>

class Animation;

struct AnimationStateForNetwork
{
    bool m_Enabled = false;
    float m_Weight = 0.0f;
    float m_Time = 0.0f;
};

class IAnimationStateNetworkProvider
{
public:
    // The component's state count, its states built first.
    virtual int32_t GetNetworkAnimationStateCount(Animation& animation) = 0;
    // Copies out the first count states (no more than the component has).
    virtual void RetrieveNetworkAnimationState(Animation& animation, AnimationStateForNetwork* states,
                                               int32_t count) = 0;
    // Applies the first count records to the component's states (no more than it has).
    virtual void SendNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* states,
                                           int32_t count) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};
