/*
 * Parses JSON text by recursive descent into a Json tree whose strings are UTF-8 and whose numbers
 * stay as their source text. JsonReader::Read reads one value from the current position and calls
 * itself for array items, object keys and member values. The reader holds the text by reference,
 * so the string must outlive it.
 */
#pragma once
// Just enough JSON to read qpdf's --json output in tests.
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/UnicodeCodec.h"

namespace testjson {

// Just enough JSON for qpdf's output; numbers keep their text (qpdf writes reals as read, "5.").
struct Json {
  enum Type { jNull, jBool, jNumber, jString, jArray, jObject } type = jNull;
  std::string text;  // strings in UTF-8
  bool flag = false;
  std::vector<Json> items;
  // Members keep document order, and Find returns the first match when a key repeats.
  std::vector<std::pair<std::string, Json>> members;

  const Json* Find(const std::string& key) const {
    for (const auto& [name, value] : members)
      if (name == key) return &value;
    return nullptr;
  }
  // Compares every field in order, so two objects with the same members in a different order are
  // unequal.
  bool operator==(const Json&) const = default;
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}
  Json Read() {
    Skip();
    Json value;
    const char c = Peek();
    if (c == '{') {
      value.type = Json::jObject;
      ++pos_;
      for (Skip(); Peek() != '}'; Skip()) {
        // Keys go through Read, so a non-string key yields its number text or an empty name
        // instead of failing.
        Json key = Read();
        Skip();
        Expect(':');
        value.members.emplace_back(key.text, Read());
        Skip();
        // A missing comma is accepted; at the end of input Peek returns '\0', the next Read finds
        // no number and throws.
        if (Peek() == ',') ++pos_;
        Skip();
      }
      ++pos_;
    } else if (c == '[') {
      value.type = Json::jArray;
      ++pos_;
      for (Skip(); Peek() != ']'; Skip()) {
        value.items.push_back(Read());
        Skip();
        if (Peek() == ',') ++pos_;
      }
      ++pos_;
    } else if (c == '"') {
      value.type = Json::jString;
      value.text = ReadString();
    } else if (text_.compare(pos_, 4, "true") == 0 || text_.compare(pos_, 5, "false") == 0) {
      value.type = Json::jBool;
      value.flag = c == 't';
      pos_ += value.flag ? 4 : 5;
    } else if (text_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
    } else {
      value.type = Json::jNumber;
      // Takes the run of number characters as it stands, so "5." stays "5."; a run with no such
      // character throws.
      while (pos_ < text_.size() && std::strchr("+-.0123456789eE", text_[pos_]) != nullptr)
        value.text += text_[pos_++];
      if (value.text.empty()) throw std::runtime_error("bad JSON at " + std::to_string(pos_));
    }
    return value;
  }

 private:
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Skip() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  void Expect(char c) {
    if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
    ++pos_;
  }
  unsigned ReadHex4() {
    const unsigned code = static_cast<unsigned>(std::stoul(text_.substr(pos_, 4), nullptr, 16));
    pos_ += 4;
    return code;
  }
  std::string ReadString() {
    Expect('"');
    std::string out;
    while (Peek() != '"') {
      // Fewer than two bytes left means the closing quote cannot follow, so the string is reported
      // unterminated.
      if (pos_ + 1 >= text_.size()) throw std::runtime_error("unterminated JSON string");
      char c = text_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      c = text_[pos_++];
      switch (c) {
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = ReadHex4();
          if (code >= 0xD800 && code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            code = 0x10000 + ((code - 0xD800) << 10) + (ReadHex4() - 0xDC00);
          }
          zenta::AppendUTF8(out, code);
          break;
        }
        default:
          // An escaped quote, backslash or slash is copied as the character itself.
          out += c;
      }
    }
    ++pos_;
    return out;
  }
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace testjson
