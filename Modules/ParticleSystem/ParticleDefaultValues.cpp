/*
 * Each default is built by the first call to its getter and shared by reference from then on. The
 * start-up callback calls both getters just for that effect and discards what they return.
 */
#include "Modules/ParticleSystem/ParticleDefaultValues.h"
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

const MinMaxCurve& GetDefaultMinMaxCurve()
{
    static const MinMaxCurve s_Default(kMemParticles);
    return s_Default;
}

const MinMaxGradient& GetDefaultMinMaxGradient()
{
    static const MinMaxGradient s_Default(kMemParticles);
    return s_Default;
}

namespace
{
void CreateParticleDefaultValues(void*)
{
    GetDefaultMinMaxCurve();
    GetDefaultMinMaxGradient();
}
StaticCallbackNode s_DefaultsNode(&CreateParticleDefaultValues, nullptr, kStaticCallbackOrderDefault);
} // namespace
