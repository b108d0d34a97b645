#pragma once
// Intrusive list links of the sound system: each channel instance sits in the manager's list of
// all channels and in its sound's channel and pending lists; each sound instance in one of the
// manager's lists. A head is a link whose owner is null.
class SoundChannelInstance;
class SoundHandleInstance;

template <class Owner>
struct SoundListLink
{
    SoundListLink* previous = nullptr;
    SoundListLink* next = nullptr;
    Owner* owner = nullptr;

    bool IsLinked() const { return previous != nullptr; }
    void MakeHead() { previous = next = this; }
    bool IsEmptyHead() const { return next == this || next == nullptr; }
    void Unlink()
    {
        if (previous == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
    // Links `link` at the end of the list this head starts (moving it from any other list).
    void PushBack(SoundListLink& link)
    {
        link.Unlink();
        link.previous = previous;
        link.next = this;
        previous->next = &link;
        previous = &link;
    }
};

using SoundChannelLink = SoundListLink<SoundChannelInstance>;
using SoundInstanceLink = SoundListLink<SoundHandleInstance>;
