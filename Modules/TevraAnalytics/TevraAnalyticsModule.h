#pragma once
// The connect and analytics modules' registration with the module registry. The analytics
// module's initialisation registers transfer kind 13 (script fields read from remote settings),
// creates the session service and then the analytics service and hands the player loop its
// per-frame analytics entry; its cleanup takes them down in reverse.
// Both callbacks run once per state: a second initialise or a cleanup without one does nothing.

void AnalyticsModuleInitialize();
void AnalyticsModuleCleanup();
