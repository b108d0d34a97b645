// The GUI layer's hit test from script: a camera's layer answers through the engine, which finds
// no element; a null layer raises.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/GUILayer.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

class GUILayerScriptTest : public EngineObjectsTest
{
};

TEST_F(GUILayerScriptTest, ACamerasLayerAnswersThroughTheEngineAndANullLayerRaises)
{
    ::GameObject* gameObject = MakeGameObject("Eye");
    ASSERT_NE(AddComponent(*gameObject, "Camera"), nullptr);
    ::GUILayer* layer = static_cast<::GUILayer*>(AddComponent(*gameObject, "GUILayer"));
    ASSERT_NE(layer, nullptr);
    te::GUILayer* script = Wrap<te::GUILayer>(layer);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(te::GUILayer::HitTest(script, te::Vector2{1.0f, 1.0f}), nullptr) << "no element exists";
    EXPECT_EQ("System.NullReferenceException",
              CatchScriptException([&] { te::GUILayer::HitTest(nullptr, te::Vector2{1.0f, 1.0f}); }).className);
}
} // namespace
