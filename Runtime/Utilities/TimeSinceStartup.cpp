/*
 * Returns the platform clock's reading minus the one taken when the StartupTime object was
 * constructed, so results count from that moment.
 */
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct StartupTime
{
    double start = GetPlatformTimeSinceStart();
};

RuntimeStatic<StartupTime, true> s_StartupTime(kMemPermanent, 16, "", "", kStaticCallbackOrderDefault);
} // namespace

double GetTimeSinceStartup()
{
    return GetPlatformTimeSinceStart() - s_StartupTime->start;
}
