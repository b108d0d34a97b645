#include "Runtime/Shaders/ShaderErrors.h"

void HandleShaderErrors()
{
    // No shader is compiled or prepared in this build: no error waits to be reported.
}
