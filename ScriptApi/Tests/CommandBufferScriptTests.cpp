// Command buffers made from script code against engine cameras: what a script buffer records
// lands in its engine buffer, a camera's event lists take and drop buffers through the script
// calls (with references of their own, so that a disposed script buffer stays attached), and bad
// arguments raise before anything is recorded or attached.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CameraEvent.h"
#include "ScriptApi/CoreModule/CommandBuffer.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;
using te::Rendering::CameraEvent;

// What a call raised, flattened to plain strings so that the tables can compare it with literals.
// A default-made value stands for a call that returned normally.
struct Raised
{
    std::string className; // empty: nothing raised
    std::string parameter;  // of an argument exception
    std::string message;
};

// Runs the body and turns a script exception into a Raised; any other C++ exception passes through
// to the test framework. The tables compare class names, so a call that returns without raising
// shows up as an empty name against, say, System.ArgumentNullException.
template <class Body>
Raised Catch(Body&& body)
{
    try
    {
        body();
    }
    catch (const osk::ScriptException& raised)
    {
        osk::Object* exception = raised.GetException();
        Raised result{osk::GetFullName(exception->klass), "", osk::GetExceptionMessage(exception)};
        // paramName exists on argument exceptions alone, so the class is checked before the
        // downcast; a System.NullReferenceException leaves parameter empty. Subclasses count too,
        // and a null name is skipped rather than converted.
        if (osk::IsSubclassOf(exception->klass, osk::Corlib().argumentException, false))
            if (osk::String* name = static_cast<osk::ArgumentException*>(exception)->paramName)
                result.parameter = osk::ToUtf8(name);
        return result;
    }
    return {};
}

te::Matrix4x4 Identity()
{
    te::Matrix4x4 matrix;
    // Only the four diagonal elements are assigned afterwards; the other twelve get their value
    // from here.
    std::memset(&matrix, 0, sizeof(matrix));
    matrix.m00 = matrix.m11 = matrix.m22 = matrix.m33 = 1.0f;
    return matrix;
}

class CommandBufferScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        ::GameObject* go = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Created.push_back(go->GetInstanceID());
        m_Camera = go->QueryComponent<::Camera>();
        m_Mesh = CreateObjectFromCode<::Mesh>(kMemMesh);
        m_Material = ::Material::CreateMaterial(nullptr, 0);
        m_Created.push_back(m_Mesh->GetInstanceID());
        m_Created.push_back(m_Material->GetInstanceID());
    }

    // Makes a script buffer as script code's new would: the allocation does not run the
    // constructor, so it is called by hand, and it is what gives m_Ptr its engine buffer. The
    // caller disposes of the result to give up that reference.
    static te::Rendering::CommandBuffer* NewBuffer()
    {
        auto* buffer = static_cast<te::Rendering::CommandBuffer*>(
            osk::AllocateObject(te::Rendering::CommandBuffer::GetClass()));
        te::Rendering::CommandBuffer::Ctor(buffer);
        return buffer;
    }
    // The engine buffer behind a script one. Dispose zeroes m_Ptr, so this gives null afterwards;
    // a test that needs the engine buffer past that point has to fetch it before and know that
    // another reference keeps it alive.
    static ::RenderingCommandBuffer* Engine(te::Rendering::CommandBuffer* buffer)
    {
        return reinterpret_cast<::RenderingCommandBuffer*>(buffer->m_Ptr);
    }
    const ::RenderEventsContext& Events() const { return m_Camera->GetRenderEvents(); }

    ::Camera* m_Camera = nullptr;
    ::Mesh* m_Mesh = nullptr;
    ::Material* m_Material = nullptr;
};

TEST_F(CommandBufferScriptTest, RecordedCommandsLandInTheEngineBufferAndClearEmptiesIt)
{
    te::Rendering::CommandBuffer* buffer = NewBuffer();
    ASSERT_NE(0, buffer->m_Ptr);
    EXPECT_EQ(0, te::Rendering::CommandBuffer::get_sizeInBytes(buffer));
    te::Rendering::CommandBuffer::set_name(buffer, osk::NewString("Outline"));
    EXPECT_EQ("Outline", osk::ToUtf8(te::Rendering::CommandBuffer::get_name(buffer)));

    te::Rendering::CommandBuffer::DrawMesh(buffer, Wrap<te::Mesh>(m_Mesh), Identity(), Wrap<te::Material>(m_Material));
    const te::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    te::Rendering::CommandBuffer::ClearRenderTarget(buffer, true, true, grey);
    // A mesh draw (kind word and 80 bytes), then a clear (kind word and 28 bytes).
    EXPECT_EQ(4 + 80 + 4 + 28, te::Rendering::CommandBuffer::get_sizeInBytes(buffer));
    const ::RenderingCommandBuffer& recorded = *Engine(buffer);
    ASSERT_EQ(1u, recorded.GetDrawEntries().size());
    EXPECT_EQ(m_Mesh->GetInstanceID(), recorded.GetDrawEntries()[0].meshInstanceID);
    ASSERT_EQ(1u, recorded.GetMaterials().size());
    EXPECT_EQ(m_Material->GetInstanceID(), recorded.GetMaterials()[0]);
    uint32_t clearFlags = 0;
    // Steps over the mesh draw (4 + 80 bytes), the clear's kind word (4) and the first 16 bytes of
    // its payload, so the flags sit at bytes 104 to 107 of the 116 recorded. They are copied out
    // rather than read through a cast pointer, as byte data promises no alignment. A change to
    // either command's layout moves this offset and the size expected above.
    std::memcpy(&clearFlags, recorded.GetData().data() + 4 + 80 + 4 + 16, sizeof(clearFlags));
    EXPECT_EQ(3u, clearFlags) << "colour and depth";

    te::Rendering::CommandBuffer::Clear(buffer);
    EXPECT_EQ(0, te::Rendering::CommandBuffer::get_sizeInBytes(buffer));
    EXPECT_EQ("Outline", osk::ToUtf8(te::Rendering::CommandBuffer::get_name(buffer)));
    te::Rendering::CommandBuffer::Dispose(buffer);
    EXPECT_EQ(0, buffer->m_Ptr);
    te::Rendering::CommandBuffer::Dispose(buffer); // a second time does nothing
}

// Runs each bad call from a table and expects the same exception class with the name of the
// offending parameter; for a disposed buffer that name is _tevra_self, the buffer itself. The
// lambdas capture by reference, so the locals they use are declared before the table and outlive
// it.
TEST_F(CommandBufferScriptTest, BadRecordingArgumentsRaiseAndRecordNothing)
{
    te::Rendering::CommandBuffer* buffer = NewBuffer();
    te::Rendering::CommandBuffer* disposed = NewBuffer();
    te::Rendering::CommandBuffer::Dispose(disposed);
    ::Mesh* gone = CreateObjectFromCode<::Mesh>(kMemMesh);
    // Wrapped while the mesh is still alive, then destroyed: the script object outlives its engine
    // mesh and must be refused just as null is. The raw pointer is dead after the next line, and
    // only goneMesh is used from there.
    te::Mesh* goneMesh = Wrap<te::Mesh>(gone);
    DestroySingleObject(gone);
    te::Mesh* mesh = Wrap<te::Mesh>(m_Mesh);
    te::Material* material = Wrap<te::Material>(m_Material);
    const te::Matrix4x4 matrix = Identity();

    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* parameter;
    } cases[] = {
        {"null mesh", [&] { te::Rendering::CommandBuffer::DrawMesh(buffer, nullptr, matrix, material); }, "mesh"},
        {"destroyed mesh", [&] { te::Rendering::CommandBuffer::DrawMesh(buffer, goneMesh, matrix, material); },
         "mesh"},
        {"null material", [&] { te::Rendering::CommandBuffer::DrawMesh(buffer, mesh, matrix, nullptr); }, "material"},
        {"null renderer", [&] { te::Rendering::CommandBuffer::DrawRenderer(buffer, nullptr, material); }, "renderer"},
        {"null blit source", [&] { te::Rendering::CommandBuffer::Blit(buffer, nullptr, nullptr); }, "source"},
        {"disposed buffer", [&] { te::Rendering::CommandBuffer::DrawMesh(disposed, mesh, matrix, material); },
         "_tevra_self"},
        {"disposed buffer's size", [&] { te::Rendering::CommandBuffer::get_sizeInBytes(disposed); }, "_tevra_self"},
    };
    for (const auto& c : cases)
    {
        const Raised raised = Catch(c.call);
        EXPECT_EQ("System.ArgumentNullException", raised.className) << c.what;
        EXPECT_EQ(c.parameter, raised.parameter) << c.what;
    }
    // Five of the calls went to this buffer. The null material one had a valid mesh and matrix, so
    // a size still at 0 shows that the draw checks its material before it writes a byte.
    EXPECT_EQ(0, te::Rendering::CommandBuffer::get_sizeInBytes(buffer));
    te::Rendering::CommandBuffer::Dispose(buffer);
}

// Follows the reference count of first through its attachments: 1 when made, 3 after two adds, 4
// while a listed script object shares it, 3 once that is disposed, 2 after the removal at one
// event and 1 after the other event is emptied.
TEST_F(CommandBufferScriptTest, ACameraTakesListsAndDropsBuffersByEvent)
{
    te::Camera* camera = Wrap<te::Camera>(m_Camera);
    te::Rendering::CommandBuffer* first = NewBuffer();
    te::Rendering::CommandBuffer* second = NewBuffer();
    const int32_t opaque = static_cast<int32_t>(CameraEvent::AfterForwardOpaque);
    const int32_t effects = static_cast<int32_t>(CameraEvent::BeforeImageEffects);
    te::Camera::AddCommandBuffer(camera, opaque, first);
    te::Camera::AddCommandBuffer(camera, opaque, second);
    te::Camera::AddCommandBuffer(camera, effects, first);
    EXPECT_EQ(3, te::Camera::get_commandBufferCount(camera));
    EXPECT_TRUE(m_Camera->HasAnyCommandBuffers());
    EXPECT_EQ(3, Engine(first)->GetRefCount()) << "the script object's and one per list entry";

    // The event's buffers in order, each a script object of its own over the same engine buffer.
    osk::Array* listed = te::Camera::GetCommandBuffers(camera, opaque);
    ASSERT_NE(nullptr, listed);
    ASSERT_EQ(2u, listed->length);
    auto* firstListed = static_cast<te::Rendering::CommandBuffer*>(osk::GetArrayElement(listed, 0));
    auto* secondListed = static_cast<te::Rendering::CommandBuffer*>(osk::GetArrayElement(listed, 1));
    EXPECT_NE(first, firstListed);
    EXPECT_EQ(first->m_Ptr, firstListed->m_Ptr);
    EXPECT_EQ(second->m_Ptr, secondListed->m_Ptr);
    // Only the opaque list was asked for, so one new script object refers to first, although it is
    // attached at two events: 3 + 1 = 4.
    EXPECT_EQ(4, Engine(first)->GetRefCount());
    // The listed objects hold references of their own and have to be disposed of, or the count of
    // 1 expected for first further down would be 2.
    te::Rendering::CommandBuffer::Dispose(firstListed);
    te::Rendering::CommandBuffer::Dispose(secondListed);
    EXPECT_EQ(0u, te::Camera::GetCommandBuffers(camera, static_cast<int32_t>(CameraEvent::AfterSkybox))->length);

    // Removing by any script object of the buffer; only that event's entries go.
    te::Camera::RemoveCommandBuffer(camera, opaque, first);
    ASSERT_EQ(1u, Events().GetCommandBuffers(opaque).size());
    EXPECT_EQ(Engine(second), Events().GetCommandBuffers(opaque)[0]);
    EXPECT_EQ(1u, Events().GetCommandBuffers(effects).size());
    te::Camera::RemoveCommandBuffers(camera, effects);
    EXPECT_TRUE(Events().GetCommandBuffers(effects).empty());
    EXPECT_EQ(1, te::Camera::get_commandBufferCount(camera));
    EXPECT_EQ(1, Engine(first)->GetRefCount());

    // A disposed script buffer stays attached: the camera holds its own reference.
    ::RenderingCommandBuffer* attached = Engine(second);
    te::Rendering::CommandBuffer::Dispose(second);
    ASSERT_EQ(1u, Events().GetCommandBuffers(opaque).size());
    EXPECT_EQ(attached, Events().GetCommandBuffers(opaque)[0]);
    // The list entry's reference is the last one, so attached must not be used after the removal
    // below.
    EXPECT_EQ(1, attached->GetRefCount());
    te::Camera::RemoveAllCommandBuffers(camera);
    EXPECT_EQ(0, te::Camera::get_commandBufferCount(camera));
    EXPECT_FALSE(m_Camera->HasAnyCommandBuffers());
    te::Rendering::CommandBuffer::Dispose(first);
}

TEST_F(CommandBufferScriptTest, BadCameraArgumentsRaiseAndLeaveTheListsAlone)
{
    te::Camera* camera = Wrap<te::Camera>(m_Camera);
    te::Rendering::CommandBuffer* buffer = NewBuffer();
    te::Rendering::CommandBuffer* disposed = NewBuffer();
    te::Rendering::CommandBuffer::Dispose(disposed);
    const int32_t opaque = static_cast<int32_t>(CameraEvent::AfterForwardOpaque);
    // One good attachment gives the failing calls something to damage: an entry count of 1 and a
    // reference count of 2 that must both still hold at the end.
    te::Camera::AddCommandBuffer(camera, opaque, buffer);

    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* exception;
        // System.ArgumentOutOfRangeException is an argument exception as well, so Catch would copy
        // a parameter name if it carried one; the empty string expects that it does not.
        const char* parameter; // of an ArgumentNullException
    } cases[] = {
        {"add at -1", [&] { te::Camera::AddCommandBuffer(camera, -1, buffer); }, "System.ArgumentOutOfRangeException",
         ""},
        {"add at 25", [&] { te::Camera::AddCommandBuffer(camera, 25, buffer); }, "System.ArgumentOutOfRangeException",
         ""},
        {"add null", [&] { te::Camera::AddCommandBuffer(camera, opaque, nullptr); }, "System.ArgumentNullException",
         "buffer"},
        {"add disposed", [&] { te::Camera::AddCommandBuffer(camera, opaque, disposed); },
         "System.ArgumentNullException", "buffer"},
        {"remove at 25", [&] { te::Camera::RemoveCommandBuffer(camera, 25, buffer); },
         "System.ArgumentOutOfRangeException", ""},
        {"remove null", [&] { te::Camera::RemoveCommandBuffer(camera, opaque, nullptr); },
         "System.ArgumentNullException", "buffer"},
        {"remove event 25", [&] { te::Camera::RemoveCommandBuffers(camera, 25); }, "System.ArgumentOutOfRangeException",
         ""},
        {"list event -1", [&] { te::Camera::GetCommandBuffers(camera, -1); }, "System.ArgumentOutOfRangeException",
         ""},
        {"null camera", [&] { te::Camera::AddCommandBuffer(nullptr, opaque, buffer); },
         "System.NullReferenceException", ""},
    };
    for (const auto& c : cases)
    {
        const Raised raised = Catch(c.call);
        EXPECT_EQ(c.exception, raised.className) << c.what;
        EXPECT_EQ(c.parameter, raised.parameter) << c.what;
        // Asserted inside the loop so that the first call to change the number of entries ends the
        // test under its own name, before later cases run on altered lists.
        ASSERT_EQ(1, te::Camera::get_commandBufferCount(camera)) << c.what;
    }
    EXPECT_NE(std::string::npos, Catch([&] { te::Camera::AddCommandBuffer(camera, 25, buffer); }).message.find("25"));
    // The script object's reference and that of its single entry: a failed add that took a
    // reference before checking the event and kept it would leave 3 or more.
    EXPECT_EQ(2, Engine(buffer)->GetRefCount());
    te::Camera::RemoveAllCommandBuffers(camera);
    te::Rendering::CommandBuffer::Dispose(buffer);
}
} // namespace
