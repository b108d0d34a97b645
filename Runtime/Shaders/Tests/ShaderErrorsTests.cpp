/*
 * Feeds ShaderErrors near-identical errors, then checks which ones it stores, the order in which
 * it lists them and that clearing empties it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"

class ShaderErrorsTest : public ShaderTestEngine
{
};

TEST_F(ShaderErrorsTest, EachErrorIsKeptOnceInItsOrder)
{
    ShaderErrors errors;
    // The second argument comes back as the record's platform and the third as its warning flag.
    EXPECT_TRUE(errors.AddError("Invalid channel binding (3 to 9)", 0, false));
    EXPECT_FALSE(errors.AddError("Invalid channel binding (3 to 9)", 0, false)) << "a duplicate";
    EXPECT_TRUE(errors.AddError("Invalid channel binding (1 to 2)", 0, false));
    EXPECT_TRUE(errors.AddError("Invalid channel binding (3 to 9)", 0, true)) << "a warning is another record";
    EXPECT_TRUE(errors.AddError("Invalid channel binding (3 to 9)", 5, false)) << "so is another value";

    std::vector<std::string> order;
    for (const ShaderErrors::Record& record : errors.GetErrors())
    {
        EXPECT_EQ(-1, record.line);
        EXPECT_TRUE(record.file.empty());
        order.push_back(std::string(record.message.c_str()) + "/" + std::to_string(record.platform) + "/" +
                        (record.warning ? "w" : "e"));
    }
    // This is not the order of insertion. The warning flag outranks the platform, as the error of
    // platform 5 precedes the warning of platform 0 with the same message.
    const std::vector<std::string> expected = {
        "Invalid channel binding (1 to 2)/0/e",
        "Invalid channel binding (3 to 9)/0/e",
        "Invalid channel binding (3 to 9)/5/e",
        "Invalid channel binding (3 to 9)/0/w",
    };
    EXPECT_EQ(expected, order);
    errors.Clear();
    EXPECT_TRUE(errors.IsEmpty());
}
