#pragma once
// Declaration options for the serialization marker attributes (SerializationAttributes.cpp):
//
//   OSK_FIELD(m_Secret, osk::kPrivate, TevraEngine::kSerializeField);   // a private field stored
//   OSK_FIELD(m_Shape, TevraEngine::kSerializeReference);               // held by reference
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/EngineAttributes.h"

namespace TevraEngine
{
osk::Class* GetSerializeReferenceClass();

inline constexpr osk::MemberOption kSerializeField = osk::WithAttribute(&GetSerializeFieldClass);
inline constexpr osk::MemberOption kSerializeReference = osk::WithAttribute(&GetSerializeReferenceClass);
} // namespace TevraEngine
