/*
 * Puts the transport's question about a server certificate to a script object. Create checks the
 * object and links the two both ways: the object's first field holds the native handler, and the
 * handler holds the object weakly. Validate then runs once per question: it exports the leaf's
 * bytes, attaches the thread, resolves the object, copies the bytes into a script array and
 * invokes the script method. Each failure it detects on that path returns false, so the
 * certificate is refused.
 */
#include "Modules/TevraWebRequest/Public/ScriptCertificateHandler.h"
#include <cstring>
#include <vector>
#include "Modules/TLS/TLSInterface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Runtime/Scripting/TevraWebRequestScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace
{
// The script object's native handle: its first field.
intptr_t& ScriptCertificateHandleField(ScriptingObjectPtr object)
{
    // The field lies right behind the object header, so the script class must keep its handle
    // first; the reference returned lets Create write it in place.
    return *reinterpret_cast<intptr_t*>(reinterpret_cast<uint8_t*>(object.Get()) + sizeof(osk::Object));
}

// The leaf's DER bytes; empty when the list holds no readable certificate.
std::vector<uint8_t> ScriptCertificateLeafBytes(TlsListRef certificates)
{
    const TlsInterface& tls = GetTlsInterface();
    TlsErrorState state = tls.createErrorState();
    const TlsCertificateRef leaf = tls.listGetCertificate(certificates, 0, &state);
    if (state.code != kTlsErrorNone)
        return {};
    // With no buffer the export only reports the size; the second call below fills a vector of
    // exactly that size.
    const size_t size = tls.certificateExportDer(leaf, nullptr, 0, &state);
    if (state.code != kTlsErrorNone || size == 0)
        return {};
    std::vector<uint8_t> bytes(size);
    tls.certificateExportDer(leaf, bytes.data(), bytes.size(), &state);
    if (state.code != kTlsErrorNone)
        return {};
    return bytes;
}
} // namespace

ScriptCertificateHandler::ScriptCertificateHandler(ScriptingObjectPtr scriptHandler, ScriptingMethodPtr validate)
    : m_Validate(validate)
{
    // A strong handle would keep the object reachable, and its finaliser could never run to drop
    // the native reference.
    m_ScriptHandler.AcquireWeak(scriptHandler);
}

ScriptCertificateHandler::~ScriptCertificateHandler()
{
    m_ScriptHandler.ReleaseAndClear();
}

ScriptCertificateHandler* ScriptCertificateHandler::Create(ScriptingObjectPtr scriptHandler)
{
    const ScriptingMethodPtr validate = GetTevraWebRequestScriptingClasses().certificateHandlerValidateCertificateNative;
    FAIL_IF_V(validate == nullptr, nullptr,
              "TevraWebRequest: certificate handlers need the web request module's script classes");
    FAIL_IF_V(!scriptHandler, nullptr, "TevraWebRequest: a certificate handler needs a script object");
    FAIL_IF_V(!Scripting::IsSubclassOf(Scripting::GetObjectClass(scriptHandler), Scripting::GetMethodClass(validate)),
              nullptr, "TevraWebRequest: the object '%s' is no certificate handler",
              Scripting::GetClassName(Scripting::GetObjectClass(scriptHandler)));
    intptr_t& handle = ScriptCertificateHandleField(scriptHandler);
    FAIL_IF_V(handle != 0, nullptr, "TevraWebRequest: the script certificate handler already has a native handler");
    ScriptCertificateHandler* handler = TEVRA_NEW(ScriptCertificateHandler, kMemWebRequest)(scriptHandler, validate);
    // Stored as the base pointer, so that reading the field back as a CertificateHandler gives the
    // right address.
    handle = reinterpret_cast<intptr_t>(static_cast<CertificateHandler*>(handler));
    return handler;
}

bool ScriptCertificateHandler::Validate(TlsListRef certificates)
{
    const ScriptingDomainPtr domain = Scripting::GetDomain();
    FAIL_IF_V(domain == nullptr, false,
              "TevraWebRequest: the server certificate is refused: no scripting runtime to ask");
    const std::vector<uint8_t> der = ScriptCertificateLeafBytes(certificates);
    FAIL_IF_V(der.empty(), false, "TevraWebRequest: the server certificate is refused: its bytes could not be read");
    // From here on script objects are held and called, which needs the thread attached; reading
    // the DER bytes above did not.
    ScriptingThreadAttachScope attach(domain);
    const ScriptingObjectPtr scriptHandler = m_ScriptHandler.Resolve();
    FAIL_IF_V(!scriptHandler, false,
              "TevraWebRequest: the server certificate is refused: its certificate handler is gone");
    ScriptingArrayPtr bytes =
        Scripting::NewArray(GetCommonScriptingClasses()->byteClass, 1, static_cast<int32_t>(der.size()));
    FAIL_IF_V(bytes == nullptr, false, "TevraWebRequest: the server certificate is refused: no room for its bytes");
    // The array has one byte element for each DER byte, so the copy fills it exactly.
    memcpy(Scripting::GetArrayElementPtr(bytes, 0, 1), der.data(), der.size());
    ScriptingInvocation invocation(scriptHandler, m_Validate);
    invocation.logException = false; // logged below, with what failed
    invocation.AddArray(bytes);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    const bool accepted = invocation.InvokeBool(&exception);
    // Checked before accepted is used: after an exception that value is no answer.
    if (exception != SCRIPTING_NULL)
    {
        Scripting::LogException(exception, 0, "TevraWebRequest certificate validation failed: ");
        return false;
    }
    return accepted;
}
