#pragma once
// The container dispatch that panels and the interface camera share: per-finger capture, then
// the handlers in ascending touch depth. A finger id that is negative or not below maxTouches is
// refused. The handler list is re-read at every step, so handlers that register or unregister
// while a record is being handed out do not disturb the walk.
#include <cstdint>
#include "Game/Interface/Touch/ITouchHandler.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
inline constexpr int32_t kMaxTouchSlots = 5;

osk::Class* TouchHandlerListClass();
osk::ListObject* NewTouchHandlerList();
osk::Class* CaptureSlotsClass();
osk::Array* NewCaptureSlots();

// True when a handler took the record (captured or newly taken).
bool DispatchTouch(osk::ListObject* handlers, osk::Array* captures, int32_t maxTouches, const TouchRecord& record);

// The container operations over a handler list kept in ascending depth.
void AddTouchHandler(osk::ListObject* handlers, ITouchHandler* handler);
bool RemoveTouchHandler(osk::ListObject* handlers, ITouchHandler* handler);
} // namespace Game
