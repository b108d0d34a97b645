#pragma once
// Which sub-shader of a replacement shader draws a material (by the replacement tag, which the
// material may override), and an object's world matrix set together with its winding.
#include <cstdint>

class Matrix4x4f;
class Shader;
class SharedMaterialData;

// Without a replacement shader: the shader's active sub-shader. Otherwise the replacement's first
// sub-shader whose tag has the value the material overrides it with, or the shader's own value;
// -1 when the shader does not carry the tag or no sub-shader matches.
int SelectReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag,
                               const SharedMaterialData& material);
int FindReplacementSubShader(const Shader& shader, const Shader* replacement, int32_t tag, int32_t value);
// The device's world matrix, then its winding inverted when the transform type has the odd
// negative scale bit.
void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
