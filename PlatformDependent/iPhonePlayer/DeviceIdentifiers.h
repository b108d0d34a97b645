#pragma once
// Device identifiers the analytics asks the platform for (QueryAdvertisingId and QueryVendorId
// of DeviceInfo.h answer them; the vendor identifier's derivation is UIDevice's).
#include "Platform/UIKit/UIDevice.h"

class AdvertisingIdentifierRequest;

// Reads the device's advertising identifier and whether advertising tracking is enabled into
// the request record: the identifier is empty while the platform has none (this platform has
// no advertising-identifier service, so by default it is empty and tracking is off). Always
// reports success.
bool FetchAdvertisingIdentifier(AdvertisingIdentifierRequest& request);
