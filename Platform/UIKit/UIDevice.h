#pragma once
// The device the application runs on. On this platform the facts come from the machine (host
// name, kernel, processor architecture, "/etc/machine-id"), and each can be replaced by tests
// and by the shell's --shell-* options, so that the player can act as a given device model.
#include <string>

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
    UIUserInterfaceIdiomTV = 2,
};

class UIDevice
{
public:
    static UIDevice* currentDevice();

    std::string name();          // the host name
    std::string systemName();    // the kernel's name ("Linux")
    std::string systemVersion(); // the kernel's release
    // "iPhone", "iPad", "iPod touch" or "Apple TV" after the model identifier's family, else the
    // machine's architecture.
    std::string model();
    // The hardware model identifier ("iPhone10,3"; the machine's architecture by default), which
    // the platform's "hw.machine" system value reports.
    std::string modelIdentifier();
    // An upper-case UUID text that is the same for every run on this machine: a hash of the
    // machine identifier, never the identifier itself. Empty when the machine has none.
    std::string identifierForVendor();
    // Pad for iPad model identifiers, TV for Apple TV ones, Phone otherwise.
    UIUserInterfaceIdiom userInterfaceIdiom();
};

namespace uikit
{
// Replacements of the machine's facts; null or "" returns to the machine's own. Call at start-up
// or from tests.
void SetDeviceName(const char* name);
void SetSystemName(const char* name);
void SetSystemVersion(const char* version);
void SetModelIdentifier(const char* identifier);
void SetVendorIdentifier(const char* identifier);
// Every replacement removed.
void ResetDeviceFacts();
} // namespace uikit

enum
{
    kVendorIdentifierTextSize = 37 // 36 characters and the terminator
};

// Derives the vendor identifier text from the machine-identifier file at path. False (and an
// empty text) when the file is missing, unreadable or holds no identifier.
bool ReadVendorIdentifierFromFile(const char* path, char (&text)[kVendorIdentifierTextSize]);
