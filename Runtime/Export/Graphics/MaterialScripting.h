#pragma once
// The engine side of script-constructed materials: each makes a material and binds the script
// object under construction to it.
//
//   MaterialScripting::CreateWithShader(self, shader);   // shader checked by the caller
namespace osk
{
struct Object;
}
class Material;
class Shader;

namespace MaterialScripting
{
// A new material of the shader.
void CreateWithShader(osk::Object* self, Shader& shader);
// A copy of the source: its shader, name, keywords, settings and saved values; no hide flags.
void CreateWithMaterial(osk::Object* self, const Material& source);
// Refused with an error; the script object gets a material of the error shader all the same.
void CreateWithString(osk::Object* self);
} // namespace MaterialScripting
