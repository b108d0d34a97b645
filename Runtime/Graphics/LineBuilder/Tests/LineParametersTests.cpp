/*
 * Checks the copy-on-write rule of the counted line settings record: a holder that wants to write
 * goes through Unshare, which hands back the same record at a count of one and a copy at a count
 * of two. Two tests drive the record directly; the last goes through the width accessors of both
 * renderers, with a second reference held for a job. The counts decide whether a write happens in
 * place, so every Retain needs its Release.
 */
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
LineParameters* MakeFilled()
{
    // The caller receives the one reference and must release it or pass it to Unshare.
    LineParameters* parameters = LineParameters::Create(MemLabelId{kMemRendererId});
    parameters->widthMultiplier = 2.5f;
    parameters->widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    parameters->widthCurve.AddKey(Keyframe(1.0f, 0.25f));
    parameters->numCornerVertices = 3;
    parameters->numCapVertices = 4;
    parameters->alignment = 1;
    parameters->textureMode = 2;
    parameters->shadowBias = 0.5f;
    parameters->generateLightingData = true;
    return parameters;
}

TEST(LineParameters, UnshareOfARecordOnlyTheCallerHoldsReturnsItself)
{
    LineParameters* parameters = MakeFilled();
    EXPECT_EQ(parameters, LineParameters::Unshare(parameters));
    EXPECT_EQ(1, parameters->refCount.load());
    LineParameters::Release(parameters);
}

TEST(LineParameters, UnshareAtACountOfTwoCopiesAndLeavesTheOldRecordToTheOtherHolder)
{
    LineParameters* shared = MakeFilled();
    LineParameters::Retain(shared); // a job's reference
    // The old record goes from 2 to 1 and the copy starts at 1, so shared stays valid below only
    // through the job's reference.
    LineParameters* own = LineParameters::Unshare(shared);
    ASSERT_NE(shared, own);
    EXPECT_EQ(1, own->refCount.load());
    EXPECT_EQ(1, shared->refCount.load()) << "the caller's reference went";
    EXPECT_EQ(shared->label.identifier, own->label.identifier);
    EXPECT_EQ(shared->widthMultiplier, own->widthMultiplier);
    EXPECT_TRUE(shared->widthCurve == own->widthCurve);
    EXPECT_NE(shared->widthCurve.GetArray().data(), own->widthCurve.GetArray().data()) << "keys of its own";
    EXPECT_EQ(shared->numCornerVertices, own->numCornerVertices);
    EXPECT_EQ(shared->numCapVertices, own->numCapVertices);
    EXPECT_EQ(shared->alignment, own->alignment);
    EXPECT_EQ(shared->textureMode, own->textureMode);
    EXPECT_EQ(shared->shadowBias, own->shadowBias);
    EXPECT_EQ(shared->generateLightingData, own->generateLightingData);

    own->widthCurve.GetKey(0).value = 9.0f;
    EXPECT_EQ(1.0f, shared->widthCurve.GetKey(0).value);
    LineParameters::Release(shared); // the job's release destroys the old record
    LineParameters::Release(own);
}

// A job on another thread holds the renderer's record while the animation sets a new width.
template <class RendererType>
void CheckWidthWhileAJobReads(float (*get)(const RendererType&), void (*set)(RendererType&, float))
{
    StartObjectModelForTests();
    RendererType* renderer = CreateObjectFromCode<RendererType>();
    set(*renderer, 1.5f);
    LineParameters* held = renderer->GetParameters();
    // GetParameters adds no reference, so without this the count would stay at one and the setter
    // below would write 4 into the record the job reads.
    LineParameters::Retain(held);
    float jobWidth = 0.0f;
    std::thread job(
        [&]
        {
            jobWidth = held->widthMultiplier;
        });
    // Joining first means jobWidth is written before it is compared; the retained reference, not
    // the timing, forces the copy.
    job.join();
    set(*renderer, 4.0f);
    EXPECT_NE(held, renderer->GetParameters());
    EXPECT_EQ(1.5f, held->widthMultiplier) << "the job keeps the old width";
    EXPECT_EQ(1.5f, jobWidth);
    EXPECT_EQ(4.0f, get(*renderer));
    // The last reference to the old record goes here. The next width is written in place, the
    // renderer being the sole holder.
    LineParameters::Release(held);
    set(*renderer, 5.0f);
    EXPECT_EQ(5.0f, get(*renderer));
    DestroySingleObject(renderer);
}

TEST(LineParameters, TheWidthAccessorsOfBothRenderersLeaveAJobItsRecord)
{
    CheckWidthWhileAJobReads<LineRenderer>(&GetLineWidthMultiplier, &SetLineWidthMultiplier);
    CheckWidthWhileAJobReads<TrailRenderer>(&GetTrailWidthMultiplier, &SetTrailWidthMultiplier);
}
} // namespace
