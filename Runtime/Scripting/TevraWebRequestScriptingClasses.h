#pragma once
// The handles on the web-request module's script classes and callbacks
// ("TevraEngine.TevraWebRequestModule.dll"): certificate validation, download handlers and
// redirects.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_TEVRA_WEB_REQUEST_SCRIPTING_CLASSES(X) \
    X(kRequiredMethodEntry, "TevraEngine.Networking", "CertificateHandler", "ValidateCertificateNative", certificateHandlerValidateCertificateNative) \
    X(kOptionalMethodEntry, "TevraEngine.Networking", "DownloadHandler", "ReceiveData", downloadHandlerReceiveData) \
    X(kOptionalMethodEntry, "TevraEngine.Networking", "DownloadHandler", "GetProgress", downloadHandlerGetProgress) \
    X(kOptionalMethodEntry, "TevraEngine.Networking", "DownloadHandler", "CompleteContent", downloadHandlerCompleteContent) \
    X(kOptionalMethodEntry, "TevraEngine.Networking", "DownloadHandler", "ReceiveContentLengthHeader", downloadHandlerReceiveContentLengthHeader) \
    X(kOptionalClassEntry, "TevraEngine.Networking", "TevraWebRequestAsyncOperation", nullptr, tevraWebRequestAsyncOperation) \
    X(kRequiredMethodEntry, "TevraEngineInternal", "WebRequestUtils", "RedirectTo", webRequestUtilsRedirectTo)
// clang-format on

struct TevraWebRequestScriptingClasses
{
    TEVRA_TEVRA_WEB_REQUEST_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const TevraWebRequestScriptingClasses& GetTevraWebRequestScriptingClasses();
void CreateTevraWebRequestScriptingClasses();
void DestroyTevraWebRequestScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetTevraWebRequestScriptingClassesTable();
