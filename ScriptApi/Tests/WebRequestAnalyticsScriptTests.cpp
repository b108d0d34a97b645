// The shared-internals, analytics and web-request script classes: formatting under the invariant
// culture, the analytics notices reaching their handlers, native handles released once, the
// certificate handler's virtual validation and the redirect resolution the engine calls by name.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/SharedInternalsModule/StringFormatting.h"
#include "ScriptApi/TevraAnalyticsModule/AnalyticsNotices.h"
#include "ScriptApi/TevraAnalyticsModule/RemoteConfigSettings.h"
#include "ScriptApi/TevraAnalyticsModule/TevraAnalyticsModuleImage.h"
#include "ScriptApi/TevraWebRequestModule/CertificateHandler.h"
#include "ScriptApi/TevraWebRequestModule/TevraWebRequestModuleImage.h"
#include "ScriptApi/TevraWebRequestModule/WebRequestUtils.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScopedInternalCallBodies.h"
#include "Modules/TevraWebRequest/Public/WebRequestScriptRedirect.h"
#include "Modules/TevraAnalytics/RemoteConfigSettings.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Testing/LogCapture.h"
#include <thread>

namespace webscripttests
{
namespace te = TevraEngine;

// Handlers and internal-call bodies append to these two lists, and the tests compare them whole,
// so order and repeats count. They are shared by the tests and must be emptied before each use.
std::vector<std::string> s_WebScriptHeard;
std::vector<void*> s_WebScriptReleased;

// Notes the handle and frees nothing, which lets a test use an arbitrary number as its handle.
void DestroyRemoteConfig(void* handle)
{
    s_WebScriptReleased.push_back(handle);
}

// Receives the script object, not the native handle, so the tests compare what is recorded here
// with the handler's own address.
void ReleaseCertificateHandler(osk::Object* handler)
{
    s_WebScriptReleased.push_back(handler);
}

// WebScriptTests.Listener: records the notices it hears.
struct Listener : osk::Object
{
    OSK_CLASS(osk::Object);

    // Puts all four arguments into one line, such as "session 2 -7 4000000000 same", so a swapped
    // or shortened argument shows up in the comparison.
    void OnSession(int32_t state, int64_t id, int64_t elapsed, bool changed)
    {
        s_WebScriptHeard.push_back("session " + std::to_string(state) + " " + std::to_string(id) + " " +
                                   std::to_string(elapsed) + (changed ? " changed" : " same"));
    }
    void OnUpdated() { s_WebScriptHeard.push_back("updated"); }
    void OnBeforeFetch() { s_WebScriptHeard.push_back("before fetch"); }
    void OnCompleted(bool fromServer, bool changed, int32_t response)
    {
        s_WebScriptHeard.push_back(std::string("completed ") + (fromServer ? "server " : "local ") +
                                   (changed ? "changed " : "same ") + std::to_string(response));
    }
    void OnConfigUpdated(bool fromServer)
    {
        s_WebScriptHeard.push_back(std::string("config ") + (fromServer ? "server" : "local"));
    }
};

OSK_DEFINE_CLASS(Listener, te::kTevraAnalyticsModuleImageName, "WebScriptTests")
{
    // The runtime knows a member through these entries. The names after the method are its
    // parameters, in the order of the C++ signature.
    OSK_METHOD(OnSession, "state", "id", "elapsed", "changed");
    OSK_METHOD(OnUpdated);
    OSK_METHOD(OnBeforeFetch);
    OSK_METHOD(OnCompleted, "fromServer", "changed", "response");
    OSK_METHOD(OnConfigUpdated, "fromServer");
}

// WebScriptTests.AcceptingHandler: accepts certificates of exactly three bytes.
struct AcceptingHandler : te::Networking::CertificateHandler
{
    OSK_CLASS(te::Networking::CertificateHandler);

    bool ValidateCertificate(osk::Array* certificateData)
    {
        // Null is refused before the length is read.
        return certificateData != nullptr && certificateData->length == 3;
    }
};

OSK_DEFINE_CLASS(AcceptingHandler, te::kTevraWebRequestModuleImageName, "WebScriptTests")
{
    // kVirtual is what lets a runtime call made through the base class arrive at this method;
    // without it the handler's answer would not replace the base's.
    OSK_METHOD(ValidateCertificate, "certificateData", osk::kVirtual);
}

osk::Array* WebScriptBytes(int64_t count)
{
    // The bytes are not filled in, since the handler under test looks at the length alone.
    return osk::NewArray(osk::Corlib().byte, count);
}

osk::Class* WebScriptClass(const char* image, const char* namespaze, const char* name)
{
    return osk::FindClass(osk::FindImage(image), namespaze, name);
}

// Any method of the name, of any access, as the engine's lookups by name find it.
const osk::Method* WebScriptMethod(osk::Class* klass, const char* name)
{
    return osk::FindMethod(klass, name, 4 | 8 | 16 | 32, nullptr);
}

// Gives each test empty lists and recording bodies for the two native release calls, so that
// releasing can be counted without any native object behind the handles.
class WebRequestAnalyticsScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        s_WebScriptHeard.clear();
        s_WebScriptReleased.clear();
        m_Bodies.Register("TevraEngine.RemoteConfigSettings::Internal_Destroy", &DestroyRemoteConfig);
        m_Bodies.Register("TevraEngine.Networking.CertificateHandler::Release", &ReleaseCertificateHandler);
    }
    void TearDown() override
    {
        // These events are static and outlive the test. A listener left subscribed would go on
        // hearing notices raised by later tests.
        te::Analytics::AnalyticsSessionInfo::sessionStateChanged.Clear();
        te::RemoteSettings::Updated.Clear();
        te::RemoteSettings::BeforeFetchFromServer.Clear();
        te::RemoteSettings::Completed.Clear();
    }
    ScopedInternalCallBodies m_Bodies;
};

TEST_F(WebRequestAnalyticsScripts, FormattingIsTheInvariantCulturesAndCarriesTheValueTypes)
{
    // The elements are of type Object, so the double and the integer have to be boxed before they
    // are stored.
    osk::Array* arguments = osk::NewArray(osk::Corlib().object, 2);
    const double half = 1.5;
    const int32_t count = -12;
    osk::SetArrayElement(arguments, 0, osk::Box(osk::Corlib().doubleClass, &half));
    osk::SetArrayElement(arguments, 1, osk::Box(osk::Corlib().int32, &count));
    // F2 turns 1.5 into 1.50 with a point as the decimal separator, and the bare {1} prints the
    // integer as it is.
    EXPECT_EQ("[1.50|-12]", osk::ToUtf8(te::StringFormatting::Format(osk::NewString("[{0:F2}|{1}]"), arguments)));
    EXPECT_EQ("(1.0, -2.5, 0.3)", osk::ToUtf8(te::Vector3{1.0f, -2.5f, 0.26f}.ToString()));
    EXPECT_THROW(te::StringFormatting::Format(nullptr, arguments), osk::ScriptException);
    // Two arguments allow the indices 0 and 1, so {2} has nothing to refer to and raises.
    EXPECT_THROW(te::StringFormatting::Format(osk::NewString("{2}"), arguments), osk::ScriptException);
}

TEST_F(WebRequestAnalyticsScripts, AnalyticsNoticesReachTheirHandlersInOrder)
{
    // Without handlers nothing happens.
    te::Analytics::AnalyticsSessionInfo::CallSessionStateChanged(1, 2, 3, true);
    te::RemoteSettings::RemoteSettingsUpdated(true);
    te::RemoteSettings::RemoteSettingsUpdateCompleted(true, true, 200);
    EXPECT_TRUE(s_WebScriptHeard.empty());

    Listener* listener = static_cast<Listener*>(osk::AllocateObject(Listener::GetClass()));
    te::Analytics::AnalyticsSessionInfo::sessionStateChanged.Subscribe<&Listener::OnSession>(listener);
    te::RemoteSettings::Updated.Subscribe<&Listener::OnUpdated>(listener);
    // A second handler on the same event: one Updated notice must run both, in the order they
    // subscribed. That is where the first of the two "before fetch" entries comes from.
    te::RemoteSettings::Updated.Subscribe<&Listener::OnBeforeFetch>(listener);
    te::RemoteSettings::BeforeFetchFromServer.Subscribe<&Listener::OnBeforeFetch>(listener);
    te::RemoteSettings::Completed.Subscribe<&Listener::OnCompleted>(listener);
    // Collecting after the subscriptions checks that the listener and its handlers are still
    // usable when the notices arrive.
    osk::Collect();

    // The engine calls them by name, as the service does.
    osk::Class* sessionInfo = WebScriptClass(te::kTevraAnalyticsModuleImageName, "TevraEngine.Analytics",
                                             "AnalyticsSessionInfo");
    ASSERT_NE(nullptr, sessionInfo);
    const osk::Method* call = WebScriptMethod(sessionInfo, "CallSessionStateChanged");
    ASSERT_NE(nullptr, call);
    int32_t state = 2;
    int64_t id = -7;
    // Larger than the 32-bit maximum of 2147483647, so an elapsed time narrowed on its way to the
    // handler would be noticed.
    int64_t elapsed = 4000000000;
    bool changed = false;
    // The runtime reads the arguments through untyped pointers, so the order and width of these
    // variables must match the method's parameters exactly.
    void* arguments[] = {&state, &id, &elapsed, &changed};
    osk::Object* raised = nullptr;
    osk::Invoke(call, nullptr, arguments, &raised);
    EXPECT_EQ(nullptr, raised);
    // The flag passed here does not reach the handlers, which take no arguments.
    te::RemoteSettings::RemoteSettingsUpdated(false);
    te::RemoteSettings::RemoteSettingsBeforeFetchFromServer();
    te::RemoteSettings::RemoteSettingsUpdateCompleted(false, true, -1);
    const std::vector<std::string> expected = {"session 2 -7 4000000000 same", "updated", "before fetch",
                                               "before fetch", "completed local changed -1"};
    EXPECT_EQ(expected, s_WebScriptHeard);
}

TEST_F(WebRequestAnalyticsScripts, RemoteConfigSettingsReleaseTheirHandleOnceAndTellTheirHandlers)
{
    auto* settings = static_cast<te::RemoteConfigSettings*>(osk::AllocateObject(te::RemoteConfigSettings::GetClass()));
    // Any non-zero number will do as a handle, because the registered destroy body records it
    // without following it.
    settings->m_Ptr = 0x1234;
    Listener* listener = static_cast<Listener*>(osk::AllocateObject(Listener::GetClass()));
    settings->Updated.Subscribe<&Listener::OnConfigUpdated>(listener);
    // The settings object is passed in with the notice, and its own subscribers hear it. Null in
    // its place raises.
    te::RemoteConfigSettings::RemoteConfigSettingsUpdated(settings, true);
    EXPECT_EQ(std::vector<std::string>{"config server"}, s_WebScriptHeard);
    EXPECT_THROW(te::RemoteConfigSettings::RemoteConfigSettingsUpdated(nullptr, true), osk::ScriptException);

    settings->Dispose();
    // The first call releases the handle and sets m_Ptr to 0, which the second finds and leaves
    // alone. Without the reset the same handle would be released twice.
    settings->Dispose();
    ASSERT_EQ(1u, s_WebScriptReleased.size());
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), s_WebScriptReleased[0]);
    EXPECT_EQ(0, settings->m_Ptr);
}

TEST_F(WebRequestAnalyticsScripts, OnlyAnOverridingCertificateHandlerAcceptsACertificate)
{
    auto* base = static_cast<te::Networking::CertificateHandler*>(
        osk::AllocateObject(te::Networking::CertificateHandler::GetClass()));
    auto* accepting = static_cast<AcceptingHandler*>(osk::AllocateObject(AcceptingHandler::GetClass()));
    // The native layer asks by name.
    const osk::Method* native =
        WebScriptMethod(te::Networking::CertificateHandler::GetClass(), "ValidateCertificateNative");
    ASSERT_NE(nullptr, native);
    // Three is the accepted length; 0 and 4 show that the override still decides by the data. The
    // base class refuses all of them.
    for (int64_t length : {0, 3, 4})
    {
        // An array is an object, so its reference goes in directly, with no pointer to a variable
        // around it as for the integers above.
        void* arguments[] = {WebScriptBytes(length)};
        osk::Object* raised = nullptr;
        osk::Object* baseAnswer = osk::Invoke(native, base, arguments, &raised);
        // Stops before the answer is unboxed, because after an exception there is no result to
        // read.
        ASSERT_EQ(nullptr, raised);
        EXPECT_FALSE(*static_cast<bool*>(osk::Unbox(baseAnswer))) << length;
        osk::Object* answer = osk::Invoke(native, accepting, arguments, &raised);
        ASSERT_EQ(nullptr, raised);
        EXPECT_EQ(length == 3, *static_cast<bool*>(osk::Unbox(answer))) << length;
    }

    accepting->m_Ptr = 0x40;
    accepting->Dispose();
    accepting->Dispose();
    base->Dispose(); // no handle: nothing to release
    // Two Dispose calls on the accepting handler leave one entry, and the base handler, whose
    // m_Ptr was not set, adds none.
    EXPECT_EQ(std::vector<void*>{accepting}, s_WebScriptReleased);
}

TEST_F(WebRequestAnalyticsScripts, RedirectLocationsResolveAgainstTheRequestURL)
{
    struct RedirectCase
    {
        const char* base;
        const char* location;
        const char* expected;
    };
    // An absolute location replaces the base, with scheme and host in lower case and the default
    // port dropped. Others keep the base's scheme, host and port; "d/e" replaces the last segment
    // "c", and surplus ".." stops at the root. An empty location keeps the query but loses the
    // fragment, while "?only" replaces the query.
    const RedirectCase cases[] = {
        {"http://a.test/b/c", "https://other.test/x?y", "https://other.test/x?y"},
        {"ftp://ignored.test/", "HTTP://Other.Test:80/x", "http://other.test/x"},
        {"https://a.test:8443/b/c?q", "/root?z", "https://a.test:8443/root?z"},
        {"http://a.test/b/c", "d/e", "http://a.test/b/d/e"},
        {"http://a.test/b/c", "../../../up", "http://a.test/up"},
        {"http://a.test/b/c", "//cdn.test/f", "http://cdn.test/f"},
        {"http://a.test/b/c?q#frag", "", "http://a.test/b/c?q"},
        {"http://a.test/b/c", "?only", "http://a.test/b/c?only"},
    };
    osk::Class* utils = WebScriptClass(te::kTevraWebRequestModuleImageName, "TevraEngineInternal", "WebRequestUtils");
    ASSERT_NE(nullptr, utils);
    const osk::Method* redirectTo = WebScriptMethod(utils, "RedirectTo");
    ASSERT_NE(nullptr, redirectTo);
    for (const RedirectCase& test : cases)
    {
        void* arguments[] = {osk::NewString(test.base), osk::NewString(test.location)};
        osk::Object* raised = nullptr;
        osk::Object* result = osk::Invoke(redirectTo, nullptr, arguments, &raised);
        // The cast to a string below is valid only when nothing was raised. The location in the
        // message tells which case failed.
        ASSERT_EQ(nullptr, raised) << test.location;
        EXPECT_EQ(test.expected, osk::ToUtf8(static_cast<osk::String*>(result))) << test.location;
    }
    // The static initialisation built the helper's expression.
    EXPECT_NE(nullptr, TevraEngineInternal::WebRequestUtils::domainRegex);

    // Called directly, the method lets its exception out as a C++ one; through Invoke it would
    // arrive in the raised argument instead.
    EXPECT_THROW(TevraEngineInternal::WebRequestUtils::RedirectTo(osk::NewString("http://a.test/"), nullptr),
                 osk::ScriptException);
    EXPECT_THROW(TevraEngineInternal::WebRequestUtils::RedirectTo(osk::NewString("not a url"), osk::NewString("x")),
                 osk::ScriptException);
}
// A scripting manager with the web-request module's assembly loaded.
class WebRequestScriptRedirects : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kTevraWebRequestModuleImageName}; }
    void TearDown() override
    {
        // The captured method belongs to the loaded assembly, so it is dropped before the base
        // class tears down the scripting state.
        ForgetWebRequestRedirectMethod();
        EngineObjectsTest::TearDown();
    }
};

TEST_F(WebRequestScriptRedirects, RequestsResolveThroughTheScriptSideOnTheirWorker)
{
    CaptureWebRequestRedirectMethod(); // as the module does once the assemblies are loaded
    // The player's setting: a script exception is logged, not the end of the process.
    const bool fatal = GetScriptExceptionsAreFatal();
    SetScriptExceptionsAreFatal(false);
    // Starts non-empty so that the check at the end proves a failed resolution clears the output
    // instead of leaving it alone.
    core::string relative, failed = "old";
    bool relativeResolved = false;
    LogCapture capture;
    // A request resolves on a background worker, which enters script code through an attach scope.
    std::thread worker(
        [&]
        {
            // "../d?x" against /b/c drops "c", then goes up from /b/ to the root, which gives
            // /d?x.
            relativeResolved = ResolveWebRequestRedirectInScripts("https://a.test/b/c", "../d?x", relative);
            ResolveWebRequestRedirectInScripts("no scheme here", "x", failed);
        });
    // The worker writes to locals captured by reference, so they may be read, and may go out of
    // scope, only after the join.
    worker.join();
    SetScriptExceptionsAreFatal(fatal);
    EXPECT_TRUE(relativeResolved);
    EXPECT_EQ("https://a.test/d?x", relative);
    EXPECT_TRUE(failed.empty());
    EXPECT_TRUE(capture.Contains("TevraWebRequest redirect failed: ")) << capture.Text();
}
// A scripting manager with the analytics module's assembly loaded.
class AnalyticsScriptNotices : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kTevraAnalyticsModuleImageName}; }
    void TearDown() override
    {
        // Cleared before the base teardown, as the static events would otherwise still hold the
        // listener afterwards.
        te::RemoteSettings::Updated.Clear();
        te::RemoteSettings::Completed.Clear();
        EngineObjectsTest::TearDown();
    }
};

TEST_F(AnalyticsScriptNotices, ThePrefsSubscriptionReachesRemoteSettingsOnTheMainThread)
{
    // This fixture does not empty the shared list itself, so entries from an earlier test have to
    // go first.
    s_WebScriptHeard.clear();
    Listener* listener = static_cast<Listener*>(osk::AllocateObject(Listener::GetClass()));
    te::RemoteSettings::Updated.Subscribe<&Listener::OnUpdated>(listener);
    te::RemoteSettings::Completed.Subscribe<&Listener::OnCompleted>(listener);
    RemoteConfigStore* store = RemoteConfigStore::Create();
    {
        ::RemoteConfigSettings prefs("prefs", &CallRemoteSettingsUpdated, 0);
        prefs.Attach(store);
        RemoteConfigStore::ApplyConfig(store, "{\"prefs\":{\"a\":1}}", true, true, 200);
        // The notices are delivered by main-thread jobs. Running the queue after each ApplyConfig
        // keeps the two rounds apart and in order.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        RemoteConfigStore::ApplyConfig(store, "{\"prefs\":2}", true, true, 200);
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    }
    // Released only after the block has ended and destroyed the prefs subscription that was
    // attached to it.
    RemoteConfigStore::Release(store);
    // A number under "prefs" gives only the completion call.
    const std::vector<std::string> expected = {"updated", "completed server changed 200",
                                               "completed server changed 200"};
    EXPECT_EQ(expected, s_WebScriptHeard);
}
} // namespace webscripttests
