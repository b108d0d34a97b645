/*
 * Defines a table of function pointers through which TLS work is reached without linking to its
 * implementation. Keys, lists and contexts are created, used and freed through the same table, and
 * a TlsErrorState travels by pointer through nearly all calls to carry failures. A context gets
 * its transport as TlsIOCallbacks when it is created; handshake, read and write then work on that
 * context. GetInstalledTlsInterface returns null until a table is installed, so callers have to
 * test it.
 */
#pragma once
// The TLS operations the runtime's class library runs its TLS streams on: error states, private
// keys, X.509 certificates and lists, chain verification, client and server contexts and random
// bytes. The engine's TLS module fills the table and installs it at start-up; the field order,
// the error state's layout and the values below are what the runtime relies on.
#include <cstddef>
#include <cstdint>

// Two 32-bit fields ahead of the 64-bit one put raw at offset 8 without padding, 16 bytes in all.
// createErrorState returns it by value, so its size is part of the calling contract too.
struct TlsErrorState
{
    uint32_t magic;
    uint32_t code;
    uint64_t raw;
};

// The numbers cross the table as plain uint32_t, so they must stay as they are, gaps included.
enum TlsErrorCode : uint32_t
{
    kTlsErrorNone = 0,
    kTlsErrorInvalidArgument = 1,
    kTlsErrorInvalidFormat = 2,
    kTlsErrorInvalidPassword = 3,
    kTlsErrorInvalidState = 4,
    kTlsErrorBufferTooSmall = 5,
    kTlsErrorInternal = 7,
    kTlsErrorRandomFailure = 9,
    kTlsErrorStreamClosed = 10,
    kTlsErrorWouldBlock = 0x100001,
    kTlsErrorVerifyCallbackFailed = 0x100004,
};

// Verification result flags.
enum : uint32_t
{
    // Flags are single bits and can be combined: expired (0x1) with a name mismatch (0x4) is 0x5.
    // Zero means no flag is set.
    kTlsVerifyOK = 0,
    kTlsVerifyExpired = 0x1,
    kTlsVerifyRevoked = 0x2,
    kTlsVerifyNameMismatch = 0x4,
    kTlsVerifyNotTrusted = 0x8,
    kTlsVerifyOther = 0x08000000,
    kTlsVerifyNotDone = 0x80000000,
    // Has every bit set, so a test for any single flag also succeeds on it; compare the whole
    // value first.
    kTlsVerifyFailed = 0xFFFFFFFF,
};

enum : uint32_t
{
    // Values rise with the protocol version, which lets a TlsProtocolRange be written as two
    // numbers: TLS 1.0 to 1.2 is {0, 2}.
    kTlsProtocolTLS10 = 0,
    kTlsProtocolTLS11 = 1,
    kTlsProtocolTLS12 = 2,
    kTlsProtocolUnknown = 3,
};
// Lies outside the 16-bit numbers that TLS gives its cipher suites, so it cannot collide with a
// real one.
inline constexpr uint32_t kTlsInvalidCiphersuite = 0xFFFFFF;
// The mark for "no object" is 1, not 0, so a null test does not detect it.
inline constexpr uintptr_t kTlsInvalidReference = 1;

struct TlsProtocolRange
{
    uint32_t minimum;
    uint32_t maximum;
};

// References: pointers to the objects, or kTlsInvalidReference.
typedef uintptr_t TlsKeyRef;
// The three reference types are the same integer type, so the compiler does not notice a list
// passed where a certificate is expected.
typedef uintptr_t TlsCertificateRef;
typedef uintptr_t TlsListRef;

// Left incomplete here: users of the table can only hold pointers to these and give them back
// through keyFree, listFree and freeContext.
struct TlsKey;
struct TlsList;
struct TlsContext;

// Passed by value when a context is created, so the struct itself may be a temporary; userData is
// handed back as the first argument of both functions.
struct TlsIOCallbacks
{
    size_t (*read)(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state);
    size_t (*write)(void* userData, const uint8_t* data, size_t size, TlsErrorState* state);
    void* userData;
};

typedef uint32_t (*TlsVerifyCallback)(void* data, TlsCertificateRef certificate, uint32_t result, TlsErrorState* state);
// Returns nothing: the chosen certificate and key go out through the two reference pointers.
typedef void (*TlsCertificateCallback)(void* data, TlsContext* context, const char* hostName, size_t hostNameSize,
                                       const void* distinguishedNames, size_t distinguishedNameCount,
                                       TlsCertificateRef* certificate, TlsKeyRef* key, TlsErrorState* state);
typedef void (*TlsTraceCallback)(void* data, TlsContext* context, const char* message, size_t length);

// Callers reach each entry by its offset, and the table carries no size or version to check.
// Inserting, removing or reordering a field shifts all those after it, so both sides must change
// together.
struct TlsInterface
{
    uintptr_t invalidReference;
    TlsProtocolRange defaultProtocols;
    TlsErrorState (*createErrorState)();
    void (*raiseError)(TlsErrorState* state, uint32_t code);
    // Owning pointers and references are separate: calls that only use a key or list take the
    // reference obtained here or from listGetRef, while the free functions take the pointer.
    TlsKeyRef (*keyGetRef)(TlsKey* key, TlsErrorState* state);
    TlsKey* (*keyParseDer)(const uint8_t* data, size_t size, const char* password, size_t passwordSize,
                           TlsErrorState* state);
    TlsKey* (*keyParsePem)(const char* text, size_t size, const char* password, size_t passwordSize,
                           TlsErrorState* state);
    void (*keyFree)(TlsKey* key);
    size_t (*certificateExportDer)(TlsCertificateRef certificate, uint8_t* buffer, size_t size, TlsErrorState* state);
    TlsListRef (*listGetRef)(TlsList* list, TlsErrorState* state);
    TlsCertificateRef (*listGetCertificate)(TlsListRef list, size_t index, TlsErrorState* state);
    TlsList* (*listCreate)(TlsErrorState* state);
    void (*listAppendCertificate)(TlsList* list, TlsCertificateRef certificate, TlsErrorState* state);
    TlsList* (*listAppendDer)(TlsList* list, const uint8_t* data, size_t size, TlsErrorState* state);
    size_t (*listAppendPem)(TlsList* list, const char* text, size_t size, TlsErrorState* state);
    void (*listFree)(TlsList* list);
    uint32_t (*verifyWithPlatformAnchors)(TlsListRef chain, const char* hostName, size_t hostNameSize,
                                          TlsVerifyCallback callback, void* callbackData, TlsErrorState* state);
    uint32_t (*verifyWithAnchors)(TlsListRef chain, TlsListRef anchors, const char* hostName, size_t hostNameSize,
                                  TlsVerifyCallback callback, void* callbackData, TlsErrorState* state);
    // A server brings its own chain and key; a client names the host instead.
    TlsContext* (*createServerContext)(TlsProtocolRange protocols, TlsIOCallbacks io, TlsListRef chain, TlsKeyRef key,
                                       TlsErrorState* state);
    TlsContext* (*createClientContext)(TlsProtocolRange protocols, TlsIOCallbacks io, const char* hostName,
                                       size_t hostNameSize, TlsErrorState* state);
    void (*serverRequireClientAuthentication)(TlsContext* context, TlsListRef anchors, TlsErrorState* state);
    void (*setCertificateCallback)(TlsContext* context, TlsCertificateCallback callback, void* data, TlsErrorState* state);
    void (*setTraceCallback)(TlsContext* context, TlsTraceCallback callback, void* data, TlsErrorState* state);
    void (*setVerifyCallback)(TlsContext* context, TlsVerifyCallback callback, void* data, TlsErrorState* state);
    void (*setSupportedCiphersuites)(TlsContext* context, const uint32_t* ciphersuites, size_t count,
                                     TlsErrorState* state);
    uint32_t (*getCiphersuite)(TlsContext* context, TlsErrorState* state);
    uint32_t (*getProtocol)(TlsContext* context, TlsErrorState* state);
    // Takes no data buffer, as the context already holds its transport callbacks.
    uint32_t (*processHandshake)(TlsContext* context, TlsErrorState* state);
    size_t (*read)(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state);
    size_t (*write)(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state);
    void (*notifyClose)(TlsContext* context, TlsErrorState* state);
    void (*freeContext)(TlsContext* context);
    void (*generateRandomBytes)(uint8_t* buffer, size_t size, TlsErrorState* state);
};

// The engine installs its table (null removes it); the runtime's TLS streams use the installed
// one, and have none before.
void InstallTlsInterface(const TlsInterface* table);
const TlsInterface* GetInstalledTlsInterface();
