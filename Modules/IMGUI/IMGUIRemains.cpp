#include "Modules/UI/InterfaceRemains.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
ProfilerMarker s_Repaint(kProfilerCategoryGUI, "GUI.Repaint");
ProfilerMarker s_ProcessEvents(kProfilerCategoryGUI, "GUI.ProcessEvents");
const ProfilerMarker* const kIMGUIMarkers[] = {&s_Repaint, &s_ProcessEvents};
const InterfaceMarkerTable kIMGUIMarkerTable = {"immediate-mode GUI", kIMGUIMarkers, 2};

constexpr Rectf kUnbounded(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
const GUIUnboundedClip s_UnboundedClip = {
    kUnbounded, {kUnbounded, kUnbounded}, Vector2f(10000.0f, 10000.0f), {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)}};

// Four records of two strings each, kept empty.
struct GUITextPair
{
    core::string first{kMemUTF16String};
    core::string second{kMemUTF16String};
};
const GUITextPair s_TextPairs[4];

// The GUI state: its words cleared and its scale 1 at start-up; its pointer slots cleared at
// shutdown.
int32_t s_StateWords[4] = {};
Vector2f s_Scale(1.0f, 1.0f);
void* s_StateSlots[kGUIStateSlotCount] = {};

MemoryPool* s_GUIPool = nullptr;
bool s_GUIPoolMade = false;

void ClearGUIStateSlots(void*)
{
    for (void*& slot : s_StateSlots)
        slot = nullptr;
}

void CreateGUIPool(void*)
{
    if (s_GUIPoolMade)
        return;
    s_GUIPoolMade = true;
    s_GUIPool = TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "MemPoolAlloc", 56, 32768, 16);
    MemoryPool::RegisterPool(s_GUIPool);
}

void DestroyGUIPool(void*)
{
    if (!s_GUIPoolMade)
        return;
    TEVRA_DELETE(s_GUIPool, kMemPoolAlloc);
    s_GUIPool = nullptr;
    s_GUIPoolMade = false;
}

StaticCallbackNode s_GUIStateNode(nullptr, &ClearGUIStateSlots, kStaticCallbackOrderDefault);
StaticCallbackNode s_GUIPoolNode(&CreateGUIPool, &DestroyGUIPool, kStaticCallbackOrderAfterDefaults);
} // namespace

const InterfaceMarkerTable& GetIMGUIMarkerTable()
{
    return kIMGUIMarkerTable;
}

const GUIUnboundedClip& GetGUIUnboundedClip()
{
    (void)s_TextPairs;
    (void)s_StateWords;
    return s_UnboundedClip;
}

Vector2f GetGUIScale()
{
    return s_Scale;
}

void* const* GetGUIStateSlots()
{
    return s_StateSlots;
}

MemoryPool* GetGUIMemPoolAlloc()
{
    return s_GUIPool;
}
