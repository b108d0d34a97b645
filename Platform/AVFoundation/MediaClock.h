#pragma once
// The clock the media layer's players run on: seconds, monotonic. The player sets it to the run
// loop's clock, so that movies follow the virtual clock; tests set their own.
typedef double (*MediaClockFunction)(void* userData);

double MediaClockNow();
// Null restores the monotonic clock.
void SetMediaClock(MediaClockFunction clock, void* userData);
