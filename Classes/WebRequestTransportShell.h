#pragma once
// The shell's half of the web-request transport: native requests over one process-wide URL
// session, reporting status, headers, body bytes, certificate questions, errors and completion to
// the engine's URL-session transport. Redirects are reported and the task stopped; the engine
// issues the next request itself.
#include <cstdint>
#include <string>
#include <vector>
#include <sys/socket.h>
#include "Modules/TevraWebRequest/Public/NativeWebRequest.h"

// Name resolution of the shell's session: the system's, or (tests) another.
typedef bool (*WebRequestShellResolver)(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses);
void SetWebRequestShellResolver(WebRequestShellResolver resolver);

// Installs the entries and the URL-session transport into the web request module (start-up).
void InstallWebRequestTransportShell();
// Cancels the session's running transfers and waits for all of its task threads (the session
// lives as long as the process; its last task's thread is otherwise joined only by the next
// transfer). Main thread, after the requests of interest have ended.
void JoinWebRequestTransportShellTasks();

void* WebRequestCreate(TransportiPhone* transport, const char* method, const NativeWebRequestHeaders& headers,
                       const char* url);
void WebRequestStart(void* request, bool hasBody, uint64_t timeoutSeconds, bool wantCertificateCallback);
void WebRequestDestroy(void* request);
void WebRequestCancel(void* request);
