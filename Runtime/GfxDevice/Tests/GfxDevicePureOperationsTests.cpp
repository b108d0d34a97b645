// The render-state objects, the contents discard and the three readbacks have no body in the
// interface: a back end that leaves any one of them out does not build. Checked at compile time
// by leaving each out in turn from a device that has every other pure operation.
#include <gtest/gtest.h>
#include <type_traits>
#include <utility>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
// One layer per operation: Implement true adds the override, false passes the base through.
#define TEVRA_PURE_OPERATION_LAYER(Layer, ...) \
    template <class Base, bool Implement> \
    struct Layer : Base \
    { \
        using Base::Base; \
    }; \
    template <class Base> \
    struct Layer<Base, true> : Base \
    { \
        using Base::Base; \
        __VA_ARGS__ \
    };

// From here on, each use makes one layer that can be switched on or off by its bool. The bodies
// return null or true, just enough to build and to be recognised when called.
TEVRA_PURE_OPERATION_LAYER(
    WithCreateBlendState, const DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; })
TEVRA_PURE_OPERATION_LAYER(
    WithCreateDepthState, const DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; })
TEVRA_PURE_OPERATION_LAYER(
    WithCreateStencilState,
    const DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; })
TEVRA_PURE_OPERATION_LAYER(
    WithCreateRasterState,
    const DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; })
TEVRA_PURE_OPERATION_LAYER(WithSetBlendState, void SetBlendState(const DeviceBlendState*) override{})
TEVRA_PURE_OPERATION_LAYER(WithSetRasterState, void SetRasterState(const DeviceRasterState*) override{})
TEVRA_PURE_OPERATION_LAYER(WithSetDepthState, void SetDepthState(const DeviceDepthState*) override{})
TEVRA_PURE_OPERATION_LAYER(WithSetStencilState, void SetStencilState(const DeviceStencilState*, int) override{})
TEVRA_PURE_OPERATION_LAYER(WithDiscardContents, void DiscardContents(RenderSurfaceBase*&) override{})
TEVRA_PURE_OPERATION_LAYER(
    WithReadPixels, bool ReadPixels(void*, int, int, int, int, int, int) override { return true; })
TEVRA_PURE_OPERATION_LAYER(
    WithReadbackImage, bool ReadbackImage(int, int, int, int, ImageReference&) override { return true; })
TEVRA_PURE_OPERATION_LAYER(WithGrabIntoRenderTexture, void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*,
                                                                                 int, int, int, int) override{})
#undef TEVRA_PURE_OPERATION_LAYER

constexpr int kPureOperationCount = 12;

// Every operation but number Skip (-1: all of them).
template <int Skip>
using LeaveOneOut = WithReadbackImage<WithGrabIntoRenderTexture<
    WithReadPixels<
        WithDiscardContents<
            WithSetStencilState<
                WithSetDepthState<
                    WithSetRasterState<
                        WithSetBlendState<
                            WithCreateRasterState<
                                WithCreateStencilState<
                                    WithCreateDepthState<WithCreateBlendState<MinimalGfxDeviceWithoutStates, Skip != 0>,
                                                         Skip != 1>,
                                    Skip != 2>,
                                Skip != 3>,
                            Skip != 4>,
                        Skip != 5>,
                    Skip != 6>,
                Skip != 7>,
            Skip != 8>,
        Skip != 9>,
    Skip != 10>, Skip != 11>;

// Builds the device once for each number in the sequence and is true only if every one of them is
// abstract. An empty sequence would also give true, so the check is worth no more than the count
// passed to it.
template <int... Skip>
constexpr bool EachLeftOutIsAbstract(std::integer_sequence<int, Skip...>)
{
    return (std::is_abstract_v<LeaveOneOut<Skip>> && ...);
}

// The starting point: with none of the layers added, the device cannot be built.
static_assert(std::is_abstract_v<MinimalGfxDeviceWithoutStates>, "the twelve operations are pure");
// Tries the numbers 0 to 11; number 4, for example, leaves out SetBlendState alone. The count must
// match the layers: a number 12 would leave nothing out and fail the assertion, while a smaller
// count would leave the last layers unchecked.
static_assert(EachLeftOutIsAbstract(std::make_integer_sequence<int, kPureOperationCount>()),
              "leaving out any one of the twelve leaves the device abstract");
// Gives the assertion above its meaning. If some other operation were still pure, every variant
// would be abstract whatever was left out.
static_assert(!std::is_abstract_v<LeaveOneOut<-1>>, "with all twelve the device builds");
static_assert(!std::is_abstract_v<MinimalGfxDevice>);
// These devices are checked here so that an operation added to the interface without a body fails
// at this line with a readable message.
static_assert(!std::is_abstract_v<NullGfxDevice>, "the null device implements every pure operation");
static_assert(!std::is_abstract_v<GfxDeviceClient>, "the threaded client implements every pure operation");

TEST(GfxDevicePureOperations, ADeviceWithAllOfThemBuildsAndIsCalledThroughTheInterface)
{
    // -1 equals none of the layer numbers, so every layer is switched on.
    LeaveOneOut<-1> complete;
    // Calling through the interface goes by virtual dispatch, which shows that the layers override
    // the operations and do not merely hide them.
    GfxDevice& device = complete;
    uint8_t pixel[4] = {};
    // The true comes from the WithReadPixels layer, which leaves the pixel untouched.
    EXPECT_TRUE(device.ReadPixels(pixel, 0, 0, 1, 1, 0, 0)) << "the device's own ReadPixels is the one called";
    // The null comes from the innermost layer, so a call gets through all the layers stacked on
    // top of it.
    EXPECT_EQ(device.CreateBlendState(GfxBlendState()), nullptr);
}
} // namespace
