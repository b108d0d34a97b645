#pragma once
// Test helper: fails every test during which a graphics device was called from a thread that
// did not own it (the null device counts such calls). Installed by the shared test entry.
//
//   InstallGfxThreadCheckListener();
//   RUN_ALL_TESTS();

void InstallGfxThreadCheckListener();
