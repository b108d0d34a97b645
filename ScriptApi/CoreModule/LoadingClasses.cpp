// Object classes of loading: the stand-in object of a script whose class could not be loaded,
// and the asynchronous request of a resource load. Neither adds a member to its parent.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/AsyncOperation.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
struct FailedToLoadScriptObject : Object
{
    OSK_CLASS(Object);
};

struct ResourceRequest : AsyncOperation
{
    OSK_CLASS(AsyncOperation);
};

OSK_DEFINE_CLASS(FailedToLoadScriptObject, kCoreModuleImageName, "TevraEngine")
{
}

OSK_DEFINE_CLASS(ResourceRequest, kCoreModuleImageName, "TevraEngine")
{
}
} // namespace TevraEngine
