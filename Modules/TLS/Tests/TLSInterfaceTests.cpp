/*
 * Exercises the TLS operations table from error states and PEM or DER parsing up to chain
 * verification and whole handshakes. Certificates come from one shared test authority, whose root
 * becomes a process-wide anchor only while a temporary anchor file object lives. Handshakes need
 * no sockets or threads: a client and a server context exchange bytes through two in-memory
 * queues, an empty queue reports would-block, and a loop steps the two ends in turn. An error
 * state keeps its first error, so a fresh one is made wherever an earlier error would hide the
 * next result.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Modules/TLS/TLSInterface.h"
#include "Platform/Security/SecTrust.h"
#include "Runtime/Testing/TestCertificates.h"

namespace
{
const TlsInterface& Tls()
{
    return GetTlsInterface();
}

// Builds a list from PEM text. The caller owns the result and must pass it to listFree. A parse
// error is recorded as a test failure, but the list is still returned.
TlsList* TlsTestList(const std::string& pem)
{
    TlsErrorState state = Tls().createErrorState();
    TlsList* list = Tls().listCreate(&state);
    Tls().listAppendPem(list, pem.c_str(), pem.size(), &state);
    EXPECT_EQ(state.code, kTlsErrorNone);
    return list;
}

// Two byte queues between a client and a server context.
struct TlsTestWire
{
    // The queues are named by their receiver: the client writes to toServer and reads from
    // toClient, and the server does the reverse.
    std::deque<uint8_t> toServer;
    std::deque<uint8_t> toClient;
};

// The userData of the two callbacks below. Contexts reach it through a raw pointer, so the end and
// its wire must outlive the context that uses them.
struct TlsTestEnd
{
    TlsTestWire* wire;
    bool server;
};

size_t TlsTestRead(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    TlsTestEnd& end = *static_cast<TlsTestEnd*>(userData);
    std::deque<uint8_t>& queue = end.server ? end.wire->toServer : end.wire->toClient;
    // An empty queue means that the peer has not written yet, not that the stream has ended.
    // Would-block lets the context return to the test loop, which then steps the other end.
    if (queue.empty())
    {
        Tls().raiseError(state, kTlsErrorWouldBlock);
        return 0;
    }
    size_t count = 0;
    // Short reads are allowed: with 3 bytes queued and room for 5 it returns 3. With 10 queued and
    // room for 5 it returns 5, and the rest stay in order for the next call.
    while (count < size && !queue.empty())
    {
        buffer[count++] = queue.front();
        queue.pop_front();
    }
    return count;
}

size_t TlsTestWrite(void* userData, const uint8_t* data, size_t size, TlsErrorState*)
{
    TlsTestEnd& end = *static_cast<TlsTestEnd*>(userData);
    std::deque<uint8_t>& queue = end.server ? end.wire->toClient : end.wire->toServer;
    // The queue has no limit, so a write takes all its bytes at once and has no need to report
    // would-block.
    queue.insert(queue.end(), data, data + size);
    return size;
}

// A file holding the test root, made the process's trust anchors while it lives.
class TlsTestAnchorFile
{
public:
    explicit TlsTestAnchorFile(const std::string& pem)
    {
        // mkstemp replaces the X characters in place, so this must be a writable array, and it
        // holds the real name only after the call.
        char path[] = "/tmp/tevra-tls-root-XXXXXX";
        const int file = mkstemp(path);
        EXPECT_GE(file, 0);
        EXPECT_EQ(write(file, pem.data(), pem.size()), static_cast<ssize_t>(pem.size()));
        // The content is written and the file closed before its path is handed to the trust code.
        close(file);
        m_Path = path;
        SecTrustSetAnchorFile(m_Path);
    }
    ~TlsTestAnchorFile()
    {
        // The setting is changed before the file is removed, so it does not name a deleted file in
        // between.
        SecTrustSetAnchorFile(std::string());
        unlink(m_Path.c_str());
    }

private:
    std::string m_Path;
};

TestCertificateAuthority& TlsTestAuthority()
{
    // Built on the first call and then shared by every test in the process. Leaves issued in one
    // place therefore chain to the root that another call puts in an anchor file.
    static TestCertificateAuthority authority(29206);
    return authority;
}
} // namespace

TEST(TLSInterface, ErrorStatesKeepTheFirstErrorAndRefuseWorkOnceSet)
{
    TlsErrorState state = Tls().createErrorState();
    EXPECT_EQ(state.code, kTlsErrorNone);
    Tls().raiseError(&state, kTlsErrorInvalidFormat);
    // The second error is dropped: the state still holds kTlsErrorInvalidFormat.
    Tls().raiseError(&state, kTlsErrorInternal);
    EXPECT_EQ(state.code, kTlsErrorInvalidFormat);
    // An unusable state makes every operation return its neutral value.
    EXPECT_EQ(Tls().listCreate(&state), nullptr);
    // A state filled by hand rather than by createErrorState counts as unusable. The call returns
    // its neutral value and leaves the code untouched, so the null key is not reported either.
    TlsErrorState forged{0, 0, 0};
    EXPECT_EQ(Tls().keyGetRef(nullptr, &forged), kTlsInvalidReference);
    EXPECT_EQ(forged.code, kTlsErrorNone);
    TlsErrorState fresh = Tls().createErrorState();
    // The same null key with a proper state is reported as an invalid argument, in contrast to the
    // hand-filled state above.
    EXPECT_EQ(Tls().keyGetRef(nullptr, &fresh), kTlsInvalidReference);
    EXPECT_EQ(fresh.code, kTlsErrorInvalidArgument);
}

TEST(TLSInterface, PemTextsAppendEveryCertificate)
{
    const std::string first = TlsTestAuthority().IssueServer("one.test").certificatePEM;
    const std::string second = TlsTestAuthority().IssueServer("two.test").certificatePEM;
    struct Case
    {
        const char* name;
        std::string text;
        // The count and the code are independent: the broken block followed by a good one appends
        // 1 certificate and still reports kTlsErrorInvalidFormat.
        size_t appended;
        uint32_t code;
    };
    const Case cases[] = {
        {"two certificates", first + second, 2, kTlsErrorNone},
        {"only white space", " \r\n\t\n", 0, kTlsErrorNone},
        {"no certificate", "not a certificate", 0, kTlsErrorInvalidFormat},
        {"a broken block, then a good one", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n" + second, 1,
         kTlsErrorInvalidFormat},
        {"a block without its end", "-----BEGIN CERTIFICATE-----\nAAAA", 0, kTlsErrorInvalidFormat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TlsErrorState state = Tls().createErrorState();
        TlsList* list = Tls().listCreate(&state);
        EXPECT_EQ(Tls().listAppendPem(list, c.text.c_str(), c.text.size(), &state), c.appended);
        EXPECT_EQ(state.code, c.code);
        // Lookups need their own state. In the failing cases the first one already holds an error,
        // and every lookup through it would return the neutral value.
        TlsErrorState lookup = Tls().createErrorState();
        const TlsListRef ref = Tls().listGetRef(list, &lookup);
        for (size_t i = 0; i < c.appended; ++i)
            EXPECT_NE(Tls().listGetCertificate(ref, i, &lookup), kTlsInvalidReference);
        // One index past the end gives an invalid reference without raising an error, so a caller
        // can walk a list until it meets one. With two certificates, indexes 0 and 1 are valid and
        // 2 ends the walk.
        EXPECT_EQ(Tls().listGetCertificate(ref, c.appended, &lookup), kTlsInvalidReference);
        EXPECT_EQ(lookup.code, kTlsErrorNone);
        Tls().listFree(list);
    }
}

TEST(TLSInterface, CertificatesExportTheirDer)
{
    TlsList* list = TlsTestList(TlsTestAuthority().IssueServer("one.test").certificatePEM);
    TlsErrorState state = Tls().createErrorState();
    const TlsCertificateRef certificate = Tls().listGetCertificate(Tls().listGetRef(list, &state), 0, &state);
    // A null buffer of size 0 asks only for the length needed, and raises no error.
    const size_t size = Tls().certificateExportDer(certificate, nullptr, 0, &state);
    ASSERT_GT(size, 100u);
    std::vector<uint8_t> der(size);
    EXPECT_EQ(Tls().certificateExportDer(certificate, der.data(), size, &state), size);
    EXPECT_EQ(state.code, kTlsErrorNone);
    EXPECT_EQ(der[0], 0x30); // an ASN.1 sequence
    // One byte too few gives 0 and an error, not a truncated copy. The state is spent after this,
    // hence the new ones below.
    EXPECT_EQ(Tls().certificateExportDer(certificate, der.data(), size - 1, &state), 0u);
    EXPECT_EQ(state.code, kTlsErrorBufferTooSmall);
    // The DER parses into a new list and back into the same bytes.
    TlsErrorState parse = Tls().createErrorState();
    TlsList* copy = TlsParseDerIntoNewList(der.data(), der.size(), &parse);
    ASSERT_NE(copy, nullptr);
    std::vector<uint8_t> again(size);
    Tls().certificateExportDer(Tls().listGetCertificate(Tls().listGetRef(copy, &parse), 0, &parse), again.data(), size,
                               &parse);
    EXPECT_EQ(again, der);
    // Flips every bit of the first length byte of the outer sequence. A 0x82, which announces two
    // length bytes, would become 0x7D, a plain length of 125 that no longer fits the data.
    der[1] ^= 0xFF;
    TlsErrorState refused = Tls().createErrorState();
    EXPECT_EQ(TlsParseDerIntoNewList(der.data(), der.size(), &refused), nullptr);
    EXPECT_EQ(refused.code, kTlsErrorInvalidFormat);
    // Besides the table's own code, the state carries the code mbed TLS gave.
    EXPECT_NE(refused.raw, 0u);
    Tls().listFree(copy);
    Tls().listFree(list);
}

TEST(TLSInterface, KeysParseFromPemAndRefuseOtherBytes)
{
    const std::string keyPEM = TlsTestAuthority().GetRoot().keyPEM;
    TlsErrorState state = Tls().createErrorState();
    TlsKey* key = Tls().keyParsePem(keyPEM.c_str(), keyPEM.size(), nullptr, 0, &state);
    ASSERT_NE(key, nullptr);
    EXPECT_NE(Tls().keyGetRef(key, &state), kTlsInvalidReference);
    Tls().keyFree(key);
    const uint8_t junk[] = {1, 2, 3, 4};
    TlsErrorState refused = Tls().createErrorState();
    EXPECT_EQ(Tls().keyParseDer(junk, sizeof(junk), nullptr, 0, &refused), nullptr);
    EXPECT_EQ(refused.code, kTlsErrorInvalidFormat);
    TlsErrorState empty = Tls().createErrorState();
    // No input at all is an invalid argument, while the four junk bytes above are an invalid
    // format.
    EXPECT_EQ(Tls().keyParseDer(nullptr, 0, nullptr, 0, &empty), nullptr);
    EXPECT_EQ(empty.code, kTlsErrorInvalidArgument);
}

TEST(TLSInterface, PlatformTrustChecksTheChainAgainstTheAnchors)
{
    TestCertificateAuthority& authority = TlsTestAuthority();
    struct Case
    {
        const char* name;
        TestCertificate certificate;
        const char* host;
        // Whether the authority's root is put among the process's anchors for this case. When
        // false, even a matching name must end as not trusted.
        bool testRootTrusted;
        uint32_t result;
    };
    // Each failing row breaks one thing. The expired leaf has the right name and issuer, for
    // instance, and the self-signed one has the right name and dates that run to 2099.
    const Case cases[] = {
        {"issued by the trusted root", authority.IssueServer("known.test"), "known.test", true, kTlsVerifyOK},
        {"expired under the trusted root", authority.IssueServer("known.test", "20100101000000", "20110101000000"),
         "known.test", true, kTlsVerifyExpired},
        {"another host", authority.IssueServer("other.test"), "known.test", true, kTlsVerifyNameMismatch},
        {"self-signed", authority.IssueServer("known.test", "20200101000000", "20991231235959", true), "known.test",
         true, kTlsVerifyNotTrusted},
        {"the test root unknown to the system", authority.IssueServer("known.test"), "known.test", false,
         kTlsVerifyNotTrusted},
        // An address host is named only by an iPAddress entry holding its bytes.
        {"the IPv4 address listed", authority.IssueServerWithNames("loopback", {}, {"127.0.0.1"}), "127.0.0.1", true,
         kTlsVerifyOK},
        {"another IPv4 address", authority.IssueServerWithNames("loopback", {}, {"127.0.0.1"}), "127.0.0.2", true,
         kTlsVerifyNameMismatch},
        {"the IPv4 address only as a DNS name", authority.IssueServerWithNames("127.0.0.1", {"127.0.0.1"}, {}),
         "127.0.0.1", true, kTlsVerifyNameMismatch},
        {"the IPv6 address listed", authority.IssueServerWithNames("loopback", {}, {"::1"}), "::1", true, kTlsVerifyOK},
        {"the IPv4 address listed, the test root unknown",
         authority.IssueServerWithNames("loopback", {}, {"127.0.0.1"}), "127.0.0.1", false, kTlsVerifyNotTrusted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop. Its destructor takes the test root away again, so a row
        // with testRootTrusted false does not inherit it from the row before.
        std::unique_ptr<TlsTestAnchorFile> anchors;
        if (c.testRootTrusted)
            anchors = std::make_unique<TlsTestAnchorFile>(authority.GetRoot().certificatePEM);
        TlsList* chain = TlsTestList(c.certificate.certificatePEM);
        TlsErrorState state = Tls().createErrorState();
        const uint32_t result = Tls().verifyWithPlatformAnchors(Tls().listGetRef(chain, &state), c.host, strlen(c.host),
                                                                nullptr, nullptr, &state);
        EXPECT_EQ(state.code, kTlsErrorNone);
        // kTlsVerifyOther may accompany a more exact flag, so it is masked out: NotTrusted
        // together with Other compares equal to NotTrusted. The message prints the unmasked flags
        // in hex.
        EXPECT_EQ(result & ~kTlsVerifyOther, c.result) << std::hex << result;
        Tls().listFree(chain);
    }
}

namespace
{
// What the caller's callback was told about the leaf.
uint32_t TlsTestPassOnFlags(void* data, TlsCertificateRef, uint32_t result, TlsErrorState*)
{
    *static_cast<uint32_t*>(data) = result;
    // Returned unchanged, so the verification's final result should equal what the callback was
    // given; the test below compares the two.
    return result;
}
} // namespace

// The caller's own verification callback sees an address that the leaf does not hold as the name
// mismatch it sees for a name.
TEST(TLSInterface, CallbacksSeeAddressMismatchesAsNameMismatches)
{
    TestCertificateAuthority& authority = TlsTestAuthority();
    // These anchors are passed to the call directly, so no anchor file is needed. One list serves
    // all the rows and is freed after the loop.
    TlsList* anchors = TlsTestList(authority.GetRoot().certificatePEM);
    struct Case
    {
        const char* name;
        TestCertificate certificate;
        const char* host;
        uint32_t seen;
    };
    const Case cases[] = {
        {"the address listed", authority.IssueServerWithNames("loopback", {}, {"127.0.0.1"}), "127.0.0.1",
         kTlsVerifyOK},
        {"the address only as a DNS name", authority.IssueServerWithNames("127.0.0.1", {"127.0.0.1"}, {}), "127.0.0.1",
         kTlsVerifyNameMismatch},
        {"a name host", authority.IssueServer("other.test"), "known.test", kTlsVerifyNameMismatch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TlsList* chain = TlsTestList(c.certificate.certificatePEM);
        TlsErrorState state = Tls().createErrorState();
        // Starts at a value that no row expects, so a callback that was not called shows up as a
        // failure.
        uint32_t seen = kTlsVerifyFailed;
        const uint32_t result =
            Tls().verifyWithAnchors(Tls().listGetRef(chain, &state), Tls().listGetRef(anchors, &state), c.host,
                                    strlen(c.host), &TlsTestPassOnFlags, &seen, &state);
        EXPECT_EQ(seen & ~kTlsVerifyOther, c.seen) << std::hex << seen;
        EXPECT_EQ(result, seen);
        Tls().listFree(chain);
    }
    Tls().listFree(anchors);
}

TEST(TLSInterface, ContextsCheckTheirProtocolsAndCiphersuites)
{
    TlsTestWire wire;
    // No handshake runs in this test, so one end without a peer is enough.
    TlsTestEnd end{&wire, false};
    const TlsIOCallbacks io{&TlsTestRead, &TlsTestWrite, &end};
    TlsErrorState tooHigh = Tls().createErrorState();
    TlsContext* context = Tls().createClientContext(TlsProtocolRange{kTlsProtocolTLS12, kTlsProtocolUnknown}, io,
                                                    "known.test", 10, &tooHigh);
    // An unknown upper protocol sets an error but still yields a context, which has to be freed.
    // The reversed range below yields null, and there is nothing to free.
    EXPECT_NE(context, nullptr);
    EXPECT_EQ(tooHigh.code, kTlsErrorInvalidArgument);
    EXPECT_EQ(tooHigh.raw, 3u);
    Tls().freeContext(context);
    TlsErrorState reversed = Tls().createErrorState();
    EXPECT_EQ(Tls().createClientContext(TlsProtocolRange{kTlsProtocolTLS12, kTlsProtocolTLS10}, io, "known.test", 10,
                                        &reversed),
              nullptr);
    EXPECT_EQ(reversed.code, kTlsErrorInvalidArgument);

    TlsErrorState state = Tls().createErrorState();
    context = Tls().createClientContext(Tls().defaultProtocols, io, "known.test", 10, &state);
    ASSERT_NE(context, nullptr);
    const uint32_t good[] = {0xC02B};
    Tls().setSupportedCiphersuites(context, good, 1, &state);
    EXPECT_EQ(state.code, kTlsErrorNone);
    // One invalid entry is enough for an error, even after a valid one.
    const uint32_t bad[] = {0xC02B, kTlsInvalidCiphersuite};
    Tls().setSupportedCiphersuites(context, bad, 2, &state);
    EXPECT_EQ(state.code, kTlsErrorInvalidArgument);
    // Nothing can be read or written before the handshake.
    uint8_t buffer[4];
    // A new state is needed here: the old one holds the ciphersuite error and would hide the one
    // expected from the read.
    TlsErrorState early = Tls().createErrorState();
    EXPECT_EQ(Tls().read(context, buffer, sizeof(buffer), &early), 0u);
    EXPECT_EQ(early.code, kTlsErrorInvalidState);
    Tls().freeContext(context);

    // More than the 1024 bytes that mbed TLS's generator gives per request by default, so filling
    // it takes at least three requests (1024 + 1024 + 952).
    uint8_t random[3000] = {};
    TlsErrorState randomState = Tls().createErrorState();
    Tls().generateRandomBytes(random, sizeof(random), &randomState);
    EXPECT_EQ(randomState.code, kTlsErrorNone);
    size_t zeros = 0;
    for (const uint8_t byte : random)
        zeros += byte == 0 ? 1 : 0;
    // Random data should hold about 12 zeros (3000 / 256), so 100 leaves ample room for chance. If
    // only the first 1024 bytes were filled, at least 1976 zeros would remain.
    EXPECT_LT(zeros, 100u);
}

TEST(TLSInterface, AClientAndAServerContextTalkThroughTheTable)
{
    TestCertificateAuthority& authority = TlsTestAuthority();
    const TestCertificate server = authority.IssueServer("known.test");
    // The client context is given no anchor list, so the root has to be among the process's
    // anchors before the handshake checks the server's chain.
    TlsTestAnchorFile anchors(authority.GetRoot().certificatePEM);
    TlsTestWire wire;
    TlsTestEnd clientEnd{&wire, false};
    TlsTestEnd serverEnd{&wire, true};

    // One state runs through the whole set-up. Because the first error sticks, the single check of
    // setup.code covers all these calls.
    TlsErrorState setup = Tls().createErrorState();
    TlsList* chain = TlsTestList(server.certificatePEM);
    TlsKey* key = Tls().keyParsePem(server.keyPEM.c_str(), server.keyPEM.size(), nullptr, 0, &setup);
    TlsContext* serverContext = Tls().createServerContext(
        Tls().defaultProtocols, TlsIOCallbacks{&TlsTestRead, &TlsTestWrite, &serverEnd}, Tls().listGetRef(chain, &setup),
        Tls().keyGetRef(key, &setup), &setup);
    TlsContext* clientContext = Tls().createClientContext(
        Tls().defaultProtocols, TlsIOCallbacks{&TlsTestRead, &TlsTestWrite, &clientEnd}, "known.test", 10, &setup);
    ASSERT_EQ(setup.code, kTlsErrorNone);
    ASSERT_NE(serverContext, nullptr);
    ASSERT_NE(clientContext, nullptr);
    // The table frees what it was given: the context keeps its own copies.
    Tls().keyFree(key);
    Tls().listFree(chain);

    uint32_t clientResult = kTlsVerifyFailed;
    // The limit turns a handshake that makes no progress into a failed test instead of an endless
    // loop.
    for (int round = 0; round < 50; ++round)
    {
        TlsErrorState clientState = Tls().createErrorState();
        // The client goes first because its hello opens the handshake; the server then finds bytes
        // waiting in the same round. Would-block is the normal answer while an end waits for the
        // other.
        clientResult = Tls().processHandshake(clientContext, &clientState);
        ASSERT_TRUE(clientState.code == kTlsErrorNone || clientState.code == kTlsErrorWouldBlock) << clientState.code;
        TlsErrorState serverState = Tls().createErrorState();
        Tls().processHandshake(serverContext, &serverState);
        ASSERT_TRUE(serverState.code == kTlsErrorNone || serverState.code == kTlsErrorWouldBlock) << serverState.code;
        // The ends need not finish in the same round. One that is done is simply stepped again,
        // without error, until the other is done too.
        if (clientState.code == kTlsErrorNone && serverState.code == kTlsErrorNone)
            break;
    }
    EXPECT_EQ(clientResult, kTlsVerifyOK);
    TlsErrorState state = Tls().createErrorState();
    EXPECT_EQ(Tls().getProtocol(clientContext, &state), kTlsProtocolTLS12);
    EXPECT_NE(Tls().getCiphersuite(clientContext, &state), kTlsInvalidCiphersuite);

    const char message[] = "hello server";
    // sizeof counts the terminating zero, so 13 bytes travel and the received buffer can be
    // compared as a C string.
    EXPECT_EQ(Tls().write(clientContext, reinterpret_cast<const uint8_t*>(message), sizeof(message), &state),
              sizeof(message));
    uint8_t buffer[64] = {};
    EXPECT_EQ(Tls().read(serverContext, buffer, sizeof(buffer), &state), sizeof(message));
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), message);
    ASSERT_EQ(state.code, kTlsErrorNone);

    // After the server's close-notify the client reads nothing more.
    Tls().notifyClose(serverContext, &state);
    EXPECT_EQ(state.code, kTlsErrorNone);
    TlsErrorState closed = Tls().createErrorState();
    EXPECT_EQ(Tls().read(clientContext, buffer, sizeof(buffer), &closed), 0u);
    EXPECT_EQ(closed.code, kTlsErrorStreamClosed);
    // A second read with a fresh state shows that the closed condition lasts and is not reported
    // just once.
    TlsErrorState after = Tls().createErrorState();
    EXPECT_EQ(Tls().read(clientContext, buffer, sizeof(buffer), &after), 0u);
    EXPECT_EQ(after.code, kTlsErrorStreamClosed);
    Tls().freeContext(clientContext);
    Tls().freeContext(serverContext);
}

// A client context for an address host finishes the handshake only with a server certificate that
// lists the address.
TEST(TLSInterface, AClientContextForAnAddressChecksTheAddressEntries)
{
    TestCertificateAuthority& authority = TlsTestAuthority();
    TlsTestAnchorFile anchors(authority.GetRoot().certificatePEM);
    struct Case
    {
        const char* name;
        TestCertificate certificate;
        const char* host;
        // The flags expected from the client's handshake, compared with kTlsVerifyOther masked
        // out.
        uint32_t result;
    };
    const Case cases[] = {
        {"the IPv4 address listed", authority.IssueServerWithNames("loopback", {}, {"127.0.0.1"}), "127.0.0.1",
         kTlsVerifyOK},
        {"another IPv4 address listed", authority.IssueServerWithNames("loopback", {}, {"127.0.0.2"}), "127.0.0.1",
         kTlsVerifyNameMismatch},
        {"the address only as a DNS name", authority.IssueServerWithNames("127.0.0.1", {"127.0.0.1"}, {}), "127.0.0.1",
         kTlsVerifyNameMismatch},
        {"the IPv6 address listed", authority.IssueServerWithNames("loopback", {"known.test"}, {"::1"}), "::1",
         kTlsVerifyOK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own wire, so bytes left over from a refused handshake cannot reach the
        // next pair of contexts.
        TlsTestWire wire;
        TlsTestEnd clientEnd{&wire, false};
        TlsTestEnd serverEnd{&wire, true};
        TlsErrorState setup = Tls().createErrorState();
        TlsList* chain = TlsTestList(c.certificate.certificatePEM);
        TlsKey* key = Tls().keyParsePem(c.certificate.keyPEM.c_str(), c.certificate.keyPEM.size(), nullptr, 0, &setup);
        TlsContext* serverContext =
            Tls().createServerContext(Tls().defaultProtocols, TlsIOCallbacks{&TlsTestRead, &TlsTestWrite, &serverEnd},
                                      Tls().listGetRef(chain, &setup), Tls().keyGetRef(key, &setup), &setup);
        TlsContext* clientContext =
            Tls().createClientContext(Tls().defaultProtocols, TlsIOCallbacks{&TlsTestRead, &TlsTestWrite, &clientEnd},
                                      c.host, strlen(c.host), &setup);
        Tls().keyFree(key);
        Tls().listFree(chain);
        ASSERT_EQ(setup.code, kTlsErrorNone);
        ASSERT_NE(serverContext, nullptr);
        ASSERT_NE(clientContext, nullptr);
        // Overwritten in every round; the value from the last round is the one checked.
        uint32_t clientResult = kTlsVerifyFailed;
        for (int round = 0; round < 50; ++round)
        {
            TlsErrorState clientState = Tls().createErrorState();
            clientResult = Tls().processHandshake(clientContext, &clientState);
            TlsErrorState serverState = Tls().createErrorState();
            Tls().processHandshake(serverContext, &serverState);
            // Any code but would-block counts as finished, because a refused certificate may end
            // either side with an error. Unlike the loop in the previous test, this one does not
            // assert on the codes; only the verification result decides.
            if (clientState.code != kTlsErrorWouldBlock && serverState.code != kTlsErrorWouldBlock)
                break;
        }
        EXPECT_EQ(clientResult & ~kTlsVerifyOther, c.result) << std::hex << clientResult;
        // Both contexts are freed inside the pass, while the wire and the ends they point to still
        // exist.
        Tls().freeContext(clientContext);
        Tls().freeContext(serverContext);
    }
}
