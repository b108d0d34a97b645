#pragma once
// Internal-call body of TevraEngine.TextAsset: its text.
namespace osk
{
struct Object;
struct String;
} // namespace osk

// A new script string of the stored bytes (UTF-8, their stored length); a null or destroyed
// instance raises NullReferenceException with an empty message.
osk::String* TextAsset_get_text(osk::Object* self);
