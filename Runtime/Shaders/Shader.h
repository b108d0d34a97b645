#pragma once
// A shader as engine code outside the shader subsystem uses it: a named asset found by its name,
// and the two built-in shaders found through the built-in resources. The shader subsystem's
// class takes its place.
//
//   Shader* shader = FindShader("Sprites/Default");   // null when no such shader is loaded
//   Shader* error = Shader::GetDefault();             // what broken shaders draw with
//
// There is no runtime shader yet: the error shader is only found and remembered here; making its
// runtime shader the default one of every shader is the shader subsystem's.
#include "Runtime/BaseClasses/NamedObject.h"

class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)

    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    // A remembered built-in shader that leaves the object tables is forgotten, so that the next
    // request looks it up again instead of handing out a destroyed object.
    void CleanupBeforeDestroy() override;

    // The error shader, "Internal-ErrorShader.shader" of the built-in resources, looked up on the
    // first call and remembered. Null when the built-in resources cannot give it (the table logs
    // why); the next call then asks again. Main thread.
    static Shader* GetDefault();
    // The error shader when it was found, without looking it up.
    static Shader* GetDefaultCached();
    // The graphics start-up's step: GetDefault.
    static Shader* LoadDefault();
    // "Internal-Clear.shader", looked up on the first call and remembered apart from the error
    // shader. Main thread.
    static Shader* GetClearShader();
    // The graphics clean-up's step: forgets the error and the clear shader, so that both are
    // looked up again after the next start-up (the error shader has no compiled data to release).
    static void UnloadDefault();
};

// The loaded shader with exactly that name (the script mapper's lookup), or null. Main thread.
Shader* FindShader(const char* name);
