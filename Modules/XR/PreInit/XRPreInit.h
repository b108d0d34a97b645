#pragma once
// The step that lets an XR plug-in hook into the engine before the graphics device exists: just
// before the device is created, XRPreInitInterface is filed in the plug-in interface registry
// and, when the boot option "xrsdk-pre-init-library" names a library, that library is opened
// and its XRSDKPreInit(PluginInterfaceTable*) called; it may register a provider that answers
// the four pre-init queries.
#include <cstdint>
#include "Runtime/Threads/Mutex.h"

inline constexpr uint64_t kXRPreInitInterfaceGUIDHigh = 0x4E5EB567159F4848ull;
inline constexpr uint64_t kXRPreInitInterfaceGUIDLow = 0x9969601F505A455Eull;

// Filled by the plug-in, copied by value. Each function receives userData first.
struct XRPreInitProvider
{
    void* userData;
    uint32_t (*preInitQuery1)(void* userData, uint64_t* out);
    uint32_t (*preInitQuery2)(void* userData, uint64_t a, uint64_t b, uint64_t* out);
    uint32_t (*preInitQuery3)(void* userData, uint32_t size, uint32_t* count, char* buffer);
    uint32_t (*preInitQuery4)(void* userData, uint32_t size, uint32_t* count, char* buffer);
};

struct XRPreInitInterface
{
    void (*RegisterPreInitProvider)(const XRPreInitProvider* provider);
};

class IXRPreInit
{
public:
    virtual ~IXRPreInit() = default;
    virtual uint32_t PreInitQuery1(uint64_t* out) = 0;
    virtual uint32_t PreInitQuery2(uint64_t a, uint64_t b, uint64_t* out) = 0;
    virtual uint32_t PreInitQuery3(uint32_t size, uint32_t* count, char* buffer) = 0;
    virtual uint32_t PreInitQuery4(uint32_t size, uint32_t* count, char* buffer) = 0;
};

class XRPreInit : public IXRPreInit
{
public:
    XRPreInit();
    ~XRPreInit() override;
    XRPreInit(const XRPreInit&) = delete;
    XRPreInit& operator=(const XRPreInit&) = delete;

    static XRPreInit& Get();
    static XRPreInit* GetIfCreated();

    uint32_t PreInitQuery1(uint64_t* out) override;
    uint32_t PreInitQuery2(uint64_t a, uint64_t b, uint64_t* out) override;
    uint32_t PreInitQuery3(uint32_t size, uint32_t* count, char* buffer) override;
    uint32_t PreInitQuery4(uint32_t size, uint32_t* count, char* buffer) override;

    void SetProvider(const XRPreInitProvider& provider);

private:
    uint32_t TextQuery(uint32_t (*query)(void*, uint32_t, uint32_t*, char*), uint32_t size, uint32_t* count,
                       char* buffer);

    XRPreInitProvider m_Provider = {};
    Mutex m_Mutex;
};

// The pre-initialisation step (run from the list the graphics device's creation runs first).
void RunXRPreInit();
// The process-wide pre-init instance (null when none); nothing on this platform reads it.
IXRPreInit* GetXRPreInitInstance();
