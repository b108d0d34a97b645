/*
 * Runs whole requests against a scripted transport instead of a network. A request makes its
 * transport through CreateTransport; each Send records what was asked, picks the next scripted
 * answer and, unless silenced, delivers it from a new thread that ends by calling
 * TransportCompleted. The tests set the static answers before Begin, poll with WaitDone, and then
 * read the results and the recorded sends. Local file URLs go to the base class's transport. The
 * answers, the sends and the manager are shared within the process, so SetUp prepares them anew
 * for each fixture test.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/Tests/StringWebRequestHandlers.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// One scripted answer per send.
struct WebRequestTestAnswer
{
    int64_t status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct WebRequestTestSend
{
    std::string url;
    WebRequestMethod method;
    bool withBody;
};

// An asynchronous transport that answers from a thread of its own, as the URL session does.
class WebRequestTestTransport : public TevraWebRequestTransport
{
public:
    // Static because a request makes its own transport, which the tests never hold.
    static std::vector<WebRequestTestAnswer> s_Answers; // the last one repeats
    static std::vector<WebRequestTestSend> s_Sends;
    static std::mutex s_Mutex;
    // When true, a send stays pending without an answer, so just an abort can complete it.
    static bool s_Silent;

    // Whether a send reached the transport yet: Send runs on the request's job worker.
    static bool AnySent()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return !s_Sends.empty();
    }

    // The answer threads use this object's members, so they are joined before the members go.
    ~WebRequestTestTransport() override
    {
        // An answer's thread may drop the request's last reference itself, and so destroy the
        // transport from inside that thread: it cannot join itself, and is ending anyway.
        for (std::thread& thread : m_Threads)
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }
    void Abort() override
    {
        // Under the send's lock: an abort that comes while Send runs either stops it or finds
        // the send pending and completes it; it never falls between the two.
        {
            std::lock_guard<std::mutex> lock(m_SendMutex);
            m_Aborted = true;
        }
        // Outside the lock, since Complete calls into the request: a callback that came back into
        // Send or Abort would wait for a mutex its own thread holds.
        Complete(kWebRequestErrorAborted);
    }
    WebRequestResult GetResult() const override { return m_Aborted ? kWebRequestErrorAborted : kWebRequestOK; }
    WebRequestResult Send(const TransportRecord& record) override
    {
        std::unique_lock<std::mutex> sending(m_SendMutex);
        if (m_Aborted)
            return kWebRequestErrorAborted;
        WebRequestTestAnswer answer;
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            s_Sends.push_back({record.url.c_str(), record.method, record.uploadHandler != nullptr});
            // Two answers and three sends give indexes 0, 1 and 1. The list must not be empty, or
            // its size minus one would wrap. m_Sent counts per transport, so a redirect gets the
            // next answer because the request sends again on the same transport.
            answer = s_Answers[std::min(m_Sent++, s_Answers.size() - 1)];
        }
        m_Response = record.response;
        // Set before the lock is released and before the thread starts, so that whoever completes
        // first, an abort or the answer, finds a send to complete.
        m_Pending = true;
        sending.unlock();
        if (s_Silent)
            return kWebRequestOK;
        DownloadHandler* download = record.downloadHandler;
        // The answer and the handler pointer are captured by value, because the thread may outlive
        // this call and with it the record.
        m_Threads.emplace_back([this, answer, download] {
            m_Status = answer.status;
            for (const auto& header : answer.headers)
                m_Response->GetHeaders().Set(header.first.c_str(), header.second.c_str(), false);
            if (download != nullptr && !m_Response->IsRedirectToFollow())
                download->ReceiveData(reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size());
            Complete(kWebRequestOK);
        });
        return kWebRequestOK;
    }
    WebRequestResult GetFinalResult() const override
    {
        // An error status outranks an abort: a 404 gives the HTTP error even when m_Aborted is
        // set.
        return m_Status >= 400 ? kWebRequestErrorHTTPError : GetResult();
    }
    int64_t GetResponseStatus() const override { return m_Status; }
    bool IsSynchronous() const override { return false; }

    TevraWebRequest* request = nullptr;

private:
    void Complete(WebRequestResult result)
    {
        // The exchange lets one caller through for each send: when an abort and the answer arrive
        // together, the second finds false and the request hears of one end.
        if (m_Pending.exchange(false))
            request->TransportCompleted(result);
    }
    std::mutex m_SendMutex;
    std::atomic<bool> m_Aborted{false};
    std::atomic<bool> m_Pending{false};
    std::atomic<int64_t> m_Status{0};
    StatusHelper* m_Response = nullptr;
    size_t m_Sent = 0;
    std::vector<std::thread> m_Threads;
};
std::vector<WebRequestTestAnswer> WebRequestTestTransport::s_Answers;
std::vector<WebRequestTestSend> WebRequestTestTransport::s_Sends;
std::mutex WebRequestTestTransport::s_Mutex;
bool WebRequestTestTransport::s_Silent = false;

class WebRequestWithTestTransport : public TevraWebRequest
{
protected:
    TevraWebRequestTransport* CreateTransport() override
    {
        if (GetURL().find("file:") == 0)
            return TevraWebRequest::CreateTransport();
        WebRequestTestTransport* transport = TEVRA_NEW(WebRequestTestTransport, kMemWebRequest)();
        transport->request = this;
        return transport;
    }
};

// RFC 3986 resolution is the script side's; here a location is absolute or a path.
bool WebRequestTestResolver(const core::string& url, const core::string& location, core::string& target)
{
    if (location.find("://") != core::string::npos)
    {
        target = location;
        return true;
    }
    // The search starts behind the scheme's slashes, so it finds the one that ends the host:
    // known.test/first with the location /next gives known.test/next, the scheme kept.
    const size_t hostEnd = url.find('/', url.find("://") + 3);
    target = url.substr(0, hostEnd) + location;
    return true;
}

class TevraWebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetTevraWebRequestManager().Initialize();
        SetWebRequestRedirectResolver(&WebRequestTestResolver);
        WebRequestTestTransport::s_Sends.clear();
        WebRequestTestTransport::s_Answers = {{200, {}, ""}};
        WebRequestTestTransport::s_Silent = false;
    }
    void TearDown() override { SetWebRequestRedirectResolver(nullptr); }

    TevraWebRequest* NewRequest(const char* url, WebRequestMethod method = kWebRequestMethodGet)
    {
        TevraWebRequest* request = TEVRA_NEW(WebRequestWithTestTransport, kMemWebRequest)();
        GetTevraWebRequestManager().RegisterRequest(request);
        request->SetURL(url);
        request->SetMethod(method);
        m_Download = TEVRA_NEW(StringWebRequestDownload, kMemWebRequest)();
        request->SetDownloadHandler(m_Download);
        // Drops the creator's reference; from then on the request keeps the handler, so m_Download
        // may be read just until that request is released.
        m_Download->Release();
        return request;
    }

    static bool WaitDone(TevraWebRequest* request)
    {
        // Gives up after 4000 sleeps of a millisecond, at least four seconds, so a request that
        // never ends fails its test instead of hanging it.
        for (int i = 0; i < 4000; ++i)
        {
            if (IsDoneState(request->GetState()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    StringWebRequestDownload* m_Download = nullptr;
};
} // namespace

TEST_F(TevraWebRequestTest, AnHTTPErrorEndsInItsOwnState)
{
    WebRequestTestTransport::s_Answers = {{404, {{"Content-Type", "text/plain"}}, "missing"}};
    TevraWebRequest* request = NewRequest("http://known.test/a");
    EXPECT_EQ(request->Begin(), kWebRequestOK);
    // The first Begin uses the request up, whether or not it has finished by now.
    EXPECT_EQ(request->Begin(), kWebRequestErrorAlreadySent);
    ASSERT_TRUE(WaitDone(request));
    EXPECT_EQ(request->GetState(), kWebRequestStateHTTPError);
    EXPECT_EQ(request->GetResult(), kWebRequestErrorHTTPError);
    EXPECT_EQ(request->GetDownloadProgress(), 1.0f);
    ASSERT_EQ(request->GetResponseCount(), 1u);
    EXPECT_EQ(request->GetResponse(0).GetStatus(), 404);
    // The request adds this header itself; callers are refused it by name.
    ASSERT_NE(request->GetRequestHeaders().Find("X-Tevra-Version"), nullptr);
    request->Release();
}

TEST_F(TevraWebRequestTest, RedirectsChangeTheMethodAsTheirStatusSays)
{
    struct Case
    {
        int64_t status;
        WebRequestMethod nextMethod;
        bool bodyAgain;
    };
    // Dropping the body and changing the method are separate: 301 and 308 stay POST but send no
    // body, 302 and 303 turn to GET, and 307 alone repeats both.
    const Case cases[] = {{302, kWebRequestMethodGet, false},
                          {303, kWebRequestMethodGet, false},
                          {301, kWebRequestMethodPost, false},
                          {307, kWebRequestMethodPost, true},
                          {308, kWebRequestMethodPost, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        WebRequestTestTransport::s_Sends.clear();
        WebRequestTestTransport::s_Answers = {{c.status, {{"Location", "/next"}}, ""}, {200, {}, "done"}};
        TevraWebRequest* request = NewRequest("http://known.test/first", kWebRequestMethodPost);
        StringWebRequestUpload* upload = TEVRA_NEW(StringWebRequestUpload, kMemWebRequest)("payload");
        request->SetUploadHandler(upload);
        upload->Release();
        ASSERT_EQ(request->Begin(), kWebRequestOK);
        ASSERT_TRUE(WaitDone(request));
        EXPECT_EQ(request->GetResult(), kWebRequestOK);
        EXPECT_EQ(request->GetState(), kWebRequestStateDone);
        ASSERT_EQ(WebRequestTestTransport::s_Sends.size(), 2u);
        EXPECT_EQ(WebRequestTestTransport::s_Sends[0].method, kWebRequestMethodPost);
        EXPECT_TRUE(WebRequestTestTransport::s_Sends[0].withBody);
        EXPECT_EQ(WebRequestTestTransport::s_Sends[1].url, "http://known.test/next");
        EXPECT_EQ(WebRequestTestTransport::s_Sends[1].method, c.nextMethod);
        EXPECT_EQ(WebRequestTestTransport::s_Sends[1].withBody, c.bodyAgain);
        EXPECT_EQ(m_Download->body, "done");
        EXPECT_EQ(request->GetResponseCount(), 2u);
        request->Release();
    }
}

TEST_F(TevraWebRequestTest, RedirectsEndAtTheLimitAndNeverLeaveASecureConnection)
{
    // The last answer repeats, so this one redirect loops for ever.
    WebRequestTestTransport::s_Answers = {{302, {{"Location", "/again"}}, ""}};
    TevraWebRequest* endless = NewRequest("http://known.test/loop");
    ASSERT_EQ(endless->Begin(), kWebRequestOK);
    ASSERT_TRUE(WaitDone(endless));
    EXPECT_EQ(endless->GetResult(), kWebRequestErrorTooManyRedirects);
    EXPECT_EQ(endless->GetState(), kWebRequestStateError);
    // The first send and 32 followed redirects; the thirty-third answer exceeds the default limit
    // of 32, and nothing more is sent.
    EXPECT_EQ(WebRequestTestTransport::s_Sends.size(), 33u);
    endless->Release();

    LogCapture log;
    WebRequestTestTransport::s_Sends.clear();
    WebRequestTestTransport::s_Answers = {{301, {{"Location", "http://known.test/plain"}}, ""}, {200, {}, "clear"}};
    TevraWebRequest* downgrade = NewRequest("https://known.test/secure");
    ASSERT_EQ(downgrade->Begin(), kWebRequestOK);
    ASSERT_TRUE(WaitDone(downgrade));
    EXPECT_EQ(downgrade->GetResult(), kWebRequestErrorSSLCannotConnect);
    // The redirect is refused before its target is contacted, so the 200 answer stays unused.
    EXPECT_EQ(WebRequestTestTransport::s_Sends.size(), 1u);
    EXPECT_TRUE(log.Contains("would leave a secure connection"));
    downgrade->Release();

    // A 302 counts as a redirect to follow even with no Location, so the request ends in an error
    // and not as a final answer.
    WebRequestTestTransport::s_Answers = {{302, {}, ""}, {200, {}, ""}};
    TevraWebRequest* noTarget = NewRequest("http://known.test/x");
    ASSERT_EQ(noTarget->Begin(), kWebRequestOK);
    ASSERT_TRUE(WaitDone(noTarget));
    EXPECT_EQ(noTarget->GetResult(), kWebRequestErrorNoRedirectLocation);
    noTarget->Release();
}

TEST_F(TevraWebRequestTest, AbortBeforeBeginAndDuringATransfer)
{
    TevraWebRequest* early = NewRequest("http://known.test/a");
    // The abort is remembered, not acted on: the state stays at created until Begin reports it.
    early->Abort();
    EXPECT_EQ(early->GetState(), kWebRequestStateCreated);
    EXPECT_EQ(early->Begin(), kWebRequestErrorAborted);
    EXPECT_EQ(early->GetState(), kWebRequestStateError);
    early->Release();

    WebRequestTestTransport::s_Silent = true;
    WebRequestTestTransport::s_Answers = {{200, {}, ""}};
    TevraWebRequest* running = NewRequest("http://known.test/slow");
    StringWebRequestDownload* download = m_Download;
    ASSERT_EQ(running->Begin(), kWebRequestOK);
    // Begin can return before the transport's Send has run; without this wait the abort could come
    // before the transfer it is meant to interrupt.
    for (int i = 0; i < 2000 && !WebRequestTestTransport::AnySent(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running->Abort();
    // A repeated abort adds nothing: the handler's count below stays at two.
    running->Abort();
    ASSERT_TRUE(WaitDone(running));
    EXPECT_EQ(running->GetResult(), kWebRequestErrorAborted);
    EXPECT_EQ(running->GetState(), kWebRequestStateError);
    // From the abort and again from the finish step.
    EXPECT_EQ(download->aborts.load(), 2);
    running->Release();
}

TEST_F(TevraWebRequestTest, LocalFilesAndTheManager)
{
    // An array, not a pointer to a literal, because mkstemp writes the chosen name over the X
    // characters.
    char path[] = "/tmp/tevra-request-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_EQ(write(file, "local bytes", 11), 11);
    close(file);
    const std::string url = std::string("file://") + path;
    TevraWebRequest* get = NewRequest(url.c_str());
    ASSERT_EQ(get->Begin(), kWebRequestOK);
    ASSERT_TRUE(WaitDone(get));
    EXPECT_EQ(get->GetResult(), kWebRequestOK);
    EXPECT_EQ(m_Download->body, "local bytes");
    EXPECT_EQ(get->GetResponse(0).GetStatus(), 200);
    get->Release();
    TevraWebRequest* post = NewRequest(url.c_str(), kWebRequestMethodPost);
    ASSERT_EQ(post->Begin(), kWebRequestOK);
    ASSERT_TRUE(WaitDone(post));
    EXPECT_EQ(post->GetResult(), kWebRequestErrorMethodNotSupported);
    post->Release();
    // Kept until both requests are done, so the POST fails for its method and not for a missing
    // file.
    unlink(path);

    // Shutting down aborts what runs; afterwards no request is made.
    WebRequestTestTransport::s_Silent = true;
    TevraWebRequest* running = NewRequest("http://known.test/slow");
    ASSERT_EQ(running->Begin(), kWebRequestOK);
    for (int i = 0; i < 2000 && !WebRequestTestTransport::AnySent(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GetTevraWebRequestManager().Shutdown();
    ASSERT_TRUE(WaitDone(running));
    EXPECT_EQ(running->GetResult(), kWebRequestErrorAborted);
    running->Release();
    EXPECT_EQ(GetTevraWebRequestManager().CreateRequest(), nullptr);
    // The manager is shared by the process, so it is started again for the tests that follow.
    GetTevraWebRequestManager().Initialize();
}

namespace
{
struct WebRequestTestPendingObject : TevraWebRequestPendingObject
{
    bool done = false;
    bool IsDone() const override { return done; }
};
} // namespace

TEST(TevraWebRequestManagerTest, TheFrameUpdateDropsOnlyPendingObjectsThatAreDone)
{
    // A manager of its own, so the count is not touched by the shared one.
    TevraWebRequestManager manager;
    WebRequestTestPendingObject first, second, third;
    // The middle one goes first, so that the removal has a neighbour on each side to keep.
    second.done = true;
    manager.AddPendingObject(&first);
    manager.AddPendingObject(&second);
    manager.AddPendingObject(&third);
    manager.Update();
    EXPECT_EQ(manager.GetPendingObjectCount(), 2u);
    first.done = true;
    third.done = true;
    manager.Update();
    EXPECT_EQ(manager.GetPendingObjectCount(), 0u);
    manager.Update();
    EXPECT_EQ(manager.GetPendingObjectCount(), 0u);
}
