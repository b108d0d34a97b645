#pragma once
// What the build keeps of the canvas renderer, the visual-effect module, the immediate-mode GUI
// and the UIElements renderer: their start-up registrations (profiler markers, shader property
// names, memory pools and static records). Their rendering is not part of the build, so nothing
// reads what these make; the records are reachable here for inspection.
//
// Made by the static start-up walk and destroyed at shutdown; main thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class MemoryPool;
class ProfilerMarker;

// A visual-effect buffer description: a dynamic array and one further 8-byte value.
class VFXBufferDesc
{
public:
    VFXBufferDesc();
    virtual ~VFXBufferDesc();
    VFXBufferDesc(const VFXBufferDesc&) = delete;
    VFXBufferDesc& operator=(const VFXBufferDesc&) = delete;

    dynamic_array<uint8_t> layout;
    uint64_t capacity = 0;
};

// The CPU-side variant: a second dynamic array for the buffer's bytes.
class VFXCPUBufferDesc : public VFXBufferDesc
{
public:
    VFXCPUBufferDesc();
    ~VFXCPUBufferDesc() override;

    dynamic_array<uint8_t> data;
};

// The immediate-mode GUI's unbounded clip: a rectangle from -10000 of size 40000, two copies of
// it, the pair (10000, 10000) and two zero pairs.
struct GUIUnboundedClip
{
    Rectf rect;
    Rectf copies[2];
    Vector2f offset;
    Vector2f zero[2];
};

struct InterfaceMarkerTable
{
    const char* group;
    const ProfilerMarker* const* markers;
    size_t count;
};

const InterfaceMarkerTable& GetCanvasMarkerTable();
const InterfaceMarkerTable& GetVisualEffectMarkerTable();
const InterfaceMarkerTable& GetIMGUIMarkerTable();
const InterfaceMarkerTable& GetUIElementsMarkerTable();
// Ids of "_MainTex", "_AlphaTex", "_MainTex_TexelSize", "_TextureSampleAdd", "_UseClipRect",
// "_ClipRect"; -1 until start-up.
inline constexpr int kCanvasPropertyCount = 6;
const int32_t* GetCanvasPropertyIds();
// Ids of the visual-effect event names "OnPlay" and "OnStop".
const int32_t* GetVisualEffectEventIds();
// Null outside start-up and shutdown.
MemoryPool* GetCanvasBatchIntermediateRendererPool();
MemoryPool* GetGUIMemPoolAlloc();
const VFXCPUBufferDesc& GetStaticVFXCPUBufferDesc();
const GUIUnboundedClip& GetGUIUnboundedClip();
// The GUI's scale pair, (1, 1) from start-up on; the pointer slots the shutdown clears.
Vector2f GetGUIScale();
inline constexpr int kGUIStateSlotCount = 6;
void* const* GetGUIStateSlots();
