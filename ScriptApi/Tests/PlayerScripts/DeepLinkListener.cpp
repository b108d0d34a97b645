/*
 * Adds a static handler to the application's static deep-link event and prints each link it is
 * given. Awake finds the event's field by name, combines the delegate already held there with a
 * new one for the handler, and stores the result back. The handler is declared as a method of the
 * class at the end, which is where Awake's method object comes from.
 */
#include "ScriptApi/Tests/PlayerScripts/DeepLinkListener.h"
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
// PlayerTests.DeepLinkHandler: the delegate class of the subscription.
struct DeepLinkHandler : osk::Delegate
{
    OSK_CLASS(osk::Delegate);
};

struct DeepLinkListener : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Awake();
    static void OnDeepLinkActivated(osk::String* url);
};

void DeepLinkListener::OnDeepLinkActivated(osk::String* url)
{
    std::printf("DeepLinkListener %s\n", url != nullptr ? osk::ToUtf8(url).c_str() : "(null)");
    std::fflush(stdout);
}

// Subscribes to the application's deep-link event the way compiled script code does: the static
// field's delegate replaced by the combined one.
void DeepLinkListener::Awake()
{
    const osk::Method* method = osk::detail::g_DeclaredMethod<&DeepLinkListener::OnDeepLinkActivated>;
    for (osk::Field* field : TevraEngine::Application::GetClass()->fields)
    {
        // With no method object every field is passed over, so the loop ends in the same "found no
        // deep-link event" line as a missing field does.
        if (method == nullptr || std::strcmp(field->name, "deepLinkActivated") != 0)
            continue;
        osk::Object** handlers = static_cast<osk::Object**>(field->staticAddress);
        // Combining keeps the handlers that others subscribed before; storing the new delegate
        // alone would drop them. The target is null because the handler is static.
        osk::Delegate* combined = osk::CombineDelegates(static_cast<osk::Delegate*>(*handlers),
                                                        osk::NewDelegate(DeepLinkHandler::GetClass(), nullptr, method));
        osk::StoreReference(handlers, combined);
        return;
    }
    std::printf("DeepLinkListener found no deep-link event\n");
    std::fflush(stdout);
}

OSK_DEFINE_CLASS(DeepLinkHandler, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    // Combinable, as every delegate class that script code declares.
    d.Builder().Parent(osk::Corlib().multicastDelegate);
    d.Sealed();
}

OSK_DEFINE_CLASS(DeepLinkListener, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_MESSAGE(Awake);
    OSK_METHOD(OnDeepLinkActivated, "url", osk::kPrivate);
}
} // namespace PlayerTests
