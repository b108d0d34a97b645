#pragma once
// TevraEngine.Display: the device's displays as script code sees them. The engine hands the
// native handles of its displays over whenever it (re)builds its list, then tells subscribers;
// until then the list holds one placeholder display with a zero handle.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace TevraEngine
{
struct Display : osk::Object
{
    OSK_CLASS(osk::Object);
    // The engine's display handle; zero for the placeholder.
    void* nativeDisplay;

    // One display per engine display, in the engine's order (a Display[]).
    static osk::Array* displays;
    // Element 0 of the list.
    static Display* _mainDisplay;
    // Raised after the engine rebuilt the list because the set of displays changed.
    static osk::Event<> onDisplaysUpdated;

    static void ClassConstructor();
    static void Ctor(Display* self);
    static void CtorWithHandle(Display* self, void* nativeDisplay);
    static Display* get_main();
    static int32_t get_nativeWidth(Display* self);
    static int32_t get_nativeHeight(Display* self);
    // The display under a screen position: (x, y relative to that display, display index).
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    // Called by the engine with the handles of its displays (a System.IntPtr[]); an empty array
    // keeps the current list, a null one raises NullReferenceException.
    static void RecreateDisplayList(osk::Array* nativeDisplays);
    static void FireDisplaysUpdated();

    // The bare externs of the engine's calls.
    static void GetSystemExtImpl(void* nativeDisplay, int32_t& width, int32_t& height);
    static int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& relativeX, int32_t& relativeY);
};
} // namespace TevraEngine
