/*
 * Gives plug-ins a printf-style trace function through a table in the plug-in interface registry
 * and prints what they send to the console.
 */
#include "Modules/XR/Tracing/XRTrace.h"
#include <cstdio>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRTrace, true> s_Trace(kMemVR, alignof(XRTrace), "XR", "XRTrace");
} // namespace

XRTrace::XRTrace()
{
    // Shared by all XRTrace objects: a second construction finds the table set and does not file
    // it again.
    static XRTraceInterface* table = nullptr;
    if (table != nullptr)
        return;
    table = TEVRA_NEW(XRTraceInterface, kMemVR)();
    table->XRTraceMessage = &XRTraceMessage;
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRTraceInterfaceGUIDHigh, kXRTraceInterfaceGUIDLow, table);
}

void XRTraceMessageV(uint64_t outputType, const char* format, va_list args)
{
    s_Trace.Get();
    // Zero-filled, so a null format prints an empty text after the prefix instead of stack
    // contents.
    char text[1024] = {};
    if (format != nullptr)
        vsnprintf(text, sizeof(text), format, args);
    ConsolePrintfWithType(static_cast<int>(outputType), "[XR] %s", text);
}

void XRTraceMessage(uint64_t outputType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    XRTraceMessageV(outputType, format, args);
    va_end(args);
}
