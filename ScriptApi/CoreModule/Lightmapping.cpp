/*
 * Routes the engine's request for light records through one replaceable delegate. The class
 * constructor creates the built-in handler and stores it as both default and current; later
 * changes touch only the current field, so the default stays available for a reset. RequestLights
 * wraps the raw buffer in a view and invokes the current handler, and the built-in one writes each
 * light's record at that light's own index. Both fields are null until the class constructor has
 * run, which is why the entry points that use them check for it first.
 */
#include "ScriptApi/CoreModule/Lightmapping.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine::Experimental::GlobalIllumination
{
LightmappingLightRequestHandler* Lightmapping::s_DefaultHandler = nullptr;
LightmappingLightRequestHandler* Lightmapping::s_CurrentHandler = nullptr;

void Lightmapping::ClassConstructor()
{
    osk::Delegate* handler = osk::NewDelegate(LightmappingLightRequestHandler::GetClass(), nullptr,
                                              osk::detail::HandlerMethod<&Lightmapping::DefaultRequestLights>());
    osk::StoreReference(&s_DefaultHandler, static_cast<LightmappingLightRequestHandler*>(handler));
    osk::StoreReference(&s_CurrentHandler, s_DefaultHandler);
}

void Lightmapping::SetDelegate(LightmappingLightRequestHandler* handler)
{
    RunClassConstructorCheck(GetClass());
    // A null handler selects the default, so passing null has the same effect as ResetDelegate.
    osk::StoreReference(&s_CurrentHandler, handler != nullptr ? handler : s_DefaultHandler);
}

LightmappingLightRequestHandler* Lightmapping::GetDelegate()
{
    RunClassConstructorCheck(GetClass());
    return s_CurrentHandler;
}

void Lightmapping::ResetDelegate()
{
    RunClassConstructorCheck(GetClass());
    osk::StoreReference(&s_CurrentHandler, s_DefaultHandler);
}

void Lightmapping::RequestLights(osk::Array* lights, intptr_t outLightsPtr, int32_t lightCount)
{
    // Without this check, a request that is the first use of the class would find no handler and
    // raise.
    RunClassConstructorCheck(GetClass());
    LightDataGIView view;
    view.m_Buffer = outLightsPtr;
    view.m_Length = lightCount;
    LightmappingLightRequestHandler* handler = s_CurrentHandler;
    if (handler == nullptr)
        osk::RaiseNullReferenceException();
    // The array reference is passed as it is, the view by the address of the local, which outlives
    // the call.
    void* args[] = {lights, &view};
    osk::InvokeDelegate(handler, args, nullptr);
}

void Lightmapping::DefaultRequestLights(osk::Array* requests, LightDataGIView lightsOutput)
{
    NullChecked(requests);
    LightDataGI* output = reinterpret_cast<LightDataGI*>(lightsOutput.m_Buffer);
    Light** lights = osk::ArrayElements<Light*>(requests);
    // With three lights and a view of length 2, records 0 and 1 are written and index 2 raises;
    // records written before a raise stay in the buffer.
    for (uintptr_t i = 0; i < requests->length; ++i)
    {
        Light* light = NullChecked(lights[i]);
        // Never past the view the engine gave.
        if (output == nullptr || int64_t(i) >= int64_t(lightsOutput.m_Length))
            osk::RaiseSystemException("IndexOutOfRangeException", "Index was outside the bounds of the array.");
        LightDataGI record;
        // These are the light's own type numbers, not those of the record's type field: a spot
        // light is 0 here and 2 there.
        switch (Light::get_type(light))
        {
            case 0: record.InitSpot(LightExtraction::ExtractSpot(light)); break;
            case 1: record.Init(LightExtraction::ExtractDirectional(light)); break;
            case 2: record.InitPoint(LightExtraction::ExtractPoint(light)); break;
            case 3: record.InitRectangle(LightExtraction::ExtractRectangle(light)); break;
            case 4: record.InitDisc(LightExtraction::ExtractDisc(light)); break;
            default: record.InitNoBake(TevraEngine::Object::GetInstanceID(light)); break;
        }
        // The finished record is copied whole, so a raise during conversion leaves this slot
        // untouched. Slot 2 starts at byte 176 (2 * 88).
        memcpy(&output[i], &record, sizeof(record));
    }
}

OSK_DEFINE_CLASS(LightDataGIView, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_Buffer, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_Length, kPrivate);
}

OSK_DEFINE_NAMED_CLASS(LightmappingLightRequestHandler, "LightRequestHandler", kCoreModuleImageName,
                       "TevraEngine.Experimental.GlobalIllumination")
{
    d.NestedIn<Lightmapping>().Sealed();
}

OSK_DEFINE_CLASS(Lightmapping, kCoreModuleImageName, "TevraEngine.Experimental.GlobalIllumination")
{
    using osk::kPrivate;
    d.Sealed();
    d.Field("DefaultHandler", &Lightmapping::s_DefaultHandler, kPrivate);
    d.Field("CurrentHandler", &Lightmapping::s_CurrentHandler, kPrivate);
    d.ClassConstructor(&Lightmapping::ClassConstructor);
    OSK_METHOD(SetDelegate, "del");
    OSK_METHOD(GetDelegate);
    OSK_METHOD(ResetDelegate);
    OSK_METHOD(RequestLights, "lights", "outLightsPtr", "lightCount");
    OSK_METHOD(DefaultRequestLights, "requests", "lightsOutput", kPrivate);
}
} // namespace TevraEngine::Experimental::GlobalIllumination
