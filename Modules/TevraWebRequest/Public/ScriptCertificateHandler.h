#pragma once
// The certificate handler of a script object (a TevraEngine.Networking.CertificateHandler or a
// subclass): it asks the object's ValidateCertificateNative with the leaf certificate's DER
// bytes, on the thread the transport asks from, inside a thread-attach scope. A script
// exception, a script object already collected or a missing runtime refuse the certificate and
// are logged. The handler follows its script object weakly: the script side keeps the object
// alive, and the object's Dispose (or finaliser) drops the reference it holds.
#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptCertificateHandler : public CertificateHandler
{
public:
    // A handler for the script object, stored in the object's native handle (its first field),
    // which owns the one reference it starts with. Null (logged) for a null object, an object of
    // another class, an object that already has a handler, or before the web-request module's
    // script classes are loaded. Main thread.
    static ScriptCertificateHandler* Create(ScriptingObjectPtr scriptHandler);

    bool Validate(TlsListRef certificates) override;
    ~ScriptCertificateHandler() override;

private:
    ScriptCertificateHandler(ScriptingObjectPtr scriptHandler, ScriptingMethodPtr validate);

    ScriptingGCHandle m_ScriptHandler;
    ScriptingMethodPtr m_Validate;
};
