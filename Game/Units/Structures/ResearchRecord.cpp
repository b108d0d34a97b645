/*
 * Keeps one research state and its percentage and announces changes to listeners. SetInProgress,
 * SetDone and Reset each write the state first and then call RaiseChanged, so a handler that reads
 * the record sees the new values. No call compares old with new, so repeating one raises the event
 * again.
 */
#include "Game/Units/Structures/ResearchRecord.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
ResearchRecord* ResearchRecord::New(osk::String* componentName)
{
    auto* record = static_cast<ResearchRecord*>(osk::AllocateObject(GetClass()));
    // A new record starts without raising Changed.
    record->name = componentName;
    record->state = ResearchState::NotStarted;
    record->progress = 0;
    return record;
}

void ResearchRecord::SetInProgress(int32_t percent)
{
    state = ResearchState::InProgress;
    progress = percent;
    RaiseChanged();
}

void ResearchRecord::SetDone()
{
    state = ResearchState::Done;
    RaiseChanged();
}

void ResearchRecord::Reset()
{
    state = ResearchState::NotStarted;
    RaiseChanged();
}

void ResearchRecord::RaiseChanged()
{
    Changed.Raise(this);
}

OSK_DEFINE_CLASS(ResearchRecord, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Changed);
    OSK_FIELD(name);
    OSK_FIELD(state);
    OSK_FIELD(progress);
    OSK_METHOD(New, "componentName");
    OSK_METHOD(SetInProgress, "percent");
    OSK_METHOD(SetDone);
    OSK_METHOD(Reset);
    OSK_METHOD(RaiseChanged);
}
} // namespace Game
