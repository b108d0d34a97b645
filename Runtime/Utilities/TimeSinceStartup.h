#pragma once
// A clock that counts seconds since the engine started (its start value is captured by the
// start-up walk or by the first call, whichever comes first).
double GetTimeSinceStartup();
