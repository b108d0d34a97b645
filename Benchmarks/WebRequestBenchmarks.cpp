// A small web request over loopback: a GET of a fixed 1 KB body from a tiny HTTP/1.1 server
// that the program runs on 127.0.0.1 on a thread of its own. Each iteration makes one request
// and waits for its whole body:
// - the engine's: a TevraWebRequest GET with a download handler that keeps the body, sent over
//   the application shell's URL-session transport and run to its end through the module's
//   normal path (the background runner, the session's task, the frame's web request update and
//   the main thread's callbacks, polled by the calling thread the way a frame loop does, without
//   sleeping);
// - libcurl's easy interface doing the same GET with a fresh easy handle per request: the
//   engine opens a new connection for each request and closes it after the response, so the peer
//   does not reuse one either.
// Both bodies are checked against the server's; "ok" counts the requests whose body came back
// whole and equal. The aim is the engine at most 1.2 times libcurl; the ratio is reported as the
// engine run's "vs_curl" counter.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Classes/WebRequestTransportShell.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
constexpr size_t kBodySize = 1024;

// Answers every request on a connection with the body, keeping the connection open unless the
// client asks to close it. Connections are served one at a time: the clients here make one
// request after another.
class LoopbackServer
{
public:
    bool Start()
    {
        for (size_t i = 0; i < kBodySize; ++i)
            m_Body.push_back(static_cast<char>('a' + i * 7 % 26));
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_Stop = eventfd(0, EFD_CLOEXEC);
        if (m_Listener < 0 || m_Stop < 0)
            return false;
        const int on = 1;
        setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listener, 64) != 0 ||
            getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        if (m_Thread.joinable())
        {
            const uint64_t one = 1;
            if (write(m_Stop, &one, sizeof(one)) != sizeof(one))
                return;
            m_Thread.join();
        }
        if (m_Listener >= 0)
            close(m_Listener);
        if (m_Stop >= 0)
            close(m_Stop);
        m_Listener = m_Stop = -1;
    }

    uint16_t GetPort() const { return m_Port; }
    const std::string& GetBody() const { return m_Body; }

private:
    // Waits for fd (or the stop signal); false once stopped.
    bool WaitFor(int fd)
    {
        pollfd entries[2] = {{fd, POLLIN, 0}, {m_Stop, POLLIN, 0}};
        while (poll(entries, 2, -1) < 0)
        {
            if (errno != EINTR)
                return false;
        }
        return (entries[1].revents & POLLIN) == 0;
    }

    void Serve()
    {
        while (WaitFor(m_Listener))
        {
            const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            const int on = 1;
            setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            ServeConnection(connection);
            close(connection);
        }
    }

    void ServeConnection(int connection)
    {
        std::string pending;
        char buffer[4096];
        for (;;)
        {
            const size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos)
            {
                if (!WaitFor(connection))
                    return;
                const ssize_t received = recv(connection, buffer, sizeof(buffer), 0);
                if (received <= 0)
                    return;
                pending.append(buffer, static_cast<size_t>(received));
                continue;
            }
            // The requests carry no body.
            std::string head = pending.substr(0, end);
            pending.erase(0, end + 4);
            for (char& c : head)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            const bool closing = head.find("\r\nconnection: close") != std::string::npos;
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(m_Body.size()) + "\r\n";
            answer += closing ? "Connection: close\r\n\r\n" : "\r\n";
            answer += m_Body;
            size_t sent = 0;
            while (sent < answer.size())
            {
                const ssize_t count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (count <= 0)
                    return;
                sent += static_cast<size_t>(count);
            }
            if (closing)
                return;
        }
    }

    std::string m_Body;
    int m_Listener = -1;
    int m_Stop = -1;
    uint16_t m_Port = 0;
    std::thread m_Thread;
};

// Keeps the body it receives.
class KeptBodyDownload : public DownloadHandler
{
public:
    size_t ReceiveData(const uint8_t* data, size_t count) override
    {
        body.insert(body.end(), data, data + count);
        return DownloadHandler::ReceiveData(data, count);
    }
    void OnContentLength(uint64_t length) override
    {
        DownloadHandler::OnContentLength(length);
        if (length <= (1u << 20))
            body.reserve(static_cast<size_t>(length));
    }
    std::vector<uint8_t> body;
};

struct WebBench
{
    LoopbackServer server;
    std::string url;
    double curlSeconds = 0.0;
    bool ok = false;
};
WebBench* s_Bench = nullptr;

bool SameBody(const uint8_t* data, size_t size)
{
    const std::string& expected = s_Bench->server.GetBody();
    return size == expected.size() && memcmp(data, expected.data(), size) == 0;
}

// One GET through the engine, run to its end: true when the body came back whole.
bool EngineGet()
{
    TevraWebRequest* request = GetTevraWebRequestManager().CreateRequest();
    if (request == nullptr)
        return false;
    request->SetURL(core::string(s_Bench->url.c_str()));
    KeptBodyDownload* download = TEVRA_NEW(KeptBodyDownload, kMemWebRequest)();
    request->SetDownloadHandler(download);
    bool ok = request->Begin() == kWebRequestOK;
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    while (ok && !IsDoneState(request->GetState()))
    {
        GetTevraWebRequestManager().Update();
        if (queue != nullptr)
            queue->ExecuteMainThreadJobs();
        std::this_thread::yield();
    }
    ok = ok && request->GetState() == kWebRequestStateDone && request->GetResponseCount() != 0 &&
         request->GetResponse(request->GetResponseCount() - 1).GetStatus() == 200 &&
         SameBody(download->body.data(), download->body.size());
    download->Release();
    request->Release();
    return ok;
}

size_t CurlKeepBody(char* data, size_t size, size_t count, void* user)
{
    std::vector<uint8_t>& body = *static_cast<std::vector<uint8_t>*>(user);
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size * count);
    return size * count;
}

// One GET through libcurl, on a fresh easy handle.
bool CurlGet()
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return false;
    std::vector<uint8_t> body;
    curl_easy_setopt(curl, CURLOPT_URL, s_Bench->url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlKeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    ok = ok && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    ok = ok && SameBody(body.data(), body.size());
    curl_easy_cleanup(curl);
    return ok;
}

template <bool (*Get)()>
double RunGets(benchmark::State& state)
{
    double seconds = 0.0;
    int64_t runs = 0;
    int64_t ok = 0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        ok += Get() ? 1 : 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ++runs;
    }
    state.counters["ok"] = double(ok) / double(runs > 0 ? runs : 1);
    if (ok != runs)
        state.SkipWithError("a request did not bring the whole body back");
    return runs > 0 ? seconds / double(runs) : 0.0;
}

void CurlGet1KB(benchmark::State& state)
{
    if (!s_Bench->ok)
    {
        state.SkipWithError("the loopback server could not be started");
        return;
    }
    s_Bench->curlSeconds = RunGets<&CurlGet>(state);
}

void EngineGet1KB(benchmark::State& state)
{
    if (!s_Bench->ok)
    {
        state.SkipWithError("the loopback server could not be started");
        return;
    }
    const double seconds = RunGets<&EngineGet>(state);
    if (seconds > 0.0 && s_Bench->curlSeconds > 0.0)
        state.counters["vs_curl"] = seconds / s_Bench->curlSeconds;
}
} // namespace

// The peer runs first, so that the engine run can report its ratio to it. Iterations go by the
// wall clock: the engine's calling thread mostly waits, so its processor time says little.
BENCHMARK(CurlGet1KB)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(EngineGet1KB)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(
        argc, argv,
        []
        {
            if (curl_global_init(CURL_GLOBAL_DEFAULT) != 0)
                return false;
            CreateJobSystem();
            InstallWebRequestTransportShell();
            GetTevraWebRequestManager().Initialize();
            s_Bench = new WebBench();
            s_Bench->ok = s_Bench->server.Start();
            s_Bench->url = "http://127.0.0.1:" + std::to_string(s_Bench->server.GetPort()) + "/body";
            return true;
        },
        []
        {
            GetTevraWebRequestManager().Shutdown();
            JoinWebRequestTransportShellTasks();
            s_Bench->server.Stop();
            delete s_Bench;
            s_Bench = nullptr;
            StopJobSystem();
            DestroyJobSystem();
            curl_global_cleanup();
        });
}
