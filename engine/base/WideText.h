#pragma once
// UTF-16 text (the engine's WideString, as the API and the windows hand it over) and its
// conversion to and from UTF-8, which is what Linux file names and Qt's byte APIs use.
#include <filesystem>
#include <string>
#include <string_view>

namespace zenta {

using WideString = std::u16string;

// Text: invalid sequences (lone surrogates, bad UTF-8) become U+FFFD; nothing is dropped silently.
std::string Utf8FromWide(std::u16string_view Text);
WideString WideFromUtf8(std::string_view Text);

// File names: a name is bytes, UTF-8 or not. A byte of a sequence that is not well-formed UTF-8
// is carried as the lone low surrogate U+DC80 + (byte - 0x80), which only FileNameFromWide turns
// back into its byte, so every name goes through the wide text and back unchanged. Shown as text
// (Utf8FromWide) such an escape is U+FFFD. Other lone surrogates become U+FFFD both ways.
WideString WideFromFileName(std::string_view Name);
std::string FileNameFromWide(std::u16string_view FileName);

// A file name as the operating system takes it.
inline std::filesystem::path PathFromWide(std::u16string_view FileName) {
  return std::filesystem::path(FileNameFromWide(FileName));
}
inline WideString WideFromPath(const std::filesystem::path& Path) { return WideFromFileName(Path.native()); }

}  // namespace zenta
