#pragma once
// A shader as engine code outside the shader subsystem uses it: a named asset found by its name.
// The shader subsystem's class takes its place.
//
//   Shader* shader = FindShader("Sprites/Default");   // null when no such shader is loaded
#include "Runtime/BaseClasses/NamedObject.h"

class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;
};

// The loaded shader with exactly that name (the script mapper's lookup), or null. Main thread.
Shader* FindShader(const char* name);
