#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include <algorithm>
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
    transfer.Transfer(gravityModifier, "gravityModifier");
}

PARTICLE_INSTANTIATE_TRANSFER(InitialModule)
