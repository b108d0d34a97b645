#pragma once
// The TLS module registers first of all modules, from the registry itself, which sits below
// the modules and cannot name it: the module installs its registration here from a static
// initialiser. Without it (a build without the TLS module) an empty record is registered.
typedef void (*TLSModuleRegistrationFunction)();
void SetTLSModuleRegistration(TLSModuleRegistrationFunction registration);
