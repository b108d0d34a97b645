/*
 * Keeps a script-side list of display objects in step with the engine's native handles, and asks
 * the engine for sizes and mouse positions. The class constructor and RecreateDisplayList each
 * build a list and publish it through StoreList, which sets displays and _mainDisplay together.
 * Rebuilding the list and telling subscribers are two separate engine calls.
 */
#include "ScriptApi/CoreModule/Display.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
osk::Array* Display::displays = nullptr;
Display* Display::_mainDisplay = nullptr;
osk::Event<> Display::onDisplaysUpdated;

namespace
{
InternalCall<void (*)(void*, int32_t*, int32_t*)> s_GetSystemExtImpl(
    "TevraEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
InternalCall<int32_t (*)(int32_t, int32_t, int32_t*, int32_t*)> s_RelativeMouseAtImpl(
    "TevraEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");

Display* NewDisplay(void* handle)
{
    Display* display = static_cast<Display*>(osk::AllocateObject(Display::GetClass()));
    Display::CtorWithHandle(display, handle);
    return display;
}

// The list needs at least one element, because element 0 becomes the main display. Both callers
// fill the list first, so scripts do not see a half-built one.
void StoreList(osk::Array* list)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(&Display::displays), static_cast<osk::Object*>(list));
    osk::StoreReference(reinterpret_cast<osk::Object**>(&Display::_mainDisplay), osk::GetArrayElement(list, 0));
}
} // namespace

void Display::ClassConstructor()
{
    // One element with a null handle, so get_main has an object to return before the engine has
    // sent its displays.
    osk::Array* list = osk::NewArray(GetClass(), 1);
    osk::SetArrayElement(list, 0, NewDisplay(nullptr));
    // The handler starts empty; clearing it here would drop a subscription made before the
    // class's first static check.
    StoreList(list);
}

void Display::Ctor(Display* self)
{
    self->nativeDisplay = nullptr;
}

void Display::CtorWithHandle(Display* self, void* nativeDisplay)
{
    self->nativeDisplay = nativeDisplay;
}

Display* Display::get_main()
{
    RunClassConstructorCheck(GetClass());
    return _mainDisplay;
}

void Display::GetSystemExtImpl(void* nativeDisplay, int32_t& width, int32_t& height)
{
    s_GetSystemExtImpl.Resolve()(nativeDisplay, &width, &height);
}

int32_t Display::RelativeMouseAtImpl(int32_t x, int32_t y, int32_t& relativeX, int32_t& relativeY)
{
    return s_RelativeMouseAtImpl.Resolve()(x, y, &relativeX, &relativeY);
}

namespace
{
// The display's native size in pixels: zero where the engine knows no size.
void NativeSize(Display* self, int32_t& width, int32_t& height)
{
    RunClassConstructorCheck(Display::GetClass());
    // Zeroed first because the getters pass uninitialised variables: if the engine writes nothing,
    // the size reads as 0 by 0.
    width = 0;
    height = 0;
    Display::GetSystemExtImpl(self->nativeDisplay, width, height);
}
} // namespace

// Asks the engine for both dimensions on each call and keeps one. Nothing is cached here, so a
// changed size shows at the next call.
int32_t Display::get_nativeWidth(Display* self)
{
    int32_t width, height;
    NativeSize(self, width, height);
    return width;
}

int32_t Display::get_nativeHeight(Display* self)
{
    int32_t width, height;
    NativeSize(self, width, height);
    return height;
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    // Truncation toward zero, as a float-to-int conversion does; z is not used.
    const int32_t x = static_cast<int32_t>(inputMouseCoordinates.x);
    // For example, (10.9, -0.5) is sent to the engine as x 10 and y 0.
    const int32_t y = static_cast<int32_t>(inputMouseCoordinates.y);
    RunClassConstructorCheck(GetClass());
    int32_t relativeX = 0;
    int32_t relativeY = 0;
    // The returned display index travels in z: a relative position of (10, 0) on display 1 comes
    // back as (10, 0, 1).
    const int32_t index = RelativeMouseAtImpl(x, y, relativeX, relativeY);
    return Vector3{static_cast<float>(relativeX), static_cast<float>(relativeY), static_cast<float>(index)};
}

void Display::RecreateDisplayList(osk::Array* nativeDisplays)
{
    // Has to come before the list is replaced: if the class constructor ran later, its placeholder
    // would overwrite the engine's displays.
    RunClassConstructorCheck(GetClass());
    const int64_t count = static_cast<int64_t>(NullChecked(nativeDisplays)->length);
    // Leaving here also keeps StoreList from reading element 0 of an empty array.
    if (count == 0)
        return;
    // New objects are made even for handles that have not changed, so a Display that a script kept
    // from the old list is no longer in the new one. Two handles A and B give two displays, and
    // the one for A becomes the main display.
    osk::Array* list = osk::NewArray(GetClass(), count);
    for (int64_t i = 0; i < count; ++i)
        osk::SetArrayElement(list, i, NewDisplay(osk::ArrayElements<void*>(nativeDisplays)[i]));
    StoreList(list);
}

// RecreateDisplayList raises nothing itself; this call has to follow it for handlers to read the
// new list.
void Display::FireDisplaysUpdated()
{
    RunClassConstructorCheck(GetClass());
    onDisplaysUpdated.Raise();
}

OSK_DEFINE_CLASS(Display, kCoreModuleImageName, "TevraEngine")
{
    d.ClassConstructor(&Display::ClassConstructor);
    OSK_FIELD(nativeDisplay, osk::kNotSerialized);
    OSK_FIELD(displays, osk::TypeIs([] { return osk::GetArrayClass(Display::GetClass(), 1); }));
    OSK_FIELD(_mainDisplay, osk::kPrivate);
    OSK_FIELD(onDisplaysUpdated, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD_NAMED(".ctor", CtorWithHandle, osk::kReceiverFirst, "nativeDisplay");
    OSK_METHOD(get_main);
    OSK_METHOD(get_nativeWidth, osk::kReceiverFirst);
    OSK_METHOD(get_nativeHeight, osk::kReceiverFirst);
    OSK_METHOD(RelativeMouseAt, "inputMouseCoordinates");
    OSK_METHOD(RecreateDisplayList, osk::kPrivate,
               osk::Param("nativeDisplay", [] { return osk::GetArrayClass(osk::Corlib().intptr, 1); }));
    OSK_METHOD(FireDisplaysUpdated, osk::kPrivate);
    OSK_METHOD(GetSystemExtImpl, osk::kPrivate, osk::kOut, "nativeDisplay", "w", "h");
    OSK_METHOD(RelativeMouseAtImpl, osk::kPrivate, osk::kOut, "x", "y", "rx", "ry");
}
} // namespace TevraEngine
