// What test sources include before anything else: the standard headers of StandardHeaders.h
// and GoogleTest, compiled once per build and reused by every target that links GoogleTest.
#pragma once
#include "StandardHeaders.h"
#include <gtest/gtest.h>
