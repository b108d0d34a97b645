#pragma once
// The internal calls of the script class TevraEngine.WindZone, registered at the wind module's
// start-up.
void RegisterWindZoneBindings();
