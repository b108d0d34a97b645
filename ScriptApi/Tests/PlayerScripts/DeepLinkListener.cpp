#include "ScriptApi/Tests/PlayerScripts/DeepLinkListener.h"
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
struct DeepLinkListener : TevraEngine::ScriptBehaviour
{
};
OSK_SCRIPT_CLASS(DeepLinkListener);

namespace
{
osk::Class* s_ListenerClass = nullptr;
osk::Class* s_HandlerClass = nullptr;

void OnDeepLinkActivated(osk::String* url)
{
    std::printf("DeepLinkListener %s\n", url != nullptr ? osk::ToUtf8(url).c_str() : "(null)");
    std::fflush(stdout);
}

void Awake(DeepLinkListener*)
{
    const osk::Method* method = nullptr;
    for (const osk::Method* each : s_ListenerClass->methods)
    {
        if (std::strcmp(each->name, "OnDeepLinkActivated") == 0)
            method = each;
    }
    for (osk::Field* field : TevraEngine::Application::GetClass()->fields)
    {
        if (method == nullptr || std::strcmp(field->name, "deepLinkActivated") != 0)
            continue;
        osk::Object** handlers = static_cast<osk::Object**>(field->staticAddress);
        osk::Delegate* combined = osk::CombineDelegates(static_cast<osk::Delegate*>(*handlers),
                                                        osk::NewDelegate(s_HandlerClass, nullptr, method));
        osk::StoreReference(handlers, combined);
        return;
    }
    std::printf("DeepLinkListener found no deep-link event\n");
    std::fflush(stdout);
}

void DefineDeepLinkListener(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    s_HandlerClass = osk::ClassBuilder(image, kPlayerTestScriptsNamespace, "DeepLinkHandler", sizeof(osk::Delegate))
                         .Parent(c.multicastDelegate)
                         .Sealed()
                         .Done();
    s_ListenerClass =
        osk::ClassBuilder(image, kPlayerTestScriptsNamespace, kDeepLinkListenerClass, sizeof(DeepLinkListener))
            .Parent(TevraEngine::ScriptBehaviour::GetClass())
            .Method("Awake", &osk::InstanceInvoker<&Awake>::Invoke, voidType, {}, osk::kMethodAttributePrivate)
            .Method("OnDeepLinkActivated", &osk::StaticInvoker<&OnDeepLinkActivated>::Invoke, voidType,
                    {{"url", osk::ByVal(c.string)}}, kPrivateStatic)
            .Done();
}
// After the image's first part.
osk::ImageRegistration s_DeepLinkListenerPart(kPlayerTestScriptsImage, &DefineDeepLinkListener, 120);
} // namespace
} // namespace PlayerTests
