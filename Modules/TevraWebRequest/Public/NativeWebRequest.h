#pragma once
// The application shell's native web requests, which the URL-session transport drives: the
// shell (above the modules) installs its entries at start-up. Reports come back through the
// transport's Receive* operations, on the shell's delegate threads.
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/CoreString.h"

class TransportiPhone;

typedef std::vector<std::pair<core::string, core::string>> NativeWebRequestHeaders;

struct NativeWebRequestEntries
{
    // A new native request for the transport; null when it cannot be made.
    void* (*create)(TransportiPhone* transport, const char* method, const NativeWebRequestHeaders& headers,
                    const char* url);
    // Starts it: a body is pulled through the transport when hasBody; the timeout in whole
    // seconds (all ones: none).
    void (*start)(void* request, bool hasBody, uint64_t timeoutSeconds, bool wantCertificateCallback);
    // No report for the request arrives after this returns.
    void (*destroy)(void* request);
    // The transfer ends; completion is reported with the cancellation error.
    void (*cancel)(void* request);
};

void SetNativeWebRequestEntries(const NativeWebRequestEntries* entries);
const NativeWebRequestEntries* GetNativeWebRequestEntries();
