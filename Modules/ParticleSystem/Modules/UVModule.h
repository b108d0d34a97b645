#pragma once
// The texture-sheet animation module's settings: each particle shows one frame of a grid of
// tilesX by tilesY tiles, or of a list of sprites, driven by its age, its speed or a frame rate.
// The per-particle frame kernels and the sprite table belong to the renderer's side, which is
// not built yet.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2.h"

class UVModule : public ParticleSystemModule
{
public:
    // One entry of the sprite list, stored as "SpriteData".
    struct SpriteData
    {
        PPtr<Object> sprite;
        static const char* GetTypeString() { return "SpriteData"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(sprite, "sprite");
        }
    };

    explicit UVModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;
    // The row shown stays inside the grid.
    void CheckConsistency();

    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t mode = 0;     // 0 grid, 1 sprites
    int32_t timeMode = 0; // 0 lifetime, 1 speed, 2 frame rate
    float fps = 30.0f;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange{0.0f, 1.0f};
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0; // 0 whole sheet, 1 single row
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    int32_t uvChannelMask = -1;
    int32_t rowMode = 1; // 0 the row rowIndex, 1 a random row, 2 the mesh's row
    float flipU = 0.0f;
    float flipV = 0.0f;
    dynamic_array<SpriteData> sprites;
};
