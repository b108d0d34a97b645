#pragma once
// Device identifiers the analytics and the random-number start-up ask the platform for.
#include <cstddef>

class AdvertisingIdentifierRequest;

// Reads the device's advertising identifier and whether advertising tracking is enabled into
// the request record. This platform has no advertising-identifier service: the identifier is
// empty and tracking is off. Always reports success.
bool FetchAdvertisingIdentifier(AdvertisingIdentifierRequest& request);

// The device's vendor identifier as an upper-case UUID text, computed on first use and kept for
// the process; null when the platform gives none. Derived from "/etc/machine-id" (the machine
// identifier itself is never handed out: the text is a hash of it for this vendor).
const char* GetDeviceVendorIdentifier();

enum
{
    kVendorIdentifierTextSize = 37
}; // 36 characters and the terminator

// Derives the vendor identifier text from the machine-identifier file at path. False (and an
// empty text) when the file is missing, unreadable or holds no identifier.
bool ReadVendorIdentifierFromFile(const char* path, char (&text)[kVendorIdentifierTextSize]);
