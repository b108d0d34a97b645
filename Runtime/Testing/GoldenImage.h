#pragma once
// Test support: compares read-back RGBA pixels with a PNG in the tree, each channel of each
// pixel within a tolerance. On a mismatch (or a missing or unreadable golden file) it writes the
// actual picture and a difference picture beside the test's log, named after the running test:
// "<Suite>.<Test>.actual.png" and "<Suite>.<Test>.diff.png" in TEVRA_TEST_OUTPUT_DIR, else in
// the working folder (where ctest keeps the log). The difference holds |actual - golden| per
// colour channel, opaque, so small errors show as dark pixels and large ones as bright.
//
//   EXPECT_TRUE(MatchesGoldenImage(GoldenPath("ClearRed.png"), pixels.data(), 64, 32, 2));
#include <gtest/gtest.h>
#include <cstdint>
#include <string>

// tolerance: the largest difference allowed in any channel (0 to 255).
::testing::AssertionResult MatchesGoldenImage(const std::string& goldenPath, const uint8_t* rgba, uint32_t width,
                                              uint32_t height, int tolerance);

// Where a failing comparison writes its pictures (no trailing slash).
std::string GoldenImageOutputFolder();
