#pragma once
// The animation module's entry: run once by the start-up walk (and by tests that start the
// module themselves); later calls do nothing.
void RegisterModule_Animation();
