#pragma once
// A compiled shader (ShaderCompiler.h) turned into the engine's stored shader: its description
// becomes the stored parsed form record by record, its five blob arrays the stored programs, and
// the shaders it names by name (fallback, dependencies, use-passes) are linked to it as
// dependency shaders, since a written shader looks its shaders up through that list alone.
//
//   ShaderCompileResult compiled;
//   if (CompileShaderFile(path, compiled)) {
//       Shader* shader = CreateCompiledShaderToWrite(compiled.shader, error);
//       ... writer.AddObject(*shader, localID); ... DestroySingleObject(shader);
//   }
#include <string>
#include <vector>

struct ShaderSourceCompiled;
struct SerializedShader;
struct StoredShaderPrograms;
struct ShaderLocalKeywordSpace;
class Shader;

// Fills form (replacing what it held) and programs from compiled. Variant keywords are created
// in space (global ones in its global map, local ones in its local map): space must be the keyword
// space of the shader that will hold form, so that its write finds them. Each pass's name table
// and keyword integer lists are built from those keywords; the variants' parameter lists stay
// empty (their program entries carry them). False with the reason when the blob arrays differ in
// length, a part lies outside the compressed blob, a variant names a blob entry its part does not
// have, or a keyword cannot be created.
bool ConvertCompiledShader(const ShaderSourceCompiled& compiled, ShaderLocalKeywordSpace& space,
                           SerializedShader& form, StoredShaderPrograms& programs, std::string& error);

// A registered shader, not awakened, holding the converted form and programs for writing; null
// with the reason. Destroy it with DestroySingleObject.
Shader* CreateCompiledShaderToWrite(const ShaderSourceCompiled& compiled, std::string& error);

// The names of the shaders a parsed form names: its fallback, each dependency's shader and the
// shader part of each use-pass ("<shader>/<pass>"), without repeats, in that order.
std::vector<std::string> GetShadersNamedBy(const SerializedShader& form);

// Gives every shader of the list the instance IDs of the shaders it names among the list, as its
// dependency shaders. False with the reason when a named shader is not in the list.
bool LinkShaderDependencies(const std::vector<Shader*>& shaders, std::string& error);
