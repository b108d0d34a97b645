#pragma once
// The DER bytes of the first certificate of a PEM text, as tests compare them with what a
// handler is shown.
#include <cstdint>
#include <string>
#include <vector>
#include "Modules/TLS/TLSInterface.h"

inline std::vector<uint8_t> CertificateTestDer(const std::string& pem)
{
    const TlsInterface& tls = GetTlsInterface();
    TlsErrorState state = tls.createErrorState();
    TlsList* list = tls.listCreate(&state);
    tls.listAppendPem(list, pem.c_str(), pem.size() + 1, &state);
    const TlsCertificateRef certificate = tls.listGetCertificate(tls.listGetRef(list, &state), 0, &state);
    std::vector<uint8_t> der(tls.certificateExportDer(certificate, nullptr, 0, &state));
    tls.certificateExportDer(certificate, der.data(), der.size(), &state);
    tls.listFree(list);
    return der;
}
