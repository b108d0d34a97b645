#pragma once
// Internal-call bodies of TevraEngine.Time: the time manager's clocks as scripts read them, and
// its time scale. Before the time manager loads, every clock reads 0 and the scale is kept.
float Time_get_time();
float Time_get_deltaTime();
void Time_set_timeScale(float scale);
float Time_get_realtimeSinceStartup();
