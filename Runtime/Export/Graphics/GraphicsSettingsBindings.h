#pragma once
// Internal-call body of TevraEngine.Rendering.GraphicsSettings.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

// The graphics settings' lights-use-linear-intensity flag; false before the settings load.
ScriptingBool GraphicsSettings_get_lightsUseLinearIntensity();
