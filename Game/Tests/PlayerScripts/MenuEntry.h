#pragma once
// Whether the running battle scene was entered from the menu: the menu's match start stored the
// briefing's texts, which a first scene of a run finds empty. The battle screens' probe looks at
// such a battle; the probes that look at the map as it stands (and hold its match) stand aside,
// so that the battle runs as the menu started it and their interfaces take no touches.
namespace PlayerTests
{
bool EnteredFromTheMenu();
} // namespace PlayerTests
