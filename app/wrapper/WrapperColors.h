#pragma once
// Colours of the windows as the engine takes them.
#include <array>
#include <optional>
#include <string_view>

#include "app/wrapper/WrapperTypes.h"

namespace folivane {

// 0x00BBGGRR for Color: a system colour (0x80000000 or 0xFF000000, the form newer windows
// libraries store, + index) through the table of default system colours (black for an index
// beyond it), "none" and "default" as black, any other value its low three bytes.
TColorValue ColorToRGB(TColorValue Color);

// Color is a system colour the table holds.
bool IsSystemColor(TColorValue Color);
// The system colour of a name as a windows library writes it ("clWindowText", "clBtnFace"; case
// ignored); none for another name.
std::optional<TColorValue> SystemColorByName(std::string_view Name);

// Red, green and blue of Color, each 0..1.
std::array<double, 3> ColorComponents(TColorValue Color);

}  // namespace folivane
