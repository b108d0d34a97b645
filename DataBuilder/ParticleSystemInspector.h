#pragma once
// The account `DataBuilder inspect` gives of a stored particle system, read by the engine's own
// reader (the system's stored-form transfer): its main settings, then each module in stored
// order with its switch and, for the modules whose settings exist, those settings (curves by
// mode, scalars and key counts; colours by mode with their key counts). The text and the JSON
// form are made from one reading, so that they agree.
//
//   particle system: duration 0.2 s, not looping, speed 1, start delay constant 0, stop action 0, ...
//       InitialModule on: lifetime twoConstants 0.05..0.1, speed constant 0, size constant 0.6, ...
//       EmissionModule on: rate over time constant 0, over distance constant 0, 1 burst
//       burst 0 at 0 s: count constant 20, cycles 1, interval 0.01 s, probability 1
#include <cstddef>
#include <cstdint>
#include <string>

class ParticleSystem;
class TypeTree;

std::string DescribeParticleSystem(const ParticleSystem& system);
std::string DescribeParticleSystemJson(const ParticleSystem& system);

// The system whose bytes follow the tree, read and described; false (text and json saying so)
// when the engine's reader refuses the bytes.
bool DescribeStoredParticleSystem(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian,
                                  std::string& text, std::string& json);
