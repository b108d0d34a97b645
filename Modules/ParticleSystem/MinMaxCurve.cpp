#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"

float MinMaxCurve::GetConstantMax() const
{
    return minMaxState == kMinMaxStateScalar || minMaxState == kMinMaxStateTwoScalars ? scalar : 0.0f;
}

float MinMaxCurve::GetConstantMin() const
{
    return minMaxState == kMinMaxStateTwoScalars ? minScalar : 0.0f;
}

template <class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, 2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(minScalar, "minScalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
}

PARTICLE_INSTANTIATE_TRANSFER(MinMaxCurve)
