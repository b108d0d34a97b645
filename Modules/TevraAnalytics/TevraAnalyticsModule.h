#pragma once
// The analytics module's registration: its initialisation (once; a second call does nothing)
// registers transfer kind 13, the script fields read from remote settings; its cleanup (once,
// after initialisation) unregisters it.
void InitializeAnalyticsModule();
void CleanupAnalyticsModule();
