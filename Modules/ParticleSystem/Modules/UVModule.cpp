/*
 * Holds the defaults, the limits and the stored form of the texture-sheet settings. Transfer is
 * one template shared by the serializers, and it limits ranged values straight after passing them,
 * so loaded data reaches the per-particle kernels already in range. The row index is left to
 * CheckConsistency, because its upper limit depends on the tile count.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
constexpr int16_t kUVModuleVersion = 2;

// A position in the sheet: within [0, 0.9999].
template <class TransferFunction>
void TransferSheetPosition(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    // The kernels keep only the fraction of a position, so 1.0 would wrap round to the first
    // frame; 0.9999 stays at the end of the sheet.
    curve.scalar = particle_clamp::Within(curve.scalar, 0.0f, 0.9999f);
    curve.RebuildOptimized();
    curve.minScalar = particle_clamp::Within(curve.minScalar, 0.0f, 0.9999f);
}

template <class TransferFunction>
void TransferSwitch(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    // Any positive number counts as on: 5 becomes 1 and -3 becomes 0.
    value = value > 0 ? 1 : 0;
}

template <class TransferFunction>
void TransferMode3(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = value < 0 ? 0 : (value > 2 ? 2 : value);
}
} // namespace

UVModule::UVModule(MemLabelId label)
    : frameOverTime(label), startFrame(label), sprites(label), spriteEntries(label)
{
    // A virtual call made in a constructor runs this class's own version, so a further override
    // would not take part here.
    SetDefaults();
}

void UVModule::SetDefaults()
{
    enabled = false;
    mode = 0;
    timeMode = 0;
    fps = 30.0f;
    frameOverTime.Reset(kMinMaxStateCurve, 0.9999f);
    startFrame.Reset(kMinMaxStateScalar, 0.0f);
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = 0;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    rowMode = 1;
    flipU = 0.0f;
    flipV = 0.0f;
    sprites.resize_initialized(1);
}

void UVModule::CheckConsistency()
{
    if (rowIndex < 0)
        rowIndex = 0;
    // Needs tilesY to be at least 1, or the row would end up negative. With 4 rows, a row index of
    // 7 becomes 3.
    if (rowIndex > tilesY - 1)
        rowIndex = tilesY - 1;
}

template <class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kUVModuleVersion);
    TransferEnabled(transfer);
    TransferSwitch(mode, transfer, "mode");
    TransferMode3(timeMode, transfer, "timeMode");
    TransferFloatPositiveLimited(fps, transfer, "fps");
    TransferSheetPosition(frameOverTime, transfer, "frameOverTime");
    TransferSheetPosition(startFrame, transfer, "startFrame");
    transfer.Transfer(speedRange, "speedRange", 0x200000);
    speedRange.x = particle_clamp::AtLeast(speedRange.x, 0.0f);
    speedRange.y = particle_clamp::AtLeast(speedRange.y, 0.0f);
    TransferIntPositive(tilesX, transfer, "tilesX");
    TransferIntPositive(tilesY, transfer, "tilesY");
    TransferSwitch(animationType, transfer, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    TransferFloatPositiveLimited(cycles, transfer, "cycles");
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    TransferMode3(rowMode, transfer, "rowMode");
    transfer.Transfer(sprites, "sprites");
    transfer.Align();
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first versions picked between a random row and the row rowIndex with a bool.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Runs after the rowMode transfer above, so for this old data the bool decides: true
            // gives 1, false gives 0, and the mesh's row (2) cannot result.
            bool randomRow = true;
            transfer.Transfer(randomRow, "randomRow");
            rowMode = randomRow ? 1 : 0;
        }
    }
}

// The template's body is visible only in this source file, so the versions other files link
// against have to be instantiated here.
PARTICLE_INSTANTIATE_TRANSFER(UVModule)
