#pragma once
// Internal-call bodies of TevraEngine.Component: its transform, its game object and the fast
// component query on its game object.
namespace osk
{
struct Object;
}

osk::Object* Component_get_transform(osk::Object* self);
osk::Object* Component_get_gameObject(osk::Object* self);
void Component_GetComponentFastPath(osk::Object* self, osk::Object* type, void* oneFurtherThanResultValue);
