#include "Runtime/Export/Graphics/MaterialScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace MaterialScripting
{
void CreateWithShader(osk::Object* self, Shader& shader)
{
    Scripting::ConnectScriptingWrapperToObject(self, Material::CreateMaterial(&shader, 0));
}

void CreateWithMaterial(osk::Object* self, const Material& source)
{
    // A script's copy is its own ordinary material, whatever flags hid or kept the source.
    Scripting::ConnectScriptingWrapperToObject(self, Material::CreateMaterialFromMaterial(source, 0));
}

void CreateWithString(osk::Object* self)
{
    // Reported as the shader bindings always have, so that log filters keep matching.
    DebugStringToFile("Trying to create a material from string - this is no longer supported.",
                      "Runtime/Graphics/ShaderScriptBindings", __LINE__, kLogModeError);
    Scripting::ConnectScriptingWrapperToObject(self, Material::CreateMaterial(Shader::GetDefault(), 0));
}
} // namespace MaterialScripting
