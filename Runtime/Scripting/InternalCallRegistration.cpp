#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/DebugLogHandlerBindings.h"
#include "Runtime/Export/DisplayBindings.h"
#include "Runtime/Export/GraphicsFormatUtilityBindings.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Export/PlayerConnectionInternalBindings.h"
#include "Runtime/Export/QualitySettingsBindings.h"
#include "Runtime/Export/RandomBindings.h"
#include "Runtime/Export/ScreenBindings.h"
#include "Runtime/Export/TevraLogWriterBindings.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"
#include "Runtime/Export/UnsafeUtilityBindings.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// One row per body: sorted by class full name (case-insensitively), then in the order of each
// class's registration list.
const InternalCallEntry kInternalCalls[] = {
    {"Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free", reinterpret_cast<const void*>(&UnsafeUtility_Free)},

    {"TevraEngine.Application::get_platform", reinterpret_cast<const void*>(&Application_get_platform)},
    {"TevraEngine.Application::OpenURL", reinterpret_cast<const void*>(&Application_OpenURL)},

    {"TevraEngine.DebugLogHandler::Internal_Log", reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log)},
    {"TevraEngine.DebugLogHandler::Internal_LogException",
     reinterpret_cast<const void*>(&DebugLogHandler_Internal_LogException)},

    {"TevraEngine.Display::RelativeMouseAtImpl", reinterpret_cast<const void*>(&Display_RelativeMouseAtImpl)},

    {"TevraEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat",
     reinterpret_cast<const void*>(&GraphicsFormatUtility_IsCompressedTextureFormat)},

    {"TevraEngine.Mathf::GammaToLinearSpace", reinterpret_cast<const void*>(&Mathf_GammaToLinearSpace)},

    {"TevraEngine.PlayerConnectionInternal::IsConnected",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_IsConnected)},
    {"TevraEngine.PlayerConnectionInternal::Initialize",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_Initialize)},
    {"TevraEngine.PlayerConnectionInternal::RegisterInternal",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_RegisterInternal)},
    {"TevraEngine.PlayerConnectionInternal::UnregisterInternal",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_UnregisterInternal)},
    {"TevraEngine.PlayerConnectionInternal::SendMessage",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_SendMessage)},
    {"TevraEngine.PlayerConnectionInternal::TrySendMessage",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_TrySendMessage)},
    {"TevraEngine.PlayerConnectionInternal::PollInternal",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_PollInternal)},
    {"TevraEngine.PlayerConnectionInternal::DisconnectAll",
     reinterpret_cast<const void*>(&PlayerConnectionInternal_DisconnectAll)},

    {"TevraEngine.QualitySettings::get_activeColorSpace",
     reinterpret_cast<const void*>(&QualitySettings_get_activeColorSpace)},

    {"TevraEngine.Quaternion::FromToRotation_Injected",
     reinterpret_cast<const void*>(&Quaternion_FromToRotation_Injected)},
    {"TevraEngine.Quaternion::Inverse_Injected", reinterpret_cast<const void*>(&Quaternion_Inverse_Injected)},
    {"TevraEngine.Quaternion::Lerp_Injected", reinterpret_cast<const void*>(&Quaternion_Lerp_Injected)},
    {"TevraEngine.Quaternion::Internal_FromEulerRad_Injected",
     reinterpret_cast<const void*>(&Quaternion_Internal_FromEulerRad_Injected)},
    {"TevraEngine.Quaternion::Internal_ToEulerRad_Injected",
     reinterpret_cast<const void*>(&Quaternion_Internal_ToEulerRad_Injected)},
    {"TevraEngine.Quaternion::LookRotation_Injected", reinterpret_cast<const void*>(&Quaternion_LookRotation_Injected)},

    {"TevraEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range)},
    {"TevraEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt)},
    {"TevraEngine.Random::get_value", reinterpret_cast<const void*>(&Random_get_value)},
    {"TevraEngine.Random::get_insideUnitSphere_Injected",
     reinterpret_cast<const void*>(&Random_get_insideUnitSphere_Injected)},
    {"TevraEngine.Random::GetRandomUnitCircle", reinterpret_cast<const void*>(&Random_GetRandomUnitCircle)},

    {"TevraEngine.Screen::get_width", reinterpret_cast<const void*>(&Screen_get_width)},
    {"TevraEngine.Screen::get_height", reinterpret_cast<const void*>(&Screen_get_height)},
    {"TevraEngine.Screen::get_safeArea_Injected", reinterpret_cast<const void*>(&Screen_get_safeArea_Injected)},

    {"TevraEngine.TevraLogWriter::WriteStringToTevraLogImpl",
     reinterpret_cast<const void*>(&TevraLogWriter_WriteStringToTevraLogImpl)},

    {"TevraEngine.Time::get_time", reinterpret_cast<const void*>(&Time_get_time)},
    {"TevraEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_get_deltaTime)},
    {"TevraEngine.Time::set_timeScale", reinterpret_cast<const void*>(&Time_set_timeScale)},
    {"TevraEngine.Time::get_realtimeSinceStartup", reinterpret_cast<const void*>(&Time_get_realtimeSinceStartup)},

    {"TevraEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler",
     reinterpret_cast<const void*>(&UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler)},

    {"TevraEngine.Vector3::Slerp_Injected", reinterpret_cast<const void*>(&Vector3_Slerp_Injected)},
};
} // namespace

std::span<const InternalCallEntry> GetInternalCallList()
{
    return kInternalCalls;
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry& entry : GetInternalCallList())
        Scripting::RegisterInternalCall(entry.name, entry.function);
}
