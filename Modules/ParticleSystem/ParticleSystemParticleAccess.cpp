// Scripts reading and replacing a system's live particles as whole records.
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystem.h"

int ParticleSystem::GetParticles(ParticleSystemParticle* out, int capacity, int count, int offset)
{
    // Comes before the count is read, so that the count and the records stay fixed during the
    // copy.
    SyncJobs(*this, false);
    const int live = GetParticleCount();
    if (out == nullptr || capacity <= 0 || offset < 0 || offset >= live)
        return 0;
    // A negative count asks for the whole capacity: with 10 live, capacity 8, count -1 and offset
    // 5, wanted is 8 and n is 5.
    const int wanted = count < 0 ? capacity : std::min(count, capacity);
    const int n = std::min(wanted, live - offset);
    if (n <= 0)
        return 0;
    m_Particles->ReadRecords(out, static_cast<size_t>(n), static_cast<size_t>(offset));
    return n;
}

void ParticleSystem::SetParticles(const ParticleSystemParticle* in, int count, int offset)
{
    SyncJobs(*this, false);
    if (in == nullptr || count < 0 || offset < 0)
        return;
    ParticleBuffer& buffer = *m_Particles;
    const size_t live = buffer.GetParticleCount();
    const size_t limit = static_cast<size_t>(std::max(m_Modules.initial.maxNumParticles, 0));
    const size_t first = static_cast<size_t>(offset);
    // From the start the records become the live particles; from a later offset they replace
    // those there, the count growing up to the particle limit.
    if (first > live)
        return;
    // A system already over its limit can still have its live records replaced. With 10 live,
    // limit 20, offset 8 and count 5, end is 13 and n is 5.
    size_t end = std::min(first + static_cast<size_t>(count), std::max(limit, live));
    if (end < first)
        end = first;
    const size_t n = end - first;
    // The flags of the whole batch are applied before the first record is written.
    for (size_t i = 0; i < n; ++i)
    {
        if (in[i].flags & kParticleFlag3DRotation)
        {
            buffer.Enable3DRotation();
            m_State.external3DRotation = true;
        }
        if (in[i].flags & kParticleFlag3DSize)
        {
            buffer.Enable3DSize();
            m_State.external3DSize = true;
        }
    }
    // At offset 0, 4 records over 10 live leave 4, and a count of 0 leaves none; at offset 2, 4
    // records leave all 10.
    const size_t size = offset == 0 ? n : std::max(live, end);
    if (size > buffer.GetParticleCount())
    {
        // Capacity is rounded up to a multiple of 32, so 13 reserves 32.
        buffer.Reserve((size + 31) & ~size_t(31));
        buffer.Resize(size);
    }
    for (size_t i = 0; i < n; ++i)
    {
        ParticleSystemParticle record = in[i];
        // The buffer stores age relative to the start lifetime, so that must stay above zero.
        record.startLifetime = std::max(record.startLifetime, 0.00001f);
        record.lifetime = std::min(record.lifetime, record.startLifetime);
        buffer.WriteRecords(&record, 1, first + i);
        m_State.maxExternalSize =
            std::max({m_State.maxExternalSize, record.startSize.x, record.startSize.y, record.startSize.z});
    }
    // Drops the surplus when the new list is shorter; after growth the size is already right.
    buffer.Resize(size);
    m_State.settingsDirty = true;
    if (size > 0)
    {
        EnsureStarted();
        AddToManager();
    }
    if (!IsPlaying())
        UpdateBounds();
}
