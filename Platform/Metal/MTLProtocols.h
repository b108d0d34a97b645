#pragma once
// Protocol queries without an object: whether a protocol (or a descriptor class) declares a
// message on the running system. The back end asks this of MTLFunction (setLabel:) and
// MTLBlitCommandEncoder (optimizeContentsForGPUAccess:) while it fills its capabilities.
// Messages that came with a later iOS version answer false below it; a profile can also take
// any message away ("MTLFunction.setLabel:").
bool MTLProtocolDeclaresSelector(const char* protocol, const char* selector);

// Whether a method was added to the class at run time (MTLClass::addMethod).
bool MTLClassHasAddedMethod(const char* protocol, const char* selector);
