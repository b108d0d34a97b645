#pragma once
// Runtime start-up and shutdown for test executables, in the player's order.
void TestRuntimeStartup(int argc, char** argv);
void TestRuntimeShutdown();
