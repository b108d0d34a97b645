#pragma once
// A marker attribute class of the core module: sealed, without fields, its constructor only the
// base attribute constructor (which does nothing); what it means is its presence. In a source,
// inside the engine's namespace:
//
//   TEVRA_MARKER_ATTRIBUTE(SerializeField, "TevraEngine")
//
// declares the C++ struct SerializeField and its script class.
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

#define TEVRA_MARKER_ATTRIBUTE(Name, namespaze) \
    struct Name : osk::Attribute \
    { \
        OSK_CLASS(osk::Attribute); \
        static void Ctor(Name*) {} \
    }; \
    OSK_DEFINE_CLASS(Name, kCoreModuleImageName, namespaze) \
    { \
        d.Sealed(); \
        OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst); \
    }
