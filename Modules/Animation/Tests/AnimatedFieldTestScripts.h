#pragma once
// Script classes whose fields animation curves drive, added to the test image
// "TevraEngine.CoreModule.dll" (namespace "BehaviourTests"):
//
//   DialMode    an int enumeration
//   Trim        a value type {float level, float bias}
//   Dial        a behaviour: float gain, bool lit, DialMode mode, float locked (NotKeyable),
//               int count, Trim trim
//   Tuning      a plain class: float gain, int steps, bool on, double wide
//   FineTuning  derives from Tuning: its own float gain, Trim trim, Tuning link (a reference)
//   PlainMachine, SharedMachine  derive from TevraEngine.StateMachineBehaviour (added to the
//               animation image when missing); the second carries its SharedBetweenAnimatorsAttribute
#include <cstddef>
#include <cstdint>
#include "Runtime/Scripting/Tests/ManagerTestImages.h"

namespace animatedfieldtests
{
// The behaviour tests' namespace, so that the scene fixture's scripts find them.
inline constexpr const char* kNamespace = "BehaviourTests";

struct TrimValue
{
    float level;
    float bias;
};

struct DialObject : managertests::EngineObject
{
    float gain;
    uint8_t lit;
    int32_t mode;
    float locked;
    int32_t count;
    TrimValue trim;
};

struct TuningObject : osk::Object
{
    float gain;
    int32_t steps;
    uint8_t on;
    double wide;
};

struct FineTuningObject : TuningObject
{
    float fineGain;
    TrimValue trim;
    osk::Object* link;
};
} // namespace animatedfieldtests
