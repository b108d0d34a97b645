#pragma once
// The device's memory-barrier bookkeeping. GPU writes from programs (images, storage buffers,
// counters) are stamped with the barrier clock; a later reader of a resource asks whether the
// resource was written after the last barrier of the kind it needs and, if so, marks that kind
// pending. The next draw or dispatch then issues one glMemoryBarrier for the pending kinds it can
// be affected by; copies that must see the writes at once issue their barrier immediately.
//
//   barriers.MarkIfWrittenSince(record->imageWriteTime, GL_TEXTURE_FETCH_BARRIER_BIT);
//   barriers.FlushPending(api);        // before the draw: one glMemoryBarrier, or none
#include <cstdint>
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;

class MemoryBarriersGLES
{
public:
    static constexpr int kKindCount = 13;
    // The kinds a draw can be affected by: vertex attributes, element arrays, uniforms, texture
    // fetches, image access, framebuffers, transform feedback, atomic counters, storage.
    static constexpr GLbitfield kDrawMask = 0x3C2F;
    // A draw whose arguments come from a buffer also needs the command kind.
    static constexpr GLbitfield kIndirectDrawMask = kDrawMask | GL_COMMAND_BARRIER_BIT;
    // Uniforms, texture fetches, image access, transform feedback, atomic counters, storage.
    static constexpr GLbitfield kDispatchMask = 0x382C;
    // A dispatch whose group counts come from a buffer reads them through the command path.
    static constexpr GLbitfield kIndirectDispatchMask = kDispatchMask | GL_COMMAND_BARRIER_BIT;

    // The kind's index (0 to 12) of a single barrier bit; -1 for anything else.
    static int KindOf(GLbitfield bit);

    // The clock value a write happening now is stamped with: later than every barrier issued so far.
    uint64_t GetWriteTime() const { return m_Clock + 1; }
    uint64_t GetClock() const { return m_Clock; }
    // Whether a resource written at writeTime needs a barrier of kind bit before it is read.
    bool NeedsBarrier(uint64_t writeTime, GLbitfield bit) const;
    // Marks bit pending when the resource needs it.
    void MarkIfWrittenSince(uint64_t writeTime, GLbitfield bit);
    void MarkPending(GLbitfield bits) { m_Pending |= bits; }
    // The kinds the next operation needs (after every flush: kDrawMask).
    void SetRequiredMask(GLbitfield mask) { m_Required = mask; }
    // When the resource needs it, one barrier of kind bit at once (a copy must see the writes now).
    // True when a barrier was issued.
    bool IssueIfNeeded(ApiGLES& api, uint64_t writeTime, GLbitfield bit);
    // One glMemoryBarrier for the pending kinds the required mask holds (none when nothing is
    // pending); the clock moves on and the required mask returns to kDrawMask.
    void FlushPending(ApiGLES& api);

    GLbitfield GetPending() const { return m_Pending; }
    GLbitfield GetRequiredMask() const { return m_Required; }
    uint64_t GetLastBarrierTime(GLbitfield bit) const;

private:
    uint64_t m_Clock = 0;
    uint64_t m_LastBarrier[kKindCount] = {};
    GLbitfield m_Pending = 0;
    GLbitfield m_Required = kDrawMask;
};
