#pragma once
// Device operation arguments as command payload: each argument is written and read by its
// kind (GfxCommandStream.h), so that an operation whose arguments are plain values, addresses
// and records passed by reference travels with one line on each side:
//
//   gfx_command_args::Write(out, value);                    // per argument, on the client
//   gfx_command_args::Replay(in, device, &GfxDevice::Op);   // on the worker
//
// Records passed by reference are copied into the command; the worker passes a reference to
// the copy in the stream. Pointers travel as addresses: the pointee must outlive the command.
#include <functional>
#include <tuple>
#include <type_traits>
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

class GfxDevice;

namespace gfx_command_args
{
template <typename T>
void Write(GfxCommandWriter& out, const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        out.WriteAddress(value);
    else
        out.WriteValue<T>(value);
}

template <typename P>
using Stored = std::conditional_t<std::is_reference_v<P>, P, std::remove_cv_t<P>>;

template <typename P>
Stored<P> Read(GfxCommandReader& in)
{
    using T = std::remove_cvref_t<P>;
    static_assert(!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                  "an operation that writes through a reference needs its own handler");
    if constexpr (std::is_same_v<T, bool>)
        return in.ReadBool();
    else if constexpr (std::is_pointer_v<T>)
        return in.ReadAddress<std::remove_pointer_t<T>>();
    else
        return in.ReadValue<T>();
}

// Reads the operation's arguments in order and calls it on the device.
template <typename... Params>
void Replay(GfxCommandReader& in, GfxDevice& device, void (GfxDevice::*op)(Params...))
{
    // A braced list evaluates its elements left to right, the order they were written in.
    std::tuple<Stored<Params>...> args{Read<Params>(in)...};
    std::apply([&](auto&&... a) { (device.*op)(a...); }, args);
}
} // namespace gfx_command_args
