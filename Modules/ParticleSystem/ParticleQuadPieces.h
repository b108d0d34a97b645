#pragma once
// The quads of a large renderer cut into pieces: each piece is a job of its own over the job
// workers, writing its own run of the renderer's vertices (the quads drawn first to end - 1). The
// first piece to run prepares what every piece reads (sort order, drawn colours, sheet frames,
// the generator chosen) once for all of them; the set's release frees it. The bytes written are
// those of one job writing every quad.
//
//   const uint32_t pieces = ParticleQuadPieceCount(count4, settings.useCustomVertexStreams);
#include <cstdint>

struct ParticleGeometryJobData;
struct ParticleQuadShare;

// Quads of one piece (the last piece takes the rest).
constexpr uint32_t kParticleQuadsPerPiece = 8192;

struct ParticleQuadPiece
{
    ParticleQuadShare* share = nullptr; // null: the renderer is one job
    uint32_t first = 0;
    uint32_t end = 0;
    bool owner = false; // the piece whose record frees the share
};

// How many jobs build count4 quads: 1 up to one piece's worth, and for the custom vertex form,
// whose per-particle stream block is built for the whole renderer at once.
uint32_t ParticleQuadPieceCount(uint32_t count4, bool customStreams);
ParticleQuadShare* CreateParticleQuadShare();
void DestroyParticleQuadShare(ParticleQuadShare* share);
// The piece's vertices (after the shared preparation, which the first piece to get here runs).
void GenerateParticleQuadPiece(const ParticleGeometryJobData& data, uint8_t* vertices);
