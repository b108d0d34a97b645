#pragma once
// The trace function offered to XR plug-ins (XRTraceInterface): printf-style messages printed
// with the prefix "[XR] " and the caller's output type, from any thread.
#include <cstdarg>
#include <cstdint>

inline constexpr uint64_t kXRTraceInterfaceGUIDHigh = 0xC633A7C9398B4A95ull;
inline constexpr uint64_t kXRTraceInterfaceGUIDLow = 0xC225399ED5A2328Full;

struct XRTraceInterface
{
    void (*XRTraceMessage)(uint64_t outputType, const char* format, ...);
};

class XRTrace
{
public:
    XRTrace();
    virtual ~XRTrace() = default;
};

// Formats at most 1023 characters; no line break is added.
void XRTraceMessage(uint64_t outputType, const char* format, ...) __attribute__((format(printf, 2, 3)));
void XRTraceMessageV(uint64_t outputType, const char* format, va_list args);
