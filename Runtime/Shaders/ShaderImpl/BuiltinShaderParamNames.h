#pragma once
// The names of the shader parameters that the graphics device supplies itself: built-in
// vectors, matrices and textures. A name found here is addressed by its table index (the slot of
// its value in the device's built-in parameter store) instead of by an interned name. Each table
// holds its canonical names (index = position), aliases (other names of an index) and array names
// (the base name of an array, naming its first element). Built by the start-up of the property
// names (FastPropertyName.h) and read without a lock until shutdown.
#include <cstdint>

inline constexpr int kBuiltinVectorParamCount = 121;
inline constexpr int kBuiltinMatrixParamCount = 21;
inline constexpr int kBuiltinTextureCount = 26;

// Name to index; false when the table does not hold the name.
bool FindBuiltinVectorParam(const char* name, int32_t& index);
bool FindBuiltinMatrixParam(const char* name, int32_t& index);
bool FindBuiltinTexture(const char* name, int32_t& index);
// Index to canonical name; "<noninit>" past the canonical list.
const char* GetBuiltinVectorParamName(int32_t index);
const char* GetBuiltinMatrixParamName(int32_t index);
const char* GetBuiltinTextureName(int32_t index);
// The number of consecutive slots that the index's name covers (1 unless it starts an array).
uint16_t GetBuiltinVectorParamArraySize(int32_t index);
uint16_t GetBuiltinMatrixParamArraySize(int32_t index);

void BuildBuiltinShaderParamNames();
void ClearBuiltinShaderParamNames();
