#pragma once
// The routine tables of the transfer kinds built in this engine, each filled by its own source.
struct TransferFunctionScriptingTraits;

TransferFunctionScriptingTraits* CreateBinaryReadScriptingTraits();
TransferFunctionScriptingTraits* CreateBinaryWriteScriptingTraits();
TransferFunctionScriptingTraits* CreatePPtrRemapScriptingTraits();
TransferFunctionScriptingTraits* CreateTypeTreeGenerateScriptingTraits();
TransferFunctionScriptingTraits* CreateSafeBinaryReadScriptingTraits();
