// The TLS operations over mbed TLS.
#include <cstring>
#include <string>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/debug.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TLS/TLSSharedState.h"
#include "Platform/Security/SecTrust.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

// A parsed private key. TlsKeyGetRef hands out its address as the reference, so a reference
// carries no ownership and is good until TlsKeyFree.
struct TlsKey
{
    mbedtls_pk_context pk;
};

// A certificate list whose first record is embedded. A null raw.p in that record marks an empty
// list, which is why walks over a list test raw.p as well as the pointer. Further records hang off
// chain.next and are allocated by mbed TLS.
struct TlsList
{
    mbedtls_x509_crt chain;
};

// One TLS connection. ssl keeps a pointer to config, and config keeps the context's own address
// for its callbacks, so a context must stay where TlsCreateContext allocated it and must not be
// copied.
struct TlsContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    // The server's own copies of its certificates and key, filled by TlsCreateServerContext.
    // config points at them, so they must live as long as it does. A client leaves them empty and
    // uses the pointers its certificate callback returns.
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    mbedtls_x509_crt clientAnchors;
    TlsIOCallbacks io;
    // The client's host with a terminator added; null on a server. hostNameSize leaves the
    // terminator out.
    char* hostName;
    size_t hostNameSize;
    TlsCertificateCallback certificateCallback;
    void* certificateData;
    // The verdict on the peer's leaf certificate. It starts as kTlsVerifyNotDone and keeps that
    // value if no certificate is checked.
    uint32_t verifyResult;
    TlsVerifyCallback verifyCallback;
    void* verifyData;
    TlsTraceCallback traceCallback;
    void* traceData;
    // What the I/O callbacks last raised. mbed TLS can carry back just an int, so TlsRead and
    // TlsWrite fetch the full error from here afterwards.
    TlsErrorState readState;
    TlsErrorState writeState;
    bool handshakeFinished;
    // Set when the peer's close notice arrives or ours has been sent. TlsContextReady then refuses
    // both reading and writing.
    bool closed;
    bool isServer;
    // Keeps a client from asking its certificate callback a second time when the handshake resumes
    // after a would-block.
    bool askedForClientCertificate;
    mbedtls_x509_crt* peerChain;
    // The zero-terminated list that config points to, owned by the context; null while mbed TLS's
    // default list is in use.
    int* ciphersuites;
};

namespace
{
constexpr uint32_t kTlsErrorStateMagic = 0x544C5345; // "TLSE"
// The room TlsCopyKey gives a key's DER form. A key that needs more makes the copy fail.
constexpr size_t kTlsLargestKeyDer = 5679;
constexpr size_t kTlsStackScratch = 1999;

// The gate at the start of the operations: a null state, one without the magic, or one that
// already holds an error makes them do nothing. A caller can thus run several calls in a row and
// look at the state once at the end.
bool TlsUsable(const TlsErrorState* state)
{
    return state != nullptr && state->magic == kTlsErrorStateMagic && state->code == kTlsErrorNone;
}

// Keeps the first error: a later raise changes neither code nor raw. Callers rely on this when
// they raise a precise error before a general one, as TlsRead does.
void TlsRaise(TlsErrorState* state, uint32_t code, uint64_t raw = 0)
{
    if (state != nullptr && state->magic == kTlsErrorStateMagic && state->code == kTlsErrorNone)
    {
        state->code = code;
        state->raw = raw;
    }
}

TlsErrorState TlsCreateErrorState()
{
    return TlsErrorState{kTlsErrorStateMagic, kTlsErrorNone, 0};
}

void TlsRaiseError(TlsErrorState* state, uint32_t code)
{
    TlsRaise(state, code);
}

// A buffer on the stack up to kTlsStackScratch bytes, in temporary memory above.
class TlsScratch
{
public:
    // A size of 1999 still fits the stack buffer; 2000 goes to temporary memory. The bytes start
    // out uninitialised either way.
    explicit TlsScratch(size_t size)
        : m_Heap(size > kTlsStackScratch ? static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempAlloc, size)) : nullptr)
    {
    }
    ~TlsScratch()
    {
        if (m_Heap != nullptr)
            TEVRA_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would free the same heap block twice.
    TlsScratch(const TlsScratch&) = delete;
    TlsScratch& operator=(const TlsScratch&) = delete;
    uint8_t* Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    uint8_t m_Stack[kTlsStackScratch + 1];
    uint8_t* m_Heap;
};

// Turns mbed TLS's flags into the module's. Expired, revoked, name mismatch and not trusted pass
// through with their bits unchanged; missing or skipped becomes kTlsVerifyNotDone, and whatever is
// left becomes kTlsVerifyOther. An expired certificate with a bad key usage thus gives the expired
// bit together with kTlsVerifyOther.
uint32_t TlsMapVerifyFlags(uint32_t flags)
{
    if (flags == 0)
        return kTlsVerifyOK;
    uint32_t result = 0;
    const uint32_t kept = MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_REVOKED | MBEDTLS_X509_BADCERT_CN_MISMATCH |
                          MBEDTLS_X509_BADCERT_NOT_TRUSTED;
    result |= flags & kept;
    if ((flags & (MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY)) != 0)
        result |= kTlsVerifyNotDone;
    if ((flags & ~(kept | MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY)) != 0)
        result |= kTlsVerifyOther;
    return result != 0 ? result : kTlsVerifyOther;
}

// --- Keys -------------------------------------------------------------------------------------

TlsKeyRef TlsKeyGetRef(TlsKey* key, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsInvalidReference;
    if (key == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsInvalidReference;
    }
    return reinterpret_cast<TlsKeyRef>(key);
}

// Accepts null. mbedtls_pk_free releases what the key holds but not the context itself, which is
// part of the TlsKey block freed after it.
void TlsKeyFree(TlsKey* key)
{
    if (key == nullptr)
        return;
    mbedtls_pk_free(&key->pk);
    TEVRA_FREE(kMemSecure, key);
}

// Parses a DER private key into a new TlsKey, which the caller releases with TlsKeyFree. On
// failure the result is null and the state says why.
TlsKey* TlsKeyParseDer(const uint8_t* data, size_t size, const char* password, size_t passwordSize,
                       TlsErrorState* state)
{
    if (!TlsUsable(state))
        return nullptr;
    if (data == nullptr || size == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsKey* key = static_cast<TlsKey*>(TEVRA_MALLOC(kMemSecure, sizeof(TlsKey)));
    mbedtls_pk_init(&key->pk);
    // A null or empty password counts as none, so an encrypted key then reports that a password is
    // required instead of being tried with an empty one.
    const bool withPassword = password != nullptr && passwordSize != 0;
    const int result = mbedtls_pk_parse_key(&key->pk, data, size, withPassword ? reinterpret_cast<const unsigned char*>(password) : nullptr,
                                            withPassword ? passwordSize : 0);
    if (result != 0)
    {
        // A missing and a wrong password give the same code, so a caller can ask for one in both
        // cases; raw keeps the mbed TLS code that tells them apart.
        const bool passwordProblem = result == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || result == MBEDTLS_ERR_PK_PASSWORD_MISMATCH;
        TlsRaise(state, passwordProblem ? kTlsErrorInvalidPassword : kTlsErrorInvalidFormat, static_cast<uint64_t>(result));
        // pk was initialised before the parse, so it can be released whatever the parser had
        // filled in.
        TlsKeyFree(key);
        return nullptr;
    }
    return key;
}

// The first PEM block from searchFrom, decoded into out (capacity = the text's size): its size,
// 0 (code 2 raised) when there is none or it decodes to nothing. next receives the position
// after the block's begin boundary.
size_t TlsDecodePem(const char* text, size_t size, size_t searchFrom, uint8_t* out, size_t& next, TlsErrorState* state)
{
    static const char kBegin[] = "-----BEGIN ";
    static const char kEnd[] = "\n-----END ";
    const char* end = text + size;
    const char* begin = nullptr;
    for (const char* p = text + searchFrom; p + sizeof(kBegin) - 1 <= end; ++p)
    {
        if (memcmp(p, kBegin, sizeof(kBegin) - 1) == 0)
        {
            begin = p;
            break;
        }
    }
    // Without a begin marker the search is over, so next moves to the end of the text.
    next = size;
    if (begin == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidFormat);
        return 0;
    }
    // next passes the marker before the block is examined, so a damaged block cannot hold the
    // caller's loop in place. The marker has 11 characters: one found at offset 0 gives 11.
    next = static_cast<size_t>(begin - text) + sizeof(kBegin) - 1;
    const char* boundary = nullptr;
    for (const char* p = begin; p + sizeof(kEnd) - 1 <= end; ++p)
    {
        if (memcmp(p, kEnd, sizeof(kEnd) - 1) == 0)
        {
            boundary = p;
            break;
        }
    }
    // Skips the label up to its closing dashes, then dashes and white space, to reach the first
    // base64 character. The label is not compared with anything; the parser that receives the
    // bytes decides whether they fit.
    const char* body = begin + sizeof(kBegin) - 1;
    while (body < end && *body != '-')
        ++body;
    while (body < end && (*body == '-' || *body == ' ' || *body == '\t' || *body == '\r' || *body == '\n'))
        ++body;
    size_t decoded = 0;
    // In a block with nothing between its BEGIN and END lines, the skip above also passes the line
    // break and the END line's dashes, so boundary lies before body. Testing that first keeps the
    // length from wrapping to a huge size_t. The output fits in size bytes because base64 turns
    // four characters into at most three.
    if (boundary == nullptr || boundary < body ||
        mbedtls_base64_decode(out, size, &decoded, reinterpret_cast<const unsigned char*>(body),
                              static_cast<size_t>(boundary - body)) != 0 ||
        decoded == 0)
    {
        TlsRaise(state, kTlsErrorInvalidFormat);
        return 0;
    }
    return decoded;
}

// Lets TlsListAppendPem stop quietly after the last block, where TlsDecodePem would raise an error
// for finding none.
bool TlsHasBeginBoundary(const char* text, size_t size, size_t from)
{
    static const char kBegin[] = "-----BEGIN ";
    for (size_t i = from; i + sizeof(kBegin) - 1 <= size; ++i)
    {
        if (memcmp(text + i, kBegin, sizeof(kBegin) - 1) == 0)
            return true;
    }
    return false;
}

// Decodes the first PEM block into scratch memory and gives the bytes to TlsKeyParseDer, so
// passwords and errors behave as they do there. Later blocks in the text are not looked at.
TlsKey* TlsKeyParsePem(const char* text, size_t size, const char* password, size_t passwordSize, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return nullptr;
    if (text == nullptr || size == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsScratch scratch(size);
    size_t next = 0;
    const size_t decoded = TlsDecodePem(text, size, 0, scratch.Get(), next, state);
    if (decoded == 0)
        return nullptr;
    TlsKey* key = TlsKeyParseDer(scratch.Get(), decoded, password, passwordSize, state);
    memset(scratch.Get(), 0, decoded);
    return key;
}

// --- Certificates and lists -------------------------------------------------------------------

mbedtls_x509_crt* TlsCertificateFromRef(TlsCertificateRef certificate)
{
    // Zero and kTlsInvalidReference both mean no certificate, so callers need to test just for
    // null.
    return certificate == 0 || certificate == kTlsInvalidReference ? nullptr
                                                                    : reinterpret_cast<mbedtls_x509_crt*>(certificate);
}

TlsList* TlsListFromRef(TlsListRef list)
{
    return list == 0 || list == kTlsInvalidReference ? nullptr : reinterpret_cast<TlsList*>(list);
}

// Copies out the certificate's DER bytes. A null buffer asks for the size needed, so a caller can
// ask, allocate and call again. A buffer that is too small stays untouched and raises
// kTlsErrorBufferTooSmall.
size_t TlsCertificateExportDer(TlsCertificateRef certificate, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return 0;
    mbedtls_x509_crt* record = TlsCertificateFromRef(certificate);
    if (record == nullptr || record->raw.p == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    if (buffer == nullptr)
        return record->raw.len;
    if (size < record->raw.len)
    {
        TlsRaise(state, kTlsErrorBufferTooSmall);
        return 0;
    }
    memcpy(buffer, record->raw.p, record->raw.len);
    return record->raw.len;
}

TlsListRef TlsListGetRef(TlsList* list, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsInvalidReference;
    if (list == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsInvalidReference;
    }
    return reinterpret_cast<TlsListRef>(list);
}

// Follows index links from the head and returns a reference into the list, good while the list
// lives. An index past the end gives kTlsInvalidReference without raising an error, so a caller
// can count up from 0 until that comes back: with two certificates, 0 and 1 give records and 2
// runs off the chain.
TlsCertificateRef TlsListGetCertificate(TlsListRef listRef, size_t index, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsInvalidReference;
    TlsList* list = TlsListFromRef(listRef);
    if (list == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsInvalidReference;
    }
    mbedtls_x509_crt* record = &list->chain;
    // The embedded head has an address even in an empty list, so the data pointer has to be
    // tested.
    if (record->raw.p == nullptr)
        return kTlsInvalidReference;
    for (size_t i = 0; i < index && record != nullptr; ++i)
        record = record->next;
    return record != nullptr && record->raw.p != nullptr ? reinterpret_cast<TlsCertificateRef>(record) : kTlsInvalidReference;
}

TlsList* TlsListCreate(TlsErrorState* state)
{
    if (!TlsUsable(state))
        return nullptr;
    TlsList* list = static_cast<TlsList*>(TEVRA_MALLOC(kMemSecure, sizeof(TlsList)));
    // An initialised head without data is the empty list; the first append fills it.
    mbedtls_x509_crt_init(&list->chain);
    return list;
}

// Accepts null. mbedtls_x509_crt_free releases the head's contents and the records linked after
// it; the head itself goes with the TlsList block.
void TlsListFree(TlsList* list)
{
    if (list == nullptr)
        return;
    mbedtls_x509_crt_free(&list->chain);
    TEVRA_FREE(kMemSecure, list);
}

// Parses one DER certificate onto the end of the list, using the embedded head while the list is
// empty. mbed TLS copies the bytes, so data may be released afterwards. The list comes back on
// failure too, so the outcome has to be read from the state.
TlsList* TlsListAppendDer(TlsList* list, const uint8_t* data, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return list;
    if (list == nullptr || data == nullptr || size == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return list;
    }
    const int result = mbedtls_x509_crt_parse_der(&list->chain, data, size);
    if (result != 0)
        TlsRaise(state, kTlsErrorInvalidFormat, static_cast<uint64_t>(result));
    return list;
}

// Parses the record's DER bytes again, which gives the list a copy of its own; the list that the
// certificate came from can then be freed independently.
void TlsListAppendCertificate(TlsList* list, TlsCertificateRef certificate, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    mbedtls_x509_crt* record = TlsCertificateFromRef(certificate);
    if (list == nullptr || record == nullptr || record->raw.p == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    TlsListAppendDer(list, record->raw.p, record->raw.len, state);
}

// Appends the certificates found in a PEM text and returns how many were added. A bad block does
// not stop the ones after it: with three blocks of which the second is damaged, the result is 2
// and the state still holds an error. A caller that wants all or nothing must therefore check the
// state as well as the count.
size_t TlsListAppendPem(TlsList* list, const char* text, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return 0;
    if (list == nullptr || text == nullptr || size == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    TlsScratch scratch(size);
    size_t appended = 0;
    size_t searchFrom = 0;
    while (searchFrom < size && TlsHasBeginBoundary(text, size, searchFrom))
    {
        // A state per block: once the caller's state held an error, TlsListAppendDer would refuse
        // the good blocks that follow.
        TlsErrorState block = TlsCreateErrorState();
        size_t next = 0;
        const size_t decoded = TlsDecodePem(text, size, searchFrom, scratch.Get(), next, &block);
        searchFrom = next;
        if (decoded != 0)
            TlsListAppendDer(list, scratch.Get(), decoded, &block);
        // Assigned directly, because TlsRaise would keep an earlier error. After several bad
        // blocks the state describes the last of them.
        if (block.code != kTlsErrorNone)
            *state = block;
        else
            ++appended;
    }
    // Reached without an error when the text holds no block. White space and null bytes alone
    // count as an empty list and give 0; another character, such as a letter, means the text was
    // not PEM.
    if (appended == 0 && state->code == kTlsErrorNone)
    {
        for (size_t i = 0; i < size; ++i)
        {
            const char c = text[i];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0)
            {
                TlsRaise(state, kTlsErrorInvalidFormat);
                break;
            }
        }
    }
    return appended;
}

// --- Verification -----------------------------------------------------------------------------

struct TlsVerifyTrampolineData
{
    TlsVerifyCallback callback;
    void* data;
    TlsErrorState* state;
    // The callback's latest answer, meaningful once called is set.
    uint32_t result;
    bool called;
};

// Puts the caller's callback in place of mbed TLS's own verdict. The answer 0 clears the
// certificate's flags and another answer replaces them with the single OTHER flag; the exact
// answer is kept in the trampoline data, since the flags cannot carry it.
int TlsVerifyTrampoline(void* context, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    (void)depth;
    TlsVerifyTrampolineData& trampoline = *static_cast<TlsVerifyTrampolineData*>(context);
    const uint32_t answer = trampoline.callback(trampoline.data, reinterpret_cast<TlsCertificateRef>(certificate),
                                                TlsMapVerifyFlags(*flags), trampoline.state);
    trampoline.result = answer;
    trampoline.called = true;
    // The callback may raise an error instead of judging. The certificate is then marked as failed
    // whatever the answer was, and the -1 below reports a fatal error rather than a refusal.
    const bool usable = TlsUsable(trampoline.state);
    *flags = answer == 0 && usable ? 0 : MBEDTLS_X509_BADCERT_OTHER;
    return usable ? 0 : -1;
}

// Checks a chain against the given anchors. A chain that is refused is a result, not an error: the
// returned bits say what was wrong and the state stays clear. With a callback, its answer becomes
// the result.
uint32_t TlsVerifyWithAnchors(TlsListRef chainRef, TlsListRef anchorsRef, const char* hostName, size_t hostNameSize,
                              TlsVerifyCallback callback, void* callbackData, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsVerifyFailed;
    TlsList* chain = TlsListFromRef(chainRef);
    TlsList* anchors = TlsListFromRef(anchorsRef);
    if (chain == nullptr || anchors == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFailed;
    }
    // One more byte than the name, which arrives with a length and need not be terminated. A name
    // of 1998 bytes is the longest that stays on the stack.
    TlsScratch name(hostNameSize + 1);
    char* host = nullptr;
    if (hostName != nullptr && hostNameSize != 0)
    {
        memcpy(name.Get(), hostName, hostNameSize);
        name.Get()[hostNameSize] = 0;
        host = reinterpret_cast<char*>(name.Get());
    }
    TlsVerifyTrampolineData trampoline{callback, callbackData, state, 0, false};
    uint32_t flags = 0;
    // An address host is matched against the leaf's iPAddress entries, never its DNS names.
    const int code = SecTrustVerifyChain(chain->chain, anchors->chain, mbedtls_x509_crt_profile_default, host, flags,
                                         callback != nullptr ? &TlsVerifyTrampoline : nullptr,
                                         callback != nullptr ? &trampoline : nullptr);
    // Once the callback has run, its last answer counts and the flags are left out, because they
    // no longer hold the detail. If verification ended before calling it, the mapped flags have to
    // answer.
    uint32_t result = callback != nullptr && trampoline.called ? trampoline.result : TlsMapVerifyFlags(flags);
    if (callback == nullptr && flags == 0)
        result = kTlsVerifyOK;
    // MBEDTLS_ERR_X509_CERT_VERIFY_FAILED just says that flags are set, which the result already
    // tells. Other codes mean the check itself went wrong.
    if (code != 0 && code != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
    if (result == kTlsVerifyFailed)
        TlsRaise(state, kTlsErrorVerifyCallbackFailed);
    // An error raised above or inside the callback outranks the result, so a favourable answer
    // cannot hide it.
    if (!TlsUsable(state))
        return kTlsVerifyFailed;
    return result;
}

// The platform decides which anchors are trusted: the system's bundle, or the CA file the
// shell was given instead; the chain is then checked against them, expiry and host included.
uint32_t TlsVerifyWithPlatformAnchors(TlsListRef chainRef, const char* hostName, size_t hostNameSize,
                                      TlsVerifyCallback callback, void* callbackData, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsVerifyFailed;
    if (TlsListFromRef(chainRef) == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFailed;
    }
    // The state was found usable above, so a list comes back here. It serves this one call and is
    // freed before the result is returned.
    TlsList* anchors = TlsListCreate(state);
    // Without readable anchors nothing is trusted: the empty list fails every chain.
    SecTrustLoadAnchors(std::string(), anchors->chain);
    const uint32_t result =
        TlsVerifyWithAnchors(chainRef, reinterpret_cast<TlsListRef>(anchors), hostName, hostNameSize, callback,
                             callbackData, state);
    TlsListFree(anchors);
    return result;
}

// --- Contexts ---------------------------------------------------------------------------------

bool TlsContextReady(TlsContext* context, TlsErrorState* state)
{
    // Tested before the handshake so that a closed connection reports kTlsErrorStreamClosed, which
    // a caller can treat as an ordinary end, and not a misuse error.
    if (context->closed)
    {
        TlsRaise(state, kTlsErrorStreamClosed);
        return false;
    }
    if (!context->handshakeFinished)
    {
        TlsRaise(state, kTlsErrorInvalidState);
        return false;
    }
    return true;
}

// Passes mbed TLS's outgoing bytes to the caller's write callback. A would-block becomes
// WANT_WRITE, which makes mbed TLS keep its pending data for a later call; other errors become -1,
// with the detail left in writeState.
int TlsSendTrampoline(void* userData, const unsigned char* data, size_t size)
{
    TlsContext& context = *static_cast<TlsContext*>(userData);
    // Starts fresh each time, or a would-block from the previous call would still be there and
    // hide a successful write.
    context.writeState = TlsCreateErrorState();
    const size_t written = context.io.write(context.io.userData, data, size, &context.writeState);
    if (context.writeState.code == kTlsErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (context.writeState.code != kTlsErrorNone)
        return -1;
    return static_cast<int>(written);
}

// The reading counterpart of TlsSendTrampoline. A count of 0 without an error is taken by mbed TLS
// as the end of the connection.
int TlsReceiveTrampoline(void* userData, unsigned char* buffer, size_t size)
{
    TlsContext& context = *static_cast<TlsContext*>(userData);
    context.readState = TlsCreateErrorState();
    const size_t received = context.io.read(context.io.userData, buffer, size, &context.readState);
    if (context.readState.code == kTlsErrorWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (context.readState.code != kTlsErrorNone)
        return -1;
    return static_cast<int>(received);
}

// The place where the peer is judged during the handshake. mbed TLS calls it from the top of the
// chain down to the leaf at depth 0, and the decision falls in that last call. The outcome is
// stored in verifyResult and also written to the flags, by which mbed TLS continues or stops.
int TlsContextVerifyTrampoline(void* userData, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    TlsContext& context = *static_cast<TlsContext*>(userData);
    // Findings on issuers are cleared because the leaf's call decides for the whole chain. Left in
    // place, they would fail the handshake even after the leaf had been accepted.
    if (depth > 0)
    {
        *flags = 0;
        return 0;
    }
    context.peerChain = certificate;
    // mbed TLS was given no name for an address host (it would compare it with DNS names): the
    // caller's callback sees the address check as it would see mbed TLS's name check.
    if (context.hostName != nullptr && SecTrustHostIsAddress(context.hostName) &&
        !SecTrustCertificateNamesAddress(*certificate, context.hostName))
        *flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    // mbed TLS calls this without the caller's error state, so errors are collected here and
    // turned into a fatal return below.
    TlsErrorState fresh = TlsCreateErrorState();
    TlsList peer;
    // The peer's chain as a list, without copying it (the list is not freed).
    peer.chain = *certificate;
    const TlsListRef chain = reinterpret_cast<TlsListRef>(&peer);
    // A caller's callback judges alone, with the mapped flags as its input. Without one, the whole
    // chain is verified again against the platform's anchors, because mbed TLS's own pass ran
    // against the CA chain set in config.
    if (context.verifyCallback != nullptr)
        context.verifyResult = context.verifyCallback(context.verifyData, reinterpret_cast<TlsCertificateRef>(certificate),
                                                      TlsMapVerifyFlags(*flags), &fresh);
    else
        context.verifyResult = TlsVerifyWithPlatformAnchors(chain, context.hostName, context.hostNameSize, nullptr,
                                                            nullptr, &fresh);
    // An error during the check counts as a failed peer, even if the check also returned a result.
    // The -1 ends the handshake instead of just flagging the certificate.
    if (fresh.code != kTlsErrorNone)
    {
        context.verifyResult = kTlsVerifyFailed;
        *flags = MBEDTLS_X509_BADCERT_OTHER;
        return -1;
    }
    *flags = context.verifyResult != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return 0;
}

// Releases a context, including one that TlsCreateContext gave up on halfway, since its members
// are zeroed and initialised before the first failure can occur. mbed TLS does not free
// certificates and keys that config merely points to, so the context's own ones are released here.
// Accepts null.
void TlsFreeContext(TlsContext* context)
{
    if (context == nullptr)
        return;
    mbedtls_x509_crt_free(&context->clientAnchors);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    if (context->hostName != nullptr)
        TEVRA_FREE(kMemSecure, context->hostName);
    if (context->ciphersuites != nullptr)
        TEVRA_FREE(kMemSecure, context->ciphersuites);
    TEVRA_FREE(kMemSecure, context);
}

// Protocol numbers here are one below the minor version on the wire: 0 sets minor 1, which is TLS
// 1.0, and 2 sets minor 3, which is TLS 1.2. TlsGetProtocol makes the reverse step.
bool TlsSetVersion(TlsContext* context, uint32_t protocol, bool maximum, TlsErrorState* state)
{
    if (protocol >= kTlsProtocolUnknown)
    {
        TlsRaise(state, kTlsErrorInvalidArgument, protocol);
        // A refused bound leaves mbed TLS's own default for it.
        return false;
    }
    if (maximum)
        mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(protocol + 1));
    else
        mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(protocol + 1));
    return true;
}

// Builds what server and client contexts share. It does not test the state first, so its two
// callers do. The caller owns the result and releases it with TlsFreeContext.
TlsContext* TlsCreateContext(bool server, TlsProtocolRange protocols, const TlsIOCallbacks& io, TlsErrorState* state)
{
    if (protocols.maximum < protocols.minimum || io.read == nullptr || io.write == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    // The random generator lives in the shared state, so without it no handshake could run.
    TlsSharedState* shared = GetTlsSharedState();
    if (shared == nullptr)
    {
        TlsRaise(state, kTlsErrorRandomFailure);
        return nullptr;
    }
    TlsContext* context = static_cast<TlsContext*>(TEVRA_MALLOC(kMemSecure, sizeof(TlsContext)));
    // Zeroing makes the callbacks, hostName and ciphersuites null, which TlsFreeContext and the
    // trampolines take as not set.
    memset(static_cast<void*>(context), 0, sizeof(TlsContext));
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->clientAnchors);
    context->io = io;
    context->verifyResult = kTlsVerifyNotDone;
    context->isServer = server;
    int code = mbedtls_ssl_config_defaults(&context->config, server ? MBEDTLS_SSL_IS_SERVER : MBEDTLS_SSL_IS_CLIENT,
                                           MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (code != 0)
    {
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
        TlsFreeContext(context);
        return nullptr;
    }
    mbedtls_ssl_conf_rng(&context->config, mbedtls_ctr_drbg_random, &shared->random);
    TlsSetVersion(context, protocols.minimum, false, state);
    TlsSetVersion(context, protocols.maximum, true, state);
    // mbed TLS refuses to check a peer without a CA chain, so the shared one is set here. The
    // decision on trust is made in TlsContextVerifyTrampoline.
    mbedtls_ssl_conf_ca_chain(&context->config, &shared->emptyAnchors, nullptr);
    mbedtls_ssl_conf_verify(&context->config, &TlsContextVerifyTrampoline, context);
    // ssl keeps a pointer to config instead of a copy, so the setters called later on the context
    // still take effect.
    code = mbedtls_ssl_setup(&context->ssl, &context->config);
    if (code != 0)
    {
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
        TlsFreeContext(context);
        return nullptr;
    }
    mbedtls_ssl_set_bio(&context->ssl, context, &TlsSendTrampoline, &TlsReceiveTrampoline, nullptr);
    return context;
}

// Copies a key through its DER form.
bool TlsCopyKey(mbedtls_pk_context& from, mbedtls_pk_context& to, TlsErrorState* state)
{
    TlsScratch buffer(kTlsLargestKeyDer);
    // Returns the length, or a negative code on failure. A key of 1200 bytes ends up at offset
    // 5679 - 1200 = 4479, and the move below brings it to the start.
    const int written = mbedtls_pk_write_key_der(&from, buffer.Get(), kTlsLargestKeyDer);
    if (written <= 0)
    {
        TlsRaise(state, written == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL ? kTlsErrorBufferTooSmall : kTlsErrorInternal,
                 static_cast<uint64_t>(written));
        return false;
    }
    // The DER is written at the end of the buffer.
    memmove(buffer.Get(), buffer.Get() + kTlsLargestKeyDer - static_cast<size_t>(written), static_cast<size_t>(written));
    const int parsed = mbedtls_pk_parse_key(&to, buffer.Get(), static_cast<size_t>(written), nullptr, 0);
    memset(buffer.Get(), 0, static_cast<size_t>(written));
    if (parsed != 0)
    {
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(parsed));
        return false;
    }
    return true;
}

// Creates a server context with its own copies of the certificates and the key, so the caller may
// free the list and the key once this returns.
TlsContext* TlsCreateServerContext(TlsProtocolRange protocols, TlsIOCallbacks io, TlsListRef chainRef, TlsKeyRef keyRef,
                                   TlsErrorState* state)
{
    if (!TlsUsable(state))
        return nullptr;
    TlsList* chain = TlsListFromRef(chainRef);
    TlsKey* key = keyRef == 0 || keyRef == kTlsInvalidReference ? nullptr : reinterpret_cast<TlsKey*>(keyRef);
    if (chain == nullptr || key == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsContext* context = TlsCreateContext(true, protocols, io, state);
    if (context == nullptr)
        return nullptr;
    bool ok = true;
    // Copies one record at a time through its DER bytes, because mbed TLS records cannot be shared
    // between two chains that are freed separately. An empty list ends the loop at once, since its
    // head has no data.
    for (mbedtls_x509_crt* record = &chain->chain; ok && record != nullptr && record->raw.p != nullptr;
         record = record->next)
        ok = mbedtls_x509_crt_parse_der(&context->ownChain, record->raw.p, record->raw.len) == 0;
    // Collects the key copy's error apart, so the caller sees kTlsErrorInternal for a failure in
    // these steps, with the copy's mbed TLS code in raw.
    TlsErrorState copyState = TlsCreateErrorState();
    ok = ok && TlsCopyKey(key->pk, context->ownKey, &copyState);
    ok = ok && mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey) == 0;
    if (!ok)
    {
        // raw is 0 when a certificate or the final setup failed and the key copy did not.
        TlsRaise(state, kTlsErrorInternal, copyState.raw);
        TlsFreeContext(context);
        return nullptr;
    }
    return context;
}

// Creates a client context for one host. The name must not be null, but no certificate is needed:
// that is asked for during the handshake, if the server wants one.
TlsContext* TlsCreateClientContext(TlsProtocolRange protocols, TlsIOCallbacks io, const char* hostName,
                                   size_t hostNameSize, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return nullptr;
    if (hostName == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsContext* context = TlsCreateContext(false, protocols, io, state);
    if (context == nullptr)
        return nullptr;
    // Copied because the caller's name need not be terminated, while mbed TLS and the address test
    // take C strings. The verification also reads it later, during the handshake.
    context->hostName = static_cast<char*>(TEVRA_MALLOC(kMemSecure, hostNameSize + 1));
    memcpy(context->hostName, hostName, hostNameSize);
    context->hostName[hostNameSize] = 0;
    context->hostNameSize = hostNameSize;
    // An address is neither sent as the server name (which must be a name) nor given to mbed
    // TLS's name check (which would compare it with DNS names): the verification checks it.
    const int code =
        mbedtls_ssl_set_hostname(&context->ssl, SecTrustHostIsAddress(context->hostName) ? nullptr : context->hostName);
    if (code != 0)
    {
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
        TlsFreeContext(context);
        return nullptr;
    }
    mbedtls_ssl_conf_renegotiation(&context->config, MBEDTLS_SSL_RENEGOTIATION_ENABLED);
    return context;
}

void TlsServerRequireClientAuthentication(TlsContext* context, TlsListRef anchorsRef, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    TlsList* anchors = TlsListFromRef(anchorsRef);
    // Client certificates are a server matter, so a client context is refused like a null one.
    if (context == nullptr || anchors == nullptr || !context->isServer)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    // The anchors are copied into the context, so the caller's list may be freed afterwards. A
    // failure returns before config is changed, and records already copied stay until the context
    // is freed.
    for (mbedtls_x509_crt* record = &anchors->chain; record != nullptr && record->raw.p != nullptr; record = record->next)
    {
        const int code = mbedtls_x509_crt_parse_der(&context->clientAnchors, record->raw.p, record->raw.len);
        if (code != 0)
        {
            TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
            return;
        }
    }
    // Replaces the shared chain set by TlsCreateContext; config now points into this context.
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientAnchors, nullptr);
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

// Runs on a server when the client names a host, and asks the caller which certificate and key to
// present for it. name has a length and no promise of a terminator.
int TlsSniTrampoline(void* userData, mbedtls_ssl_context* ssl, const unsigned char* name, size_t nameSize)
{
    TlsContext& context = *static_cast<TlsContext*>(userData);
    TlsErrorState state = TlsCreateErrorState();
    TlsCertificateRef certificate = kTlsInvalidReference;
    TlsKeyRef key = kTlsInvalidReference;
    context.certificateCallback(context.certificateData, &context, reinterpret_cast<const char*>(name), nameSize, nullptr,
                                0, &certificate, &key, &state);
    mbedtls_x509_crt* record = TlsCertificateFromRef(certificate);
    // An error or a missing half of the pair ends the handshake through -1.
    if (state.code != kTlsErrorNone || record == nullptr || key == kTlsInvalidReference || key == 0)
        return -1;
    // mbed TLS stores these pointers without copying, so the certificate and the key must outlive
    // the handshake.
    return mbedtls_ssl_set_hs_own_cert(ssl, record, &reinterpret_cast<TlsKey*>(key)->pk);
}

void TlsSetCertificateCallback(TlsContext* context, TlsCertificateCallback callback, void* data, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (context == nullptr || callback == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->certificateCallback = callback;
    context->certificateData = data;
    // A server hears the wanted name through mbed TLS's SNI hook. A client needs no hook, since
    // TlsProcessHandshake calls the callback itself when the server has asked for a certificate.
    if (context->isServer)
        mbedtls_ssl_conf_sni(&context->config, &TlsSniTrampoline, context);
}

void TlsDebugTrampoline(void* userData, int level, const char* file, int line, const char* message)
{
    (void)level;
    (void)file;
    (void)line;
    TlsContext& context = *static_cast<TlsContext*>(userData);
    if (context.traceCallback != nullptr)
        context.traceCallback(context.traceData, &context, message, strlen(message));
}

void TlsSetTraceCallback(TlsContext* context, TlsTraceCallback callback, void* data, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (context == nullptr || callback == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->traceCallback = callback;
    context->traceData = data;
    // The threshold is global to mbed TLS, so it applies to the other contexts as well; those
    // without a debug function still print nothing. 4 is its most detailed level.
    mbedtls_debug_set_threshold(4);
    mbedtls_ssl_conf_dbg(&context->config, &TlsDebugTrampoline, context);
}

// Replaces the platform check in TlsContextVerifyTrampoline for this context. It has to be set
// before the handshake reaches the peer's certificate, because the callback is looked up at that
// point.
void TlsSetVerifyCallback(TlsContext* context, TlsVerifyCallback callback, void* data, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (context == nullptr || callback == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->verifyCallback = callback;
    context->verifyData = data;
}

// Limits the handshake to the given suites, in the order given. The ids are copied, so the
// caller's array may go away.
void TlsSetSupportedCiphersuites(TlsContext* context, const uint32_t* ciphersuites, size_t count, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (context == nullptr || ciphersuites == nullptr || count == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    // The whole list is checked before anything is allocated, so a refused list leaves the earlier
    // setting in force. Suite ids have 16 bits on the wire, hence the upper limit.
    for (size_t i = 0; i < count; ++i)
    {
        if (ciphersuites[i] == kTlsInvalidCiphersuite || ciphersuites[i] > 0xFFFF)
        {
            TlsRaise(state, kTlsErrorInvalidArgument);
            return;
        }
    }
    int* list = static_cast<int*>(TEVRA_MALLOC(kMemSecure, sizeof(int) * (count + 1)));
    for (size_t i = 0; i < count; ++i)
        list[i] = static_cast<int>(ciphersuites[i]);
    // mbed TLS gets no length and reads up to a zero.
    list[count] = 0;
    // config must point at the new list before the old one is freed, or it would be left with a
    // dangling pointer.
    mbedtls_ssl_conf_ciphersuites(&context->config, list);
    if (context->ciphersuites != nullptr)
        TEVRA_FREE(kMemSecure, context->ciphersuites);
    context->ciphersuites = list;
}

uint32_t TlsGetCiphersuite(TlsContext* context, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsInvalidCiphersuite;
    if (context == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsInvalidCiphersuite;
    }
    if (!TlsContextReady(context, state))
        return kTlsInvalidCiphersuite;
    // mbed TLS gives the suite's name here, so the id is looked up from it. The name is null when
    // there is no session.
    const char* name = mbedtls_ssl_get_ciphersuite(&context->ssl);
    return name != nullptr ? static_cast<uint32_t>(mbedtls_ssl_get_ciphersuite_id(name)) : kTlsInvalidCiphersuite;
}

uint32_t TlsGetProtocol(TlsContext* context, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsProtocolUnknown;
    if (context == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsProtocolUnknown;
    }
    if (!TlsContextReady(context, state))
        return kTlsProtocolUnknown;
    // Minor 3, TLS 1.2, gives 2, and minor 1, TLS 1.0, gives 0. Values outside 1 to 3 have no
    // number in this module.
    const int minor = context->ssl.minor_ver;
    return minor >= 1 && minor <= 3 ? static_cast<uint32_t>(minor - 1) : kTlsProtocolUnknown;
}

// Advances the handshake until it ends, would block or fails, and returns the verdict on the peer
// so far. After kTlsErrorWouldBlock the caller calls again with a cleared state, since a raised
// one is refused at the top; ssl.state remembers where to go on. The returned verdict does not
// replace a look at the state.
uint32_t TlsProcessHandshake(TlsContext* context, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return kTlsVerifyFailed;
    if (context == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFailed;
    }
    // Further calls change nothing and give the stored verdict.
    if (context->handshakeFinished)
        return context->verifyResult;
    while (context->ssl.state != MBEDTLS_SSL_HANDSHAKE_OVER)
    {
        // Steps are taken one at a time so that a client can stop here: the server's certificate
        // request has been read, and the client's own certificate has not yet been written. This
        // is the last moment to choose one.
        if (!context->isServer && context->ssl.state == MBEDTLS_SSL_SERVER_HELLO_DONE &&
            context->ssl.handshake != nullptr && context->ssl.client_auth && context->certificateCallback != nullptr &&
            !context->askedForClientCertificate)
        {
            // Set before the callback runs, because this state can be met again if the next step
            // blocks.
            context->askedForClientCertificate = true;
            TlsCertificateRef certificate = kTlsInvalidReference;
            TlsKeyRef key = kTlsInvalidReference;
            context->certificateCallback(context->certificateData, context, context->hostName, context->hostNameSize,
                                         nullptr, 0, &certificate, &key, state);
            const bool noCertificate = certificate == kTlsInvalidReference || certificate == 0;
            const bool noKey = key == kTlsInvalidReference || key == 0;
            // No certificate and no key is a valid answer, and the client goes on without one.
            // Just one of the two cannot be used and counts as an error.
            if (noCertificate != noKey)
            {
                TlsRaise(state, kTlsErrorInternal);
                context->verifyResult = kTlsVerifyFailed;
                return kTlsVerifyFailed;
            }
            // config keeps the pointers, so the callback's certificate and key must stay alive as
            // long as this context uses them.
            if (!noCertificate &&
                mbedtls_ssl_conf_own_cert(&context->config, TlsCertificateFromRef(certificate),
                                          &reinterpret_cast<TlsKey*>(key)->pk) != 0)
            {
                TlsRaise(state, kTlsErrorInternal);
                break;
            }
        }
        const int code = mbedtls_ssl_handshake_step(&context->ssl);
        if (code != 0)
        {
            const bool retry = code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE;
            // raw stays 0 for a would-block, as nothing has gone wrong; for a real failure it
            // holds the mbed TLS code.
            TlsRaise(state, retry ? kTlsErrorWouldBlock : kTlsErrorInternal, retry ? 0 : static_cast<uint64_t>(code));
            break;
        }
    }
    if (context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER)
        context->handshakeFinished = true;
    const uint32_t flags = mbedtls_ssl_get_verify_result(&context->ssl);
    // mbed TLS returns all ones when it has no verification result, for instance before the peer's
    // certificate was handled. Read as flags, that would report every fault at once.
    if (flags == 0xFFFFFFFFu)
        return context->verifyResult;
    // OTHER is what TlsContextVerifyTrampoline wrote for a verdict that verifyResult already holds
    // in detail, and a skipped check is no finding. What remains was added by mbed TLS outside the
    // callback, such as a missing certificate, and is merged into the result.
    const uint32_t own = flags & ~(MBEDTLS_X509_BADCERT_SKIP_VERIFY | MBEDTLS_X509_BADCERT_OTHER);
    return context->verifyResult | (own != 0 ? TlsMapVerifyFlags(own) : 0);
}

// Turns the return value of an mbed TLS transfer into a byte count or an error. The peer's close
// notice also marks the context closed, so later calls stop in TlsContextReady.
size_t TlsRecordResult(TlsContext* context, int code, TlsErrorState* state)
{
    if (code >= 0)
        return static_cast<size_t>(code);
    if (code == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = true;
        TlsRaise(state, kTlsErrorStreamClosed);
    }
    else if (code == MBEDTLS_ERR_SSL_WANT_READ || code == MBEDTLS_ERR_SSL_WANT_WRITE)
        TlsRaise(state, kTlsErrorWouldBlock);
    else
        TlsRaise(state, kTlsErrorInternal, static_cast<uint64_t>(code));
    return 0;
}

// Hands on the precise error of an I/O callback. A would-block is left out because mbed TLS
// reports it through its WANT codes, which TlsRecordResult translates.
void TlsCopyCallbackError(const TlsErrorState& from, TlsErrorState* to)
{
    if (from.code != kTlsErrorNone && from.code != kTlsErrorWouldBlock)
        TlsRaise(to, from.code, from.raw);
}

// Reads decrypted bytes and returns how many arrived, which may be fewer than size. At 0 the state
// tells a would-block or a closed stream from other failures.
size_t TlsRead(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return 0;
    if (context == nullptr || buffer == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    // The context is tested before the size, so even an empty read reports a closed or unfinished
    // connection.
    if (!TlsContextReady(context, state) || size == 0)
        return 0;
    // mbed TLS may serve the read from data it already holds, without calling the read callback;
    // an old error in readState would then be reported for it.
    context->readState = TlsCreateErrorState();
    const int code = mbedtls_ssl_read(&context->ssl, buffer, size);
    // Must come before TlsRecordResult: the first error stays, and mbed TLS's code for a failed
    // callback is just the -1 from the trampoline.
    TlsCopyCallbackError(context->readState, state);
    return TlsRecordResult(context, code, state);
}

// Encrypts and sends data, and returns the number of bytes accepted. That may be less than size,
// since mbed TLS sends at most one record per call, so the caller continues with the rest. After a
// would-block the same data and size must be passed again, as the record is already prepared.
size_t TlsWrite(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return 0;
    if (context == nullptr || data == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    if (!TlsContextReady(context, state) || size == 0)
        return 0;
    context->writeState = TlsCreateErrorState();
    const int code = mbedtls_ssl_write(&context->ssl, data, size);
    TlsCopyCallbackError(context->writeState, state);
    return TlsRecordResult(context, code, state);
}

void TlsNotifyClose(TlsContext* context, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (context == nullptr)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    if (!TlsContextReady(context, state))
        return;
    // A notice that could not be sent yet leaves the context open, so the caller can repeat the
    // call. Once it is sent, reading is refused too.
    const int code = mbedtls_ssl_close_notify(&context->ssl);
    if (code == 0)
        context->closed = true;
    else
        TlsRecordResult(context, code, state);
}

void TlsGenerateRandomBytes(uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsUsable(state))
        return;
    if (buffer == nullptr || size == 0)
    {
        TlsRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    TlsSharedState* shared = GetTlsSharedState();
    if (shared == nullptr)
    {
        TlsRaise(state, kTlsErrorRandomFailure);
        return;
    }
    for (size_t done = 0; done < size;)
    {
        // The generator limits the size of a single request, so a large buffer is filled in
        // pieces: 2500 bytes take requests of 1024, 1024 and 452. On an error the pieces already
        // written stay in the buffer.
        const size_t piece = size - done < 1024 ? size - done : 1024;
        const int code = mbedtls_ctr_drbg_random(&shared->random, buffer + done, piece);
        if (code != 0)
        {
            const bool randomProblem =
                code == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED || code == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG;
            TlsRaise(state, randomProblem ? kTlsErrorRandomFailure : kTlsErrorInternal, static_cast<uint64_t>(code));
            return;
        }
        done += piece;
    }
}

// The functions above are local to this file and reach the rest of the program through this table.
// Its entries are matched by position, so their order has to follow the members of TlsInterface;
// two neighbours of the same type could be swapped without a compile error.
const TlsInterface kTlsInterfaceTable = {
    kTlsInvalidReference,
    TlsProtocolRange{kTlsProtocolTLS10, kTlsProtocolTLS12},
    &TlsCreateErrorState,
    &TlsRaiseError,
    &TlsKeyGetRef,
    &TlsKeyParseDer,
    &TlsKeyParsePem,
    &TlsKeyFree,
    &TlsCertificateExportDer,
    &TlsListGetRef,
    &TlsListGetCertificate,
    &TlsListCreate,
    &TlsListAppendCertificate,
    &TlsListAppendDer,
    &TlsListAppendPem,
    &TlsListFree,
    &TlsVerifyWithPlatformAnchors,
    &TlsVerifyWithAnchors,
    &TlsCreateServerContext,
    &TlsCreateClientContext,
    &TlsServerRequireClientAuthentication,
    &TlsSetCertificateCallback,
    &TlsSetTraceCallback,
    &TlsSetVerifyCallback,
    &TlsSetSupportedCiphersuites,
    &TlsGetCiphersuite,
    &TlsGetProtocol,
    &TlsProcessHandshake,
    &TlsRead,
    &TlsWrite,
    &TlsNotifyClose,
    &TlsFreeContext,
    &TlsGenerateRandomBytes,
};
} // namespace

const TlsInterface& GetTlsInterface()
{
    return kTlsInterfaceTable;
}

// Makes a list holding the one certificate in data; the caller frees it. The result is null
// whenever the state holds an error, so no half-filled list gets out.
TlsList* TlsParseDerIntoNewList(const uint8_t* data, size_t size, TlsErrorState* state)
{
    TlsList* list = TlsListCreate(state);
    if (list == nullptr)
        return nullptr;
    TlsListAppendDer(list, data, size, state);
    // TlsListAppendDer returns the list even when it fails, so the state has to be asked.
    if (!TlsUsable(state))
    {
        TlsListFree(list);
        return nullptr;
    }
    return list;
}
