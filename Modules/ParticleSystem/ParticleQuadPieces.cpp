/*
 * Decides how many jobs share a renderer's quads and fills one job's part of the vertices. All
 * pieces of a renderer point at the same share, whose once flag lets a single piece build the
 * scratch and pick the generator while the rest only read them. The share must stay alive until
 * the last piece has finished.
 */
#include "Modules/ParticleSystem/ParticleQuadPieces.h"
#include <mutex>
#include "Modules/ParticleSystem/ParticleBillboardGeometry.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/Allocator/MemoryMacros.h"

struct ParticleQuadShare
{
    std::once_flag prepared;
    ParticleRenderScratch* scratch = nullptr;
    ParticleBillboardChoice choice{kBillboardNone, false};
};

uint32_t ParticleQuadPieceCount(uint32_t count4, bool customStreams)
{
    if (customStreams || count4 <= kParticleQuadsPerPiece)
        return 1;
    // Rounds up, so 8193 quads give 2 pieces and 20000 give 3.
    return (count4 + kParticleQuadsPerPiece - 1) / kParticleQuadsPerPiece;
}

ParticleQuadShare* CreateParticleQuadShare()
{
    return TEVRA_NEW(ParticleQuadShare, kMemTempJobAlloc)();
}

void DestroyParticleQuadShare(ParticleQuadShare* share)
{
    if (share == nullptr)
        return;
    // The scratch is still null if no piece ever ran.
    if (share->scratch != nullptr)
        TEVRA_DELETE(share->scratch, kMemTempJobAlloc);
    TEVRA_DELETE(share, kMemTempJobAlloc);
}

void GenerateParticleQuadPiece(const ParticleGeometryJobData& data, uint8_t* vertices)
{
    ParticleQuadShare& share = *data.piece.share;
    // The other pieces wait here while the first prepares: the sort and colour passes read the
    // whole renderer, and are short beside the quads themselves.
    std::call_once(share.prepared, [&] {
        // Kept in the share rather than on this job's stack, since other pieces read it after this
        // one returns.
        share.scratch = TEVRA_NEW(ParticleRenderScratch, kMemTempJobAlloc)(
            ParticleGeometryJob::DrawnParticleCount(data), ParticleGeometryJob::WantsSheetFrames(data),
            data.settings.sortMode != kParticleSortUnsorted);
        if (share.scratch->count4 != 0)
            share.choice = ParticleGeometryJob::PrepareQuadPass(data, *share.scratch);
    });
    // With no particles the preparation was skipped and the choice is still kBillboardNone; either
    // test leaves the vertices untouched.
    if (share.scratch->count4 == 0 || share.choice.member == kBillboardNone)
        return;
    GenerateBillboardParticles(vertices, share.choice, data.frame, data.settings, data.sheet, *data.particles,
                               *share.scratch, data.piece.first, data.piece.end);
}
