#pragma once
// How the process-wide generator gets its state: 16 bytes from the system's random source, or,
// when that cannot be read, a SpookyHash of clocks, a counter, the process ID, the build and the
// device's vendor identifier.
class Rand;

// Fills the state from the system source (when useSystemSource) or else from the fallback.
void FillRandomState(Rand& random, bool useSystemSource);
// The fallback alone: differs between calls of one process and between processes.
void FillRandomStateFromEntropy(Rand& random);

// The device's vendor identifier for the fallback comes from the player layer, which installs
// its query at start-up; until then (and with null) the fallback hashes an empty identifier.
typedef const char* (*DeviceIdentifierQuery)();
void SetEntropyDeviceIdentifierQuery(DeviceIdentifierQuery query);
