#pragma once
// A scripting manager loaded on the engine images and "FieldTests.dll" for the length of a test,
// with helpers that make script objects and run the plain stream both ways.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestImage.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class ScriptFieldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        const std::pair<const char*, int32_t> assemblies[] = {
            {"TevraEngine.dll", 2}, {fieldtests::kCoreModule, 2}, {fieldtests::kImage, 0}};
        for (const auto& [name, type] : assemblies)
        {
            names.push_back(core::string(name));
            types.push_back(type);
        }
        // The test images leave out core classes that these tests do not use.
        LogCapture quiet;
        m_Manager = CreateObjectFromCode<ManagedCodeManager>();
        m_Manager->SetAssemblies(names, types);
        m_Manager->AwakeFromLoad(kAwakeFromLoadFromCode);
    }
    void TearDown() override
    {
        // Objects loaded from files go first: they may hold the objects made in code.
        for (int32_t id : m_Loaded)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Loaded.clear();
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        m_Manager = nullptr;
        osk::Collect();
        osk::WaitForPendingFinalizers();
        fieldtests::ReleaseTestCurves();
    }

    template <class T>
    T* CreateEngineObject()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

    template <class T>
    static T* New(const char* className)
    {
        return static_cast<T*>(Scripting::NewObject(fieldtests::GetClass(className)).Get());
    }

    ManagedCodeManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
    // Instance IDs of objects loaded from files by the test, destroyed at its end.
    std::vector<int32_t> m_Loaded;
};
