#pragma once
// Runs a serialization callback command's method on the object or embedded struct of the
// context; an escaping exception is logged.
struct SerializationCommand;
struct SerializationCommandContext;

void InvokeSerializationCallback(const SerializationCommand& command, const SerializationCommandContext& context);
