#pragma once
// The shell's answers about the device: identifiers, names and versions, the hardware model and
// its generation, processors, memory, the preferred language, screen density, the orientations
// the hardware allows, stylus and wide-colour support, and the script-exception flag.
//
// Text answers are UTF-8 copies kept for the life of the process (callers must not free them);
// null while the platform gives none, and asked again on the next call. The caches may be read
// and filled from any thread.

// Identifiers.
const char* QueryAdvertisingId(); // the last identifier obtained; null when none ever was
bool QueryAdTrackingEnabled();
const char* QueryVendorId();

// Device and system.
const char* QueryDeviceName();
const char* QuerySystemName();
const char* QuerySystemVersion();
const char* QueryModelIdentifier(); // "iPhone10,3"; the platform's "hw.machine"
int QueryCpuCount();
int QueryPhysicalMemoryMiB();
const char* QueryPreferredLanguage(); // the first of the user default "AppleLanguages"

// Generation-based answers.
int GenerationFromModelIdentifier(const char* identifier);
int QueryDeviceGeneration();
bool QuerySupportsUpsideDown();
int QueryDeviceOrientationMask(); // engine orientation bits 1 to 4
bool QuerySupportsStylus();
float QueryScreenDpi();
bool QueryWideColorDisplay();

// Generation-based answers for a given generation (what the queries above use).
bool SupportsUpsideDownForGeneration(int generation);
int OrientationMaskForGeneration(int generation);
bool SupportsStylusForGeneration(int generation);
float ScreenDpiForGeneration(int generation);

// 1: a script exception that nobody handles ends the process.
int QueryAbortOnScriptException();

// The advertising-identifier service. This platform has none (no identifier, tracking off);
// tests install one. It answers false when the service cannot be asked.
typedef bool (*AdvertisingIdentifierSource)(char* identifier, unsigned capacity, bool* trackingEnabled);
void SetAdvertisingIdentifierSource(AdvertisingIdentifierSource source);

// Forgets every cached answer, so that the next queries ask the platform again (tests, and the
// shell after it changes the device facts). Copies already handed out stay valid.
void ResetDeviceInfoCaches();
