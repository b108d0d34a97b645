#pragma once
// The navigation module's internal calls, registered with the scripting runtime at start-up
// (one function per bound script class, each in its own source). The navigation manager registers
// them when it is created, before any script can reach it.
void RegisterAIModuleBindings();
void RegisterNavMeshBindings();
void RegisterNavMeshPathBindings();
void RegisterNavMeshAgentBindings();
