#pragma once
// What a map's sides start with, checked with the rest of the content's meaning
// (GameContentChecks.h), each refusal naming the file, the place and the reason:
//   - every product id a side's behaviours start with or offer (a starting structure, a bot's tech
//     plan, the build menu of the player's side) is one its unit factory holds; the factory finds
//     a product by id and places nothing for an id no prefab carries;
//   - every structure path a factory loadout fills a unit factory from names a structure prefab
//     of the resources (one wrong path leaves the factory empty);
//   - in a match that ends when a side has no structure, every side can act from the start: it
//     has money it may spend, a starting structure that earns (a collector that keeps harvesters),
//     a starting structure the player can sell for something, or a product that costs nothing.
#include <string>
#include "DataBuilder/GameContentChecks.h"

// True when the sides of the map pass; otherwise false with "'<file>': <place>: <reason>".
bool CheckMapSides(const ContentToCheck& content, const ContentFile& map, std::string& error);
