// A camera that copies another's orthographic size every frame, and the model carousel: one
// selected model shown and spinning while the carousel is shown, all hidden otherwise.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Cards/ModelCarousel.h"
#include "Game/Interface/Elements/OrthoSizeFollower.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
namespace te = TevraEngine;

// The fixture keeps the native models and the companion in fields, so a test can check their state
// directly instead of asking the carousel.
class CarouselAndFollowerTest : public GameSceneTest
{
protected:
    te::Camera* CameraOn(const char* name)
    {
        return Wrap<te::Camera>(AddComponent(*MakeGameObject(name), "Camera"));
    }
    // Three models, all active.
    Game::ModelCarousel* MakeCarousel()
    {
        // The length has to match models[3], because the loop below fills both by the same index.
        osk::Array* array = osk::NewArray(te::GameObject::GetClass(), 3);
        for (int i = 0; i < 3; ++i)
        {
            models[i] = MakeGameObject("Model");
            osk::ArrayElements<te::GameObject*>(array)[i] = Wrap<te::GameObject>(models[i]);
        }
        ::GameObject& holder = *MakeGameObject("Carousel");
        companion = AddProbe(*MakeGameObject("Companion"));
        // The component is added first and its fields filled afterwards, so MakeCarousel must
        // return before a test runs a frame or calls the carousel.
        auto* carousel = AddGame<Game::ModelCarousel>(holder, "ModelCarousel");
        carousel->models = array;
        carousel->companion = Wrap<te::Behaviour>(companion);
        // At 0.02 s a frame, 90 degrees a second turns a model by 1.8 degrees each frame.
        carousel->spin = te::Vector3{0.0f, 90.0f, 0.0f};
        return carousel;
    }
    std::vector<bool> Active()
    {
        std::vector<bool> active;
        for (::GameObject* model : models)
            active.push_back(model->IsActive());
        return active;
    }

    ::GameObject* models[3] = {};
    ScriptApiProbe* companion = nullptr;
};

TEST_F(CarouselAndFollowerTest, AFollowerCopiesTheSourceCamerasSizeEveryFrame)
{
    te::Camera* main = CameraOn("Main");
    te::Camera* overlay = CameraOn("Overlay");
    // The two sizes start out different, so the overlay can reach 7.5 only by being written to.
    te::Camera::set_orthographicSize(main, 7.5f);
    te::Camera::set_orthographicSize(overlay, 2.0f);
    auto* follower = AddGame<Game::OrthoSizeFollower>(*MakeGameObject("Follower"), "OrthoSizeFollower");
    follower->ownCamera = overlay;
    follower->source = main; // any component on the followed camera's object
    RunFrame();
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(overlay), 7.5f);
    // A second value tells copying every frame apart from copying once at the start.
    te::Camera::set_orthographicSize(main, 3.25f);
    RunFrame();
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(overlay), 3.25f);
    // A source without a camera changes nothing.
    follower->source = follower;
    // The main camera moves on to 9, so a follower still copying it would be noticed; the overlay
    // has to stay at 3.25.
    te::Camera::set_orthographicSize(main, 9.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(overlay), 3.25f);
}

TEST_F(CarouselAndFollowerTest, SelectingWhileHiddenRemembersTheModelUntilShown)
{
    Game::ModelCarousel* carousel = MakeCarousel();
    carousel->SetShown(false);
    // A collection runs between hiding and the later steps, which then rely on the references held
    // in the carousel's fields.
    osk::Collect();
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(companion->GetEnabled());
    carousel->Select(1);
    EXPECT_EQ(carousel->selected, 1);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));

    carousel->SetShown(true);
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(companion->GetEnabled());
    carousel->Select(2);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, true}));

    // Outside the array: everything off, the spinning transform kept.
    te::Transform* spun = carousel->selectedTransform;
    for (int index : {3, -1})
    {
        // The array has indices 0 to 2, so 3 is one past its end and -1 one before its start.
        carousel->Select(index);
        EXPECT_EQ(Active(), (std::vector<bool>{false, false, false})) << index;
        EXPECT_EQ(carousel->selectedTransform.Get(), spun) << index;
    }
    carousel->HideAll();
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
}

TEST_F(CarouselAndFollowerTest, OnlyAShownCarouselSpinsItsModel)
{
    Game::ModelCarousel* carousel = MakeCarousel();
    carousel->SetShown(true);
    carousel->Select(0);
    te::Transform* model = te::GameObject::get_transform(Wrap<te::GameObject>(models[0]));
    // Two frames of 0.02 s at 90 degrees a second give 3.6 degrees.
    RunFrames(2);
    EXPECT_NEAR(te::Transform::get_localRotation(model).get_eulerAngles().y, 2 * 0.02f * 90.0f, 1e-3f);
    carousel->SetShown(false);
    // Had the hidden model kept turning, these three frames would bring it to 9 degrees; it must
    // still be at 3.6.
    RunFrames(3);
    EXPECT_NEAR(te::Transform::get_localRotation(model).get_eulerAngles().y, 2 * 0.02f * 90.0f, 1e-3f);
}
} // namespace
