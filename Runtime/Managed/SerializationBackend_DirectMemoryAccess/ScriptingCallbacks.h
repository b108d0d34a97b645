#pragma once
// Runs a serialization callback command's method on the object or embedded struct of the
// context; an escaping exception is logged.
#include <cstdint>
struct SerializationCommand;
struct SerializationCommandContext;

void InvokeSerializationCallback(const SerializationCommand& command, const SerializationCommandContext& context);

// A reader runs only after-deserialize callbacks, a writer only before-serialize ones; the
// transfer's flags may turn both off.
void InvokeReadSideCallback(const SerializationCommand& command, const SerializationCommandContext& context,
                            uint32_t transferFlags);
void InvokeWriteSideCallback(const SerializationCommand& command, const SerializationCommandContext& context,
                             uint32_t transferFlags);
