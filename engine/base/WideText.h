#pragma once
// UTF-16 text (the engine's WideString, as the API and the windows hand it over) and its
// conversion to and from UTF-8, which is what Linux file names and Qt's byte APIs use.
#include <filesystem>
#include <string>
#include <string_view>

namespace zenta {

using WideString = std::u16string;

// Invalid sequences (lone surrogates, bad UTF-8) become U+FFFD; nothing is dropped silently.
std::string Utf8FromWide(std::u16string_view Text);
WideString WideFromUtf8(std::string_view Text);

// A file name as the operating system takes it.
inline std::filesystem::path PathFromWide(std::u16string_view FileName) {
  return std::filesystem::path(Utf8FromWide(FileName));
}
inline WideString WideFromPath(const std::filesystem::path& Path) { return WideFromUtf8(Path.string()); }

}  // namespace zenta
