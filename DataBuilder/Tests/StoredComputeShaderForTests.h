#pragma once
// Loads compiled compute kernels the way a file load does: both variants (GLES and Metal) are
// written in a compute shader's stored form, then read into a new asset made under
// `instanceID` (0 for a fresh one). The caller names and awakens the asset it gets.
#include <gtest/gtest.h>
#include <cstdint>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/ComputeShader.h"

inline ComputeShader* ReadStoredComputeShaderForTests(const ComputeCompileResult& compiled, const char* name,
                                                      int32_t instanceID)
{
    const auto make = [](int32_t id)
    {
        return static_cast<ComputeShader*>(Object::CreateByType(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), id,
                                                                kMemBaseObject, kCreateObjectDefault));
    };
    ComputeShader* written = make(0);
    written->SetName(name);
    written->GetVariants().push_back(compiled.gles);
    written->GetVariants().push_back(compiled.metal);
    BinaryWrite writer;
    written->VirtualTransfer(writer);
    DestroySingleObject(written);
    ComputeShader* shader = make(instanceID);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    shader->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    return shader;
}
