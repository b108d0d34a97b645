/*
 * Copies the advertising id and tracking flag into the request, turning a null id into an empty
 * string.
 */
#include "PlatformDependent/iPhonePlayer/DeviceIdentifiers.h"
#include "PlatformDependent/iPhonePlayer/AdvertisingIdentifierRequest.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

bool FetchAdvertisingIdentifier(AdvertisingIdentifierRequest& request)
{
    const char* identifier = QueryAdvertisingId();
    request.SetIdentifier(identifier != nullptr ? identifier : "", QueryAdTrackingEnabled(), "");
    return true;
}
