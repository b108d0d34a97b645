#pragma once
// Test support: content shaders, and shaders a test writes as source, loaded as the player loads
// them, for the render loops' pictures on the OpenGL ES device.
#include <string>
#include <vector>
#include "DataBuilder/CompiledShaderAsset.h"
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Shaders/Shader.h"

// The content shaders as the player loads them: compiled, written, read back and linked.
inline bool LoadContentShadersGLES(const std::vector<const char*>& files, std::vector<Shader*>& loaded, std::string& error)
{
    for (const char* file : files)
    {
        ShaderCompileResult compiled;
        if (!CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + file, compiled))
        {
            error = std::string("compiling ") + file;
            for (const std::string& line : compiled.errors)
                error += "\n" + line;
            return false;
        }
        Shader* source = CreateCompiledShaderToWrite(compiled.shader, error);
        if (source == nullptr)
            return false;
        BinaryWrite writer;
        source->VirtualTransfer(writer);
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        BinaryRead reader(writer.GetData(), writer.GetSize());
        shader->VirtualTransfer(reader);
        DestroySingleObject(source);
        loaded.push_back(shader);
        if (reader.HasError())
        {
            error = std::string("reading ") + file;
            return false;
        }
    }
    if (!LinkShaderDependencies(loaded, error))
        return false;
    for (Shader* shader : loaded)
        shader->AwakeOnLoadingThread();
    for (Shader* shader : loaded)
    {
        if (shader->IsBuildPending())
            shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    }
    return true;
}


// A shader the test writes as source (`file` names it in the errors), loaded as the player loads
// it: compiled, written, read back, linked and awakened; nullptr with the error on a failure.
inline Shader* LoadSourceShaderGLES(const char* file, const std::string& text, std::string& error)
{
    ShaderCompileResult compiled;
    if (!CompileShaderSource(file, text, compiled))
    {
        error = std::string("compiling ") + file;
        for (const std::string& line : compiled.errors)
            error += "\n" + line;
        return nullptr;
    }
    Shader* source = CreateCompiledShaderToWrite(compiled.shader, error);
    if (source == nullptr)
        return nullptr;
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    DestroySingleObject(source);
    Shader* shader = NewObjectUnregistered<Shader>();
    Object::AllocateInstanceIDAndRegister(shader);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    shader->VirtualTransfer(reader);
    std::vector<Shader*> loaded{shader};
    if (reader.HasError() || !LinkShaderDependencies(loaded, error))
    {
        if (error.empty())
            error = std::string("reading ") + file;
        DestroySingleObject(shader);
        return nullptr;
    }
    shader->AwakeOnLoadingThread();
    if (shader->IsBuildPending())
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    return shader;
}
