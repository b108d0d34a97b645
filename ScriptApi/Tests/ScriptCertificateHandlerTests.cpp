// Script certificate handlers deciding on a real TLS server's certificate: a request to a
// server on 127.0.0.1 whose certificate no trust store accepts goes through only when the
// request's script handler accepts the leaf it is shown; the base class, a throwing handler and
// one that expects another certificate refuse it (result 23).
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WebRequestTransportShell.h"
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TevraWebRequest/Public/Tests/CertificateTestDer.h"
#include "Modules/TevraWebRequest/Public/ScriptCertificateHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/Tests/StringWebRequestHandlers.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LocalHTTPServer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestCertificates.h"
#include "ScriptApi/TevraWebRequestModule/CertificateHandler.h"
#include "ScriptApi/TevraWebRequestModule/TevraWebRequestModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace scriptcertificatetests
{
namespace te = TevraEngine;

// The leaf the pinning handler accepts, and the thread it was asked on.
std::vector<uint8_t> s_PinnedLeaf;
// Set back to the default id, which belongs to no thread, before each case, so an earlier case's
// value can't carry over.
std::thread::id s_AskedOn;

// ScriptCertificateTests.PinningHandler: accepts exactly the pinned leaf.
struct PinningHandler : te::Networking::CertificateHandler
{
    OSK_CLASS(te::Networking::CertificateHandler);

    bool ValidateCertificate(osk::Array* certificateData)
    {
        s_AskedOn = std::this_thread::get_id();
        // The length must match first: std::equal takes its count from the pinned leaf alone, so
        // with a shorter array it would read past the end. A null array is refused before its
        // length is read.
        if (certificateData == nullptr || static_cast<size_t>(certificateData->length) != s_PinnedLeaf.size())
            return false;
        const uint8_t* bytes = osk::ArrayElements<const uint8_t>(certificateData);
        return std::equal(s_PinnedLeaf.begin(), s_PinnedLeaf.end(), bytes);
    }
};

OSK_DEFINE_CLASS(PinningHandler, te::kTevraWebRequestModuleImageName, "ScriptCertificateTests")
{
    OSK_METHOD(ValidateCertificate, "certificateData", osk::kVirtual);
}

// ScriptCertificateTests.ThrowingHandler: its validation raises.
struct ThrowingHandler : te::Networking::CertificateHandler
{
    OSK_CLASS(te::Networking::CertificateHandler);

    // No return statement is needed because the raise leaves the function; the caller gets an
    // exception instead of a verdict.
    bool ValidateCertificate(osk::Array*) { osk::RaiseInvalidOperationException("no opinion on certificates"); }
};

OSK_DEFINE_CLASS(ThrowingHandler, te::kTevraWebRequestModuleImageName, "ScriptCertificateTests")
{
    OSK_METHOD(ValidateCertificate, "certificateData", osk::kVirtual);
}

class ScriptCertificateHandlerTest : public EngineObjectsTest
{
protected:
    // The image that both handler classes above are declared in.
    std::vector<const char*> ModuleAssemblies() const override { return {te::kTevraWebRequestModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        InstallWebRequestTransportShell();
        // Lets the host name known.test in the request's URL lead to the local server.
        SetWebRequestShellResolver(&LocalHTTPServer::ResolveKnownTestHost);
        GetTevraWebRequestManager().Initialize();
        m_ScriptExceptionsWereFatal = GetScriptExceptionsAreFatal();
        // ThrowingHandler raises on purpose. With fatal exceptions off, the raise can end as a
        // refused certificate, which the test then checks; TearDown puts the saved setting back.
        SetScriptExceptionsAreFatal(false);
    }
    void TearDown() override
    {
        SetScriptExceptionsAreFatal(m_ScriptExceptionsWereFatal);
        // Transport tasks are joined while the resolver and the base fixture are still in place,
        // so none of them outlives what it may use.
        JoinWebRequestTransportShellTasks();
        SetWebRequestShellResolver(nullptr);
        EngineObjectsTest::TearDown();
    }

    // One GET to the server with the handler; the request's result and the body it received.
    std::pair<WebRequestResult, std::string> Get(uint16_t port, CertificateHandler* handler)
    {
        TevraWebRequest* request = GetTevraWebRequestManager().CreateRequest();
        // The host is the name the test certificates are issued for, so the cases differ in the
        // handler's verdict and not in the host name.
        request->SetURL(core::string(("https://known.test:" + std::to_string(port) + "/").c_str()));
        request->SetTimeout(5000);
        StringWebRequestDownload* download = TEVRA_NEW(StringWebRequestDownload, kMemWebRequest)();
        request->SetDownloadHandler(download);
        request->SetCertificateHandler(handler);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one. The releases below therefore run after a failure
        // too.
        EXPECT_EQ(kWebRequestOK, request->Begin());
        // At most 10000 sleeps of at least 1 ms each, so a request that never finishes holds the
        // test for ten seconds or a little more, not forever.
        for (int i = 0; i < 10000 && !IsDoneState(request->GetState()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::pair<WebRequestResult, std::string> answer(request->GetResult(), std::string());
        {
            // The body is copied under the handler's own mutex. The inner scope unlocks it before
            // Release, which may destroy the handler and the mutex with it.
            std::lock_guard<std::mutex> lock(download->mutex);
            answer.second = download->body;
        }
        download->Release();
        // Drops the request's reference to the certificate handler too; the caller's script object
        // still holds its own.
        request->Release();
        return answer;
    }

    bool m_ScriptExceptionsWereFatal = true;
};

TEST_F(ScriptCertificateHandlerTest, TheScriptHandlerDecidesOnTheServersLeaf)
{
    TestCertificateAuthority authority(136);
    const TestCertificate selfSigned =
        authority.IssueServer("known.test", "20200101000000", "20991231235959", true);
    const std::vector<uint8_t> served = CertificateTestDer(selfSigned.certificatePEM);
    // Same authority and same host name as the served certificate, so only a comparison of the
    // bytes can tell the two apart.
    const std::vector<uint8_t> other = CertificateTestDer(authority.IssueServer("known.test").certificatePEM);
    // An empty pin would match an empty array (length 0 equals 0, nothing to compare), so the
    // cases mean something only with a real leaf.
    ASSERT_FALSE(served.empty());
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Respond(200, {}, "safe"); },
                           selfSigned.certificatePEM, selfSigned.keyPEM);

    struct Case
    {
        const char* name;
        // A function pointer, called when the case runs and also compared below to recognise the
        // pinning cases.
        osk::Class* (*klass)();
        const std::vector<uint8_t>* pinned;
        WebRequestResult result;
        const char* logged;
    };
    // All cases meet the same server and leaf. With the served leaf pinned, size and bytes agree
    // and "safe" arrives; with the other leaf pinned the comparison fails. The last two rows name
    // a pin only to fill the field, as neither class looks at it.
    const Case cases[] = {
        {"pinned to the served leaf", &PinningHandler::GetClass, &served, kWebRequestOK, nullptr},
        {"pinned to another leaf", &PinningHandler::GetClass, &other, kWebRequestErrorSSLCertificateError, nullptr},
        {"the base class", &te::Networking::CertificateHandler::GetClass, &served, kWebRequestErrorSSLCertificateError,
         nullptr},
        {"a throwing handler", &ThrowingHandler::GetClass, &served, kWebRequestErrorSSLCertificateError,
         "TevraWebRequest certificate validation failed: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_PinnedLeaf = *c.pinned;
        s_AskedOn = std::thread::id();
        auto* script = static_cast<te::Networking::CertificateHandler*>(osk::AllocateObject(c.klass()));
        ScriptCertificateHandler* handler = ScriptCertificateHandler::Create(script);
        ASSERT_NE(nullptr, handler);
        // The script object stores the address as a CertificateHandler pointer. The cast comes
        // before the conversion to an integer because a base class may lie at another address than
        // the whole object.
        EXPECT_EQ(reinterpret_cast<intptr_t>(static_cast<CertificateHandler*>(handler)), script->m_Ptr);
        // Made anew for each case, so a message logged in one can't satisfy the next.
        LogCapture log;
        const std::pair<WebRequestResult, std::string> answer = Get(server.GetPort(), handler);
        EXPECT_EQ(c.result, answer.first);
        // A refused certificate must also leave the body empty: the server's answer may not get
        // through beside the error.
        EXPECT_EQ(c.result == kWebRequestOK ? "safe" : "", answer.second);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
        // Only PinningHandler records the thread it is asked on.
        if (c.klass == &PinningHandler::GetClass)
        {
            EXPECT_NE(std::this_thread::get_id(), s_AskedOn); // asked on the session's thread
        }
        // The script side's reference goes with Dispose; the request's went with the request.
        script->Dispose();
        // Dispose also clears the link, so the script object keeps no address of a handler it has
        // let go.
        EXPECT_EQ(0, script->m_Ptr);
    }
}

TEST_F(ScriptCertificateHandlerTest, OnlyACertificateHandlerWithoutANativeOneGetsOne)
{
    LogCapture log;
    EXPECT_EQ(nullptr, ScriptCertificateHandler::Create(SCRIPTING_NULL));
    EXPECT_EQ(nullptr, ScriptCertificateHandler::Create(osk::AllocateObject(osk::Corlib().object)));
    EXPECT_TRUE(log.Contains("is no certificate handler")) << log.Text();
    auto* script = static_cast<te::Networking::CertificateHandler*>(
        osk::AllocateObject(te::Networking::CertificateHandler::GetClass()));
    ScriptCertificateHandler* handler = ScriptCertificateHandler::Create(script);
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(nullptr, ScriptCertificateHandler::Create(script)); // one native handler per object
    EXPECT_TRUE(log.Contains("already has a native handler")) << log.Text();
    // The single reference is the script object's; the refused second Create added none. Dispose
    // gives it up, so the handler must not be used after that.
    EXPECT_EQ(1, handler->GetRefCount());
    script->Dispose();
}
} // namespace scriptcertificatetests
