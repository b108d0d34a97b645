#pragma once
// Internal-call body of TevraEngine.Resources: loading a resource by path and script type.
namespace osk
{
struct Object;
struct String;
} // namespace osk

// A null type raises ArgumentNullException for "systemTypeInstance" before any lookup; a null
// path is the empty path.
osk::Object* Resources_Load(osk::String* path, osk::Object* systemTypeInstance);
