#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, 2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
}

PARTICLE_INSTANTIATE_TRANSFER(MinMaxGradient)
