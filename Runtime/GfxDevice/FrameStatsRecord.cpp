/*
 * Builds the present-time statistics record: the frame-time part is copied first, then the
 * device's counters are written field by field, with most 64-bit counts passing through a clamp to
 * the signed 32-bit maximum.
 */
#include "Runtime/GfxDevice/FrameStatsRecord.h"
#include <limits>
#include "Runtime/GfxDevice/GfxDeviceStats.h"

namespace
{
// A 64-bit counter in a 32-bit field: saturated rather than wrapped into a negative count.
int32_t FrameStatsRecordNarrow(uint64_t value)
{
    // The limit is widened to 64 bits so that the comparison is unsigned and the cast sees only
    // values that fit: 3,000,000,000 becomes 2,147,483,647, where a bare cast would give
    // -1,294,967,296.
    const uint64_t most = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value > most ? most : value);
}
} // namespace

TevraFrameStats MakeFrameStatsRecord(const FrameTimeRecord& frameTime, const GfxDeviceStats& stats)
{
    TevraFrameStats record = {};
    CopyFrameTimeRecord(frameTime, record);
    const GfxDeviceStats::DrawCounters& draws = stats.draws;
    const GfxDeviceStats::TrafficCounters& traffic = stats.traffic;
    record.triangles = draws.triangles;
    // Takes the same counter as triangles, so the two fields tell a reader nothing different.
    record.primitives = draws.triangles;
    record.drawCalls = FrameStatsRecordNarrow(draws.drawCalls);
    record.vertices = draws.vertices;
    record.batches = FrameStatsRecordNarrow(draws.batches);
    record.renderTargetChanges = FrameStatsRecordNarrow(stats.state.renderTargetChanges);
    record.setPassCalls = FrameStatsRecordNarrow(stats.state.setPassCalls);
    // Assigned without the clamp that the byte counts below go through; those stop growing at
    // 2,147,483,647.
    record.bufferUploadBytes = traffic.bufferUploadBytes;
    record.vertexBufferUploads = FrameStatsRecordNarrow(traffic.vertexBufferUploads);
    record.vertexBufferUploadBytes = FrameStatsRecordNarrow(traffic.vertexBufferUploadBytes);
    record.indexBufferUploads = FrameStatsRecordNarrow(traffic.indexBufferUploads);
    record.indexBufferUploadBytes = FrameStatsRecordNarrow(traffic.indexBufferUploadBytes);
    record.bufferUploads = FrameStatsRecordNarrow(traffic.bufferUploads);
    record.textureUploads = FrameStatsRecordNarrow(traffic.textureUploads);
    record.textureUploadBytes = FrameStatsRecordNarrow(traffic.textureUploadBytes);
    record.batchedDrawCalls = FrameStatsRecordNarrow(draws.batchedDrawCalls);
    return record;
}
