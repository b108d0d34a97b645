#pragma once
// In a header, after an enum the runtime sees (declared in the source with OSK_DEFINE_ENUM,
// ClassDeclaration.h), in the enum's namespace:
//
//   enum class Mode : int32_t { Idle, Running };
//   OSK_ENUM(Mode);
//
// declares the enum's class, which osk::ClassOf finds through the enum's namespace.
namespace osk
{
struct Class;
}

#define OSK_ENUM(E) ::osk::Class* OskEnumClass(E*)
