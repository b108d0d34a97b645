#pragma once
// Static registration in one include: start-up/shutdown nodes, lazily built globals, callback
// lists and the engine-wide events.
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
