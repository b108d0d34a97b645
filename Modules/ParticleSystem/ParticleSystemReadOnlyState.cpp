/*
 * Holds the defaults, cross-field rules, ranges and serialization of a system's main settings.
 * Transfer handles the fields in stored order, and for a checked read it converts older layouts on
 * the way. It ends by clamping the plain fields, whichever direction the data went.
 * CheckConsistency is a separate step that Transfer does not run.
 */
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Transform/Transform.h"

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label) : startDelay(label)
{
    // The curve has no default in its declaration, so its constant 0 is set by this call.
    SetDefaults();
}

void ParticleSystemReadOnlyState::SetDefaults()
{
    startDelay.Reset(kMinMaxStateScalar, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = kParticleSystemStopActionNone;
    cullingMode = 0;
    moveWithTransform = kParticleSystemSimulationSpaceLocal;
    scalingMode = 1;
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    // A one-shot system loses prewarm but keeps its delay; a prewarmed loop loses its delay
    // instead.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(kMinMaxStateScalar, 0.0f);
}

void ParticleSystemReadOnlyState::ClampFields()
{
    using namespace particle_clamp;
    // The lower bound keeps the cycle's length above zero: a length of 0 becomes 0.05.
    lengthInSec = Within(lengthInSec, 0.05f, 100000.0f);
    simulationSpeed = Within(simulationSpeed, 0.0f, 100.0f);
    // Modes outside their enum move to the nearest end, so 7 becomes 3 and -1 becomes 0.
    stopAction = stopAction < 0 ? 0 : (stopAction > 3 ? 3 : stopAction);
    cullingMode = cullingMode < 0 ? 0 : (cullingMode > 3 ? 3 : cullingMode);
    ringBufferMode = ringBufferMode < 0 ? 0 : (ringBufferMode > 2 ? 2 : ringBufferMode);
    ringBufferLoopRange.x = Within(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = Within(ringBufferLoopRange.y, 0.0f, 1.0f);
    moveWithTransform = moveWithTransform < 0 ? 0 : (moveWithTransform > 2 ? 2 : moveWithTransform);
    scalingMode = scalingMode < 0 ? 0 : (scalingMode > 2 ? 2 : scalingMode);
}

template <class TransferFunction>
void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    // Conversions are compiled for the checked read only; other transfers handle just the current
    // layout. Data of version 3, for example, takes the simulation space and seed conversions but
    // not those for the start delay and scaling mode.
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    transfer.Transfer(lengthInSec, "lengthInSec");
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    transfer.Transfer(stopAction, "stopAction");
    transfer.Transfer(cullingMode, "cullingMode");
    transfer.Transfer(ringBufferMode, "ringBufferMode");
    transfer.Transfer(ringBufferLoopRange, "ringBufferLoopRange", 0x200000);
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useUnscaledTime, "useUnscaledTime");
    transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
    // The six switches take one byte each and are padded to 8, so adding or removing one changes
    // the layout.
    transfer.Align();

    bool converted = false;
    if constexpr (kSafeRead)
    {
        // The first versions kept the start delay as one number.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Starts from the present delay, so data without the field keeps it.
            float delay = startDelay.GetConstantMax();
            transfer.Transfer(delay, "startDelay");
            startDelay.Reset(kMinMaxStateScalar, delay);
            converted = true;
        }
    }
    if (!converted)
        TransferMinMaxCurveNonNegative(startDelay, transfer, "startDelay");
    transfer.Align();

    converted = false;
    if constexpr (kSafeRead)
    {
        // Before the custom space the simulation space was a bool: true for local.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            bool local = false;
            if (transfer.TransferIfStored(local, "moveWithTransform", false))
                moveWithTransform = local ? kParticleSystemSimulationSpaceLocal : kParticleSystemSimulationSpaceWorld;
            // Set even when the bool was not stored: the old layout is settled either way, and the
            // integer form must not be tried on it.
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");

    converted = false;
    if constexpr (kSafeRead)
    {
        // The first versions had no scaling mode and scaled by the shape only.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Nothing is read here; the mode is simply fixed for such data.
            scalingMode = 2;
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(scalingMode, "scalingMode");

    converted = false;
    if constexpr (kSafeRead)
    {
        // Older data had no automatic-seed switch: a seed of 0 meant a new seed every play.
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            int32_t seed = 0;
            transfer.Transfer(seed, "randomSeed");
            // Replaces whatever the switch was given above: a stored 0 turns automatic seeding on,
            // while 42 turns it off and becomes the seed.
            autoRandomSeed = seed == 0;
            randomSeed = static_cast<uint32_t>(seed);
            converted = true;
        }
    }
    if (!converted)
    {
        // An automatic seed is drawn anew at every play: the stream holds 0 and the seed in
        // memory stays.
        int32_t seed = autoRandomSeed ? 0 : static_cast<int32_t>(randomSeed);
        // Depends on autoRandomSeed having been transferred already. With the switch off, the
        // local starts as the current seed, so a checked read without the field keeps it.
        transfer.Transfer(seed, "randomSeed");
        if constexpr (TransferFunction::IsReading())
            if (!autoRandomSeed)
                randomSeed = static_cast<uint32_t>(seed);
    }
    // Has to follow all the fields, so that out-of-range stored values are corrected after a read:
    // a scaling mode of 9 ends as 2.
    ClampFields();
}

// The template's body is in this .cpp, so the versions other units link to must be instantiated
// here.
PARTICLE_INSTANTIATE_TRANSFER(ParticleSystemReadOnlyState)
