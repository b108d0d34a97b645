#pragma once
// The player-side look at mech production on the battle map: a behaviour added next to the game
// probe that, once every behaviour has started, gives the blue side's factory its catalogues,
// mech body and arrival effect from the resources and orders three mechs one after another. It
// reports the orders ("GameProbe factory ordered ...") and each mech as it comes off the line at
// the spawn zone of the blue home area ("GameProbe factory delivered ..."): its parts, whether it
// joined its side, its serial, where it stands and the strength still queued.
namespace TevraEngine
{
struct GameObject;
}

namespace PlayerTests
{
void StartFactoryDelivery(TevraEngine::GameObject* probeObject);
} // namespace PlayerTests
