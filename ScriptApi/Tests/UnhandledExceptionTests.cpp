// Script exceptions that nothing caught: the catcher the engine registers logs the whole chain and
// hands the exception's texts to native code, which ends the application on the main thread.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "ScriptApi/CoreModule/TevraException.h"
#include "ScriptApi/CoreModule/UnhandledExceptionHandler.h"

using TevraEngine::UnhandledExceptionHandler;

namespace
{
std::mutex s_Mutex;
std::vector<std::string> s_Exceptions;

void RecordException(const LogEntryData& entry, LogType type, bool)
{
    if (type != kLogTypeException)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Exceptions.push_back(entry.message);
}

osk::Object* NewException(const char* message, osk::Object* inner)
{
    auto* exception =
        static_cast<TevraEngine::TevraException*>(osk::AllocateObject(TevraEngine::TevraException::GetClass()));
    TevraEngine::TevraException::Ctor(exception, osk::NewString(message));
    osk::StoreReference(&exception->innerException, inner);
    return exception;
}

// Registers the catcher for one test and puts back what the domain's event called before.
class UnhandledExceptionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        osk::Domain* domain = osk::GetRootDomain();
        ASSERT_NE(domain, nullptr);
        m_Saved = osk::NewStrongHandle(osk::GetHandleTarget(domain->unhandledExceptionHandler));
        osk::SetUnhandledExceptionHandler(domain, nullptr);
        UnhandledExceptionHandler::RegisterUECatcher();
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            s_Exceptions.clear();
        }
        GlobalCallbacks::Get().logMessage.Register(&RecordException);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logMessage.Unregister(&RecordException);
        osk::SetUnhandledExceptionHandler(osk::GetRootDomain(), osk::GetHandleTarget(m_Saved));
        osk::FreeHandle(m_Saved);
    }
    std::vector<std::string> Exceptions()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Exceptions;
    }
    // Off the main thread native code only takes note, so the process goes on.
    static void RaiseUnhandledOnWorker(osk::Object* (*make)())
    {
        std::thread worker(
            [make]
            {
                osk::ThreadAttachGuard attach;
                osk::HandleUnhandledException(make());
            });
        worker.join();
    }

    LogCapture m_Capture;
    uint32_t m_Saved = 0;
};

TEST_F(UnhandledExceptionTest, TheWholeChainIsLoggedOutermostFirst)
{
    RaiseUnhandledOnWorker(
        []
        { return NewException("bay door jammed", NewException("hydraulics failed", NewException("valve", nullptr))); });
    const std::vector<std::string> logged = Exceptions();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("bay door jammed"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("hydraulics failed"), std::string::npos) << logged[1];
    EXPECT_NE(logged[2].find("valve"), std::string::npos) << logged[2];
    // The catcher handled it: the runtime's own report is not written.
    EXPECT_FALSE(m_Capture.Contains("Unhandled script exception"));
}

TEST_F(UnhandledExceptionTest, AnObjectThatIsNoExceptionIsNotLogged)
{
    RaiseUnhandledOnWorker([] { return static_cast<osk::Object*>(osk::NewString("not an exception")); });
    RaiseUnhandledOnWorker([] { return static_cast<osk::Object*>(nullptr); });
    EXPECT_TRUE(Exceptions().empty());
    EXPECT_FALSE(m_Capture.Contains("Unhandled script exception"));
}

TEST_F(UnhandledExceptionTest, RegisteringAgainReusesTheOneCatcher)
{
    osk::Object* before = osk::GetHandleTarget(osk::GetRootDomain()->unhandledExceptionHandler);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(static_cast<osk::Delegate*>(before)->invocationList, nullptr);
    osk::SetUnhandledExceptionHandler(osk::GetRootDomain(), nullptr);
    UnhandledExceptionHandler::RegisterUECatcher();
    EXPECT_EQ(osk::GetHandleTarget(osk::GetRootDomain()->unhandledExceptionHandler), before);
}

TEST_F(UnhandledExceptionTest, OnTheMainThreadTheApplicationEnds)
{
    EXPECT_EXIT(
        osk::HandleUnhandledException(NewException("fatal", nullptr)), [](int status) { return WIFSIGNALED(status); },
        "");
}
} // namespace

namespace
{
TEST(TevraExceptionClass, WithoutAMessageItSaysAnEngineErrorOccurredAndCarriesItsResultCode)
{
    auto* exception =
        static_cast<TevraEngine::TevraException*>(osk::AllocateObject(TevraEngine::TevraException::GetClass()));
    const osk::Method* defaultConstructor = nullptr;
    for (const osk::Method* method : TevraEngine::TevraException::GetClass()->methods)
    {
        if (std::string(method->name) == ".ctor" && method->parameters.empty())
            defaultConstructor = method;
    }
    ASSERT_NE(defaultConstructor, nullptr);
    osk::Invoke(defaultConstructor, exception, nullptr, nullptr);
    EXPECT_EQ(osk::GetExceptionMessage(exception), TevraEngine::kTevraExceptionDefaultMessage);
    EXPECT_EQ(exception->m_HResult, -2147467261);
}
} // namespace
