#include "Modules/Pradlink/PradlinkManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
PradlinkManager* s_PradlinkManager = nullptr;
bool s_PradlinkStarted = false;

void PradlinkShutdownCallback(void*)
{
    PradlinkManagerShutdown();
}

StaticCallbackNode s_PradlinkShutdownNode(nullptr, &PradlinkShutdownCallback, kStaticCallbackOrderDefault);
} // namespace

PradlinkManager* GetPradlinkManager()
{
    return s_PradlinkManager;
}

void PradlinkPauseListener(bool paused)
{
    // The manager and its host manager are not built in this system, so there is never one
    // running to keep working.
    if (paused && s_PradlinkManager != nullptr && s_PradlinkStarted)
        TEVRA_LOG("Network layer will still work after application suspends");
}

void PradlinkManagerShutdown()
{
    if (s_PradlinkManager == nullptr)
        return;
    s_PradlinkManager = nullptr;
    s_PradlinkStarted = false;
}
