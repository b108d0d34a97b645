#pragma once
// The small plain entries between the application shell and the engine: settings the shell
// reads, events it hands in, and device facts engine code asks the shell for. Settings read the
// loaded player settings; before they are loaded each answers false or 0.

bool GetUseOSAutorotation();
// Updates per second.
int GetAccelerometerFrequency();
bool GetUseCustomAppBackgroundBehavior();

// The player settings' defer-system-gestures mode, one bit per screen edge: bit 0 top, bit 1
// left, bit 2 bottom, bit 3 right (the platform's rectangle-edge bits). Non-zero when set.
int DeferSystemGesturesTopEdge();
int DeferSystemGesturesLeftEdge();
int DeferSystemGesturesBottomEdge();
int DeferSystemGesturesRightEdge();
bool GetHideHomeButton();

// Records the URL the application was opened with in the player settings; once scripts are
// loaded, they are told ("InvokeDeepLinkActivated"). Before the settings exist the URL is
// dropped with a warning.
void SetDeepLinkURL(const char* url);

// Device facts, from the shell's queries (cached there). The processor count and the memory
// size are the engine's own (Runtime/Utilities/SystemInfo.h).
const char* GetDeviceModel();
const char* GetDeviceName();
const char* GetSystemName();
const char* GetSystemVersion();
const char* GetVendorIdentifier();
const char* GetDocumentsFolder();
const char* GetCachesFolder();

// The texts of a script exception that nothing caught, stored (each a private copy) just before
// the process ends. The first record stays; later ones are ignored.
void StoreUnhandledExceptionTexts(const char* name, const char* message, const char* stackTrace);
bool HasUnhandledExceptionTexts();
// Null until a record was made.
const char* GetUnhandledExceptionName();
const char* GetUnhandledExceptionMessage();
const char* GetUnhandledExceptionStackTrace();

// Whether a script exception that escapes into engine code ends the application (after it is
// logged). True in this build; tests turn it off to see the exception handed back instead.
bool GetScriptExceptionsAreFatal();
void SetScriptExceptionsAreFatal(bool fatal);
