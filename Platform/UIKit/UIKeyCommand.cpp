#include "Platform/UIKit/UIKeyCommand.h"

// Private-use characters, as the platform gives the function keys.
const std::u16string UIKeyInputUpArrow = u"\uF700";
const std::u16string UIKeyInputDownArrow = u"\uF701";
const std::u16string UIKeyInputLeftArrow = u"\uF702";
const std::u16string UIKeyInputRightArrow = u"\uF703";
const std::u16string UIKeyInputEscape = u"\x1B";
