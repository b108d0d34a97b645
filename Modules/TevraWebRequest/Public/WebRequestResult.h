/*
 * Gives transports and request setters one shared set of numbers, with 0 for success. The network
 * transport relies on that 0 to mean that no error has been recorded yet.
 */
#pragma once
// The result codes of a web request: what a request ends with and what its setters answer.
#include <cstdint>

// The fixed underlying type lets values without a name, such as 20 and 27, be cast to this type
// and carried along.
enum WebRequestResult : int32_t
{
    kWebRequestOK = 0,
    kWebRequestErrorUnknown = 2,
    kWebRequestErrorMalformedUrl = 5,
    kWebRequestErrorCannotResolveProxy = 6,
    kWebRequestErrorCannotResolveHost = 7,
    kWebRequestErrorCannotConnectToHost = 8,
    // Covers statuses of 400 and above, and a local file that cannot be opened.
    kWebRequestErrorHTTPError = 10,
    kWebRequestErrorWriteError = 11,
    kWebRequestErrorReadError = 12,
    kWebRequestErrorTimeout = 14,
    kWebRequestErrorSSLCannotConnect = 16,
    kWebRequestErrorAborted = 17,
    kWebRequestErrorTooManyRedirects = 18,
    kWebRequestErrorSSLCertificateError = 23,
    kWebRequestErrorContentDecoding = 26,
    kWebRequestErrorRedirectLimitInvalid = 29,
    kWebRequestErrorNoRedirectLocation = 30,
    kWebRequestErrorCannotModifyRequest = 31,
    kWebRequestErrorInvalidHeaderName = 32,
    kWebRequestErrorInvalidHeaderValue = 33,
    kWebRequestErrorHeaderNotAllowed = 34,
    kWebRequestErrorAlreadySent = 35,
    kWebRequestErrorMethodNotSupported = 36,
    kWebRequestErrorNoInternetConnection = 38,
};
