#pragma once
// The texture-sheet animation module: each particle shows one frame of a grid of tilesX by
// tilesY tiles, or of a list of sprites, driven by its age, its speed or a frame rate. Once per
// rendered frame Update fills one float per particle, its position in the sheet in [0, 1): the
// renderer multiplies it by the frame count to get the frame and the blend towards the next.
//
//   module.Update(particles, frameValues, meshCount); // frameValues: count rounded up to 4
//
// Update runs on the thread that builds the system's geometry; it reads the settings and the
// particles and writes only the frame values.
#include <cstdint>
#include <array>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class ParticleBuffer;
typedef uint32_t TextureID;

// The largest frame value below 1: a value that rounds up to 1 is kept on the last frame.
inline constexpr float kUVLastFrameValue = 0.99999994f;

// The mesh indices of particles first to first + 3 for a renderer with meshCount (at least 1)
// meshes: a particle's own index clamped into the list, else one drawn from its seed.
std::array<int32_t, 4> GetParticleMeshIndices4(int32_t meshCount, const ParticleBuffer& particles, size_t first);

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

    // One frame of sprite mode as the quads read it: the sprite's rectangle in texture
    // coordinates (u min, v min, u max, v max), its pivot's offset from the centre, and its size
    // relative to the first sprite's width.
    struct SpriteEntry
    {
        Vector4f uvRect{0.0f, 0.0f, 0.0f, 0.0f};
        Vector2f pivotOffset{0.0f, 0.0f};
        Vector2f size{1.0f, 1.0f};
    };

    explicit UVModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;
    // The row shown stays inside the grid.
    void CheckConsistency();

    // Every particle's frame value, by the time mode: the particle's age over its lifetime, its
    // speed, or a frame rate. Writes the particle count rounded up to a multiple of four.
    void Update(const ParticleBuffer& particles, float* frameValues, int32_t meshCount) const;
    void UpdateLifetime(const ParticleBuffer& particles, float* frameValues, int32_t meshCount) const;
    void UpdateSpeed(const ParticleBuffer& particles, float* frameValues, int32_t meshCount) const;
    void UpdateFrameRate(const ParticleBuffer& particles, float* frameValues, int32_t meshCount) const;

    // Rebuilds the sprite table from the sprite list (sprite mode, module on) and answers the
    // texture the frames lie on (0 for none). Sprites on different textures all show the first
    // usable sprite's rectangle; with no usable sprite the table holds one empty entry. Runs on
    // the main thread while the renderer prepares its frame, before geometry jobs read the table.
    TextureID UpdateSpriteEntries();
    // The table the sprite list gives now, into out; answers the texture as above.
    TextureID BuildSpriteEntries(dynamic_array<SpriteEntry>& out) const;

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
    dynamic_array<SpriteEntry> spriteEntries; // the frames of sprite mode, rebuilt every rendered frame
};
