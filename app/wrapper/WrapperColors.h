#pragma once
// Colours of the windows as the engine takes them.
#include <array>

#include "app/wrapper/WrapperTypes.h"

namespace folivane {

// 0x00BBGGRR for Color: a system colour (0x80000000 + index) through the table of default system
// colours (black for an index beyond it), "none" and "default" as black, any other value its
// low three bytes.
TColorValue ColorToRGB(TColorValue Color);

// Red, green and blue of Color, each 0..1.
std::array<double, 3> ColorComponents(TColorValue Color);

}  // namespace folivane
