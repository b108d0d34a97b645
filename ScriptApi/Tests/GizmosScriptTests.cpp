// Gizmos in the player: there is no scene view, so every call reaches its engine body and draws,
// logs and raises nothing, whatever values it is given.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

TEST(ScriptGizmos, EveryCallIsAcceptedAndDrawsNothing)
{
    const te::Vector3 origin{0.0f, 0.0f, 0.0f};
    const te::Vector3 odd{NAN, INFINITY, -1e30f};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"colour", [] { te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}); }},
        {"odd colour", [] { te::Gizmos::set_color(te::Color{NAN, -2.0f, 5.0f, INFINITY}); }},
        {"line", [&] { te::Gizmos::DrawLine(origin, te::Vector3{1.0f, 2.0f, 3.0f}); }},
        {"line through odd points", [&] { te::Gizmos::DrawLine(odd, odd); }},
        {"sphere", [&] { te::Gizmos::DrawSphere(origin, 2.5f); }},
        {"wire sphere of negative radius", [&] { te::Gizmos::DrawWireSphere(origin, -1.0f); }},
        {"wire cube", [&] { te::Gizmos::DrawWireCube(odd, te::Vector3{1.0f, 1.0f, 1.0f}); }},
    };
    for (const auto& [what, call] : calls)
    {
        LogCapture capture;
        EXPECT_EQ(CatchScriptException(call).className, "") << what;
        EXPECT_TRUE(capture.Text().empty()) << what << ": " << capture.Text();
    }
}
} // namespace
