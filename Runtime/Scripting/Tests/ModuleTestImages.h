#pragma once
// Module images beside the manager's test images (ManagerTestImages.h), defined with the module
// table tests: "TevraEngine.InputLegacyModule.dll" (SendMouseEvents, whose DoSendMouseEvents
// records its argument) and "TevraEngine.TevraAnalyticsModule.dll" (without "ContinuousEvent").
#include <cstdint>
#include <vector>
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"

namespace managertests
{
inline constexpr const char* kInputLegacyImage = "TevraEngine.InputLegacyModule.dll";
inline constexpr const char* kAnalyticsImage = "TevraEngine.TevraAnalyticsModule.dll";

// The arguments of SendMouseEvents.DoSendMouseEvents so far; tests clear it.
std::vector<int32_t>& GetSendMouseEventsCalls();
// Whether DoSendMouseEvents raises "script failed".
void SetSendMouseEventsRaises(bool raises);
} // namespace managertests

// A manager on the test images and the two module images above.
class ModuleImagesTest : public LoadedManagerTest
{
protected:
    void SetUp() override;
};
