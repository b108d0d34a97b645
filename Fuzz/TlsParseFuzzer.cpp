// Certificate and key bytes as a peer or a file presents them, through the TLS table's parsers:
// the first byte chooses PEM or DER, certificate list or private key.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Modules/TLS/TLSInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const TlsInterface& tls = GetTlsInterface();
    // Only the low two bits count: 0 is a PEM list, 1 a DER list, 2 a PEM key and 3 a DER key, so
    // a first byte of 0x06 selects a PEM key.
    const uint8_t mode = data[0] & 3;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    TlsErrorState state = tls.createErrorState();
    if (mode == 0 || mode == 1)
    {
        TlsList* list = tls.listCreate(&state);
        if (mode == 0)
            tls.listAppendPem(list, reinterpret_cast<const char*>(bytes), count, &state);
        else
            tls.listAppendDer(list, bytes, count, &state);
        // A fresh state, so that an error the append left in `state` is not carried into the
        // lookups.
        TlsErrorState lookup = tls.createErrorState();
        const TlsListRef ref = tls.listGetRef(list, &lookup);
        // Stops at the first invalid reference and exports at most eight certificates.
        for (size_t i = 0; i < 8; ++i)
        {
            const TlsCertificateRef certificate = tls.listGetCertificate(ref, i, &lookup);
            if (certificate == tls.invalidReference)
                break;
            // The call without a buffer gives the length to allocate; the second call fills
            // exactly that many bytes.
            std::vector<uint8_t> der(tls.certificateExportDer(certificate, nullptr, 0, &lookup));
            if (!der.empty())
                tls.certificateExportDer(certificate, der.data(), der.size(), &lookup);
        }
        tls.listFree(list);
    }
    else
    {
        // Only the PEM form is given a password.
        TlsKey* key = mode == 2 ? tls.keyParsePem(reinterpret_cast<const char*>(bytes), count, "pw", 2, &state)
                                : tls.keyParseDer(bytes, count, nullptr, 0, &state);
        tls.keyFree(key);
    }
    return 0;
}
