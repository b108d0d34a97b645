/*
 * Holds the values particles start with, loads and stores them, and supplies the gravity that acts
 * on them. Transfer also upgrades older data and then clamps what it has, so limits hold after
 * loading whatever was stored. Gravity comes from the physics interface when there is one and from
 * a fixed vector otherwise.
 */
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include <algorithm>
#include <atomic>
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"

namespace
{
constexpr int16_t kInitialModuleVersion = 3;
}

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(label), startSpeed(label), startColor(label), startSize(label), startSizeY(label),
      startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label), gravityModifier(label)
{
    SetDefaults();
}

void InitialModule::SetDefaults()
{
    // This module starts out enabled, so a default system has usable start values.
    enabled = true;
    startLifetime.Reset(kMinMaxStateScalar, 5.0f);
    startSpeed.Reset(kMinMaxStateScalar, 5.0f);
    startColor.Reset(kMinMaxGradientColor);
    startSize.Reset(kMinMaxStateScalar, 1.0f);
    startSizeY.Reset(kMinMaxStateScalar, 1.0f);
    startSizeZ.Reset(kMinMaxStateScalar, 1.0f);
    startRotationX.Reset(kMinMaxStateScalar, 0.0f);
    startRotationY.Reset(kMinMaxStateScalar, 0.0f);
    startRotation.Reset(kMinMaxStateScalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    gravityModifier.Reset(kMinMaxStateScalar, 0.0f);
}

void InitialModule::CheckConsistency()
{
    maxNumParticles = std::max(maxNumParticles, 0);
}

template <class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kInitialModuleVersion);
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startSizeY, "startSizeY");
    transfer.Transfer(startSizeZ, "startSizeZ");
    transfer.Transfer(startRotationX, "startRotationX");
    transfer.Transfer(startRotationY, "startRotationY");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    // Set once the old form of gravityModifier has been read, so that the same name is not read a
    // second time as a curve.
    bool converted = false;
    if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
    {
        // Data of version 1 passes both version tests, so it gets this value and the gravity
        // conversion below.
        if (transfer.IsVersionSmallerOrEqual(1))
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        // The gravity modifier was one number before it became a curve.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // A stored 0.5 becomes a constant curve of 0.5.
            float modifier = 0.0f;
            transfer.Transfer(modifier, "gravityModifier");
            gravityModifier.Reset(kMinMaxStateScalar, modifier);
            converted = true;
        }
    }
    if (!converted)
        transfer.Transfer(gravityModifier, "gravityModifier");
    // The clamps run on every transfer, not just on loading. The lower limit on lifetime keeps it
    // above zero, so its reciprocal stays finite.
    startLifetime.ClampScalarsAtLeast(0.0001f);
    startSpeed.ClampScalarsSymmetric();
    startSize.ClampLimited();
    startSizeY.ClampLimited();
    startSizeZ.ClampLimited();
    startRotationX.ClampAngle();
    startRotationY.ClampAngle();
    startRotation.ClampAngle();
    gravityModifier.ClampScalarsSymmetric();
    randomizeRotationDirection = std::clamp(randomizeRotationDirection, 0.0f, 1.0f);
    // The same limit as in CheckConsistency; the two must stay in step.
    maxNumParticles = std::max(maxNumParticles, 0);
}

// Returns gravity without the modifier applied; scaling it is left to the caller. A scalar of zero
// returns early, so systems without gravity neither ask for physics nor cause the warning.
Vector3f InitialModule::GetGravity() const
{
    if (gravityModifier.scalar == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetPhysicsInterface())
        return physics->GetGravity();
    static std::atomic<bool> s_Warned{false};
    // The atomic exchange lets only the first caller see false, so the warning appears once per
    // run even if several threads arrive together.
    if (!s_Warned.exchange(true))
        TEVRA_LOG_WARNING("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                          "default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix "
                          "this.");
    return Vector3f(0.0f, -9.81f, 0.0f);
}

PARTICLE_INSTANTIATE_TRANSFER(InitialModule)
