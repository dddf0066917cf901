/*
 * A resumable state machine over content bytes. FState, FToken, FDepth, FEscape and FImageMatch
 * carry whatever was unfinished when a piece ran out, so the caller feeds pieces in order and
 * calls Next on each until it gives nullopt. Each byte is classed by a table built once. Comments
 * and inline image data yield nothing, and strings yield only their opening byte as Other.
 */
#include "engine/syntax/ContentTokenizer.h"

#include <algorithm>
#include <array>

#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

enum TByteClass : uint8_t { kRegular, kWhite, kDelimiter };

// The class of every byte, looked up once per byte of content that may be gigabytes long.
const std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    table[static_cast<std::size_t>(b)] = IsPDFWhiteSpace(c)  ? kWhite
                                         : IsPDFDelimiter(c) ? kDelimiter
                                                             : kRegular;
  }
  return table;
}();

uint8_t ClassOf(char C) { return kByteClass[static_cast<unsigned char>(C)]; }

}  // namespace

std::optional<TContentTokenizer::TToken> TContentTokenizer::Next(std::string_view Piece, std::size_t& At) {
  const char* const s = Piece.data();
  const std::size_t n = Piece.size();
  std::size_t i = At;
  while (i < n) {
    switch (FState) {
      case TState::Between: {
        while (i < n && ClassOf(s[i]) == kWhite) ++i;
        if (i == n) break;
        const char c = s[i++];
        if (c == '%') {
          FState = TState::Comment;
          break;
        }
        if (c == '/' || ClassOf(c) == kRegular) {
          FState = c == '/' ? TState::Name : TState::Word;
          FToken.clear();
          if (c != '/') --i;  // the word's first byte is its own
          break;
        }
        // Any other delimiter is given as a one-byte Other token; "(" and "<" also enter the
        // states that skip what they open.
        if (c == '(') {
          FState = TState::Literal;
          FDepth = 1;
          FEscape = false;
        } else if (c == '<') {
          FState = TState::AngleOpen;
        }
        At = i;
        return TToken{TKind::Other, Piece.substr(i - 1, 1)};
      }
      case TState::Comment:
        while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
        if (i < n) {
          ++i;
          FState = TState::Between;
        }
        break;
      case TState::Literal:
        // Nested parentheses are counted and a backslash hides the next byte; the loop stops with
        // i just past the ")" that brings FDepth to 0, so "(a(b)\)c)" closes at its last byte.
        for (; i < n && FState == TState::Literal; ++i) {
          const char c = s[i];
          if (FEscape) {
            FEscape = false;
          } else if (c == '\\') {
            FEscape = true;
          } else if (c == '(') {
            ++FDepth;
          } else if (c == ')' && --FDepth == 0) {
            FState = TState::Between;
          }
        }
        break;
      case TState::AngleOpen: {
        // "<<" opens a dictionary, "<>" is an empty string; else the first byte of a hex string.
        const char c = s[i++];
        FState = c == '<' || c == '>' ? TState::Between : TState::Hex;
        break;
      }
      case TState::Hex:
        while (i < n && s[i] != '>') ++i;
        if (i < n) {
          ++i;
          FState = TState::Between;
        }
        break;
      case TState::Name:
      case TState::Word: {
        const std::size_t from = i;
        while (i < n && ClassOf(s[i]) == kRegular) ++i;
        // FToken never grows past kMaxToken: a 1500-byte word split 1000 and 500 stores 1000
        // bytes, then takes only the 24 that still fit, giving 1024.
        const std::size_t room = kMaxToken - FToken.size();
        const std::string_view part = Piece.substr(from, std::min(i - from, room));
        // A token that reaches the end of the piece may go on in the next one, so it is stored
        // rather than given; Pending shows it if no more text comes.
        if (i == n) {
          FToken += part;  // the rest comes with the next piece
          break;
        }
        const TKind kind = FState == TState::Name ? TKind::Name : TKind::Word;
        std::string_view text = part;
        // A token held whole in this piece is given as a view into Piece without copying; one
        // begun in an earlier piece is given from FToken.
        if (!FToken.empty()) {
          FToken += part;
          text = FToken;
        }
        FState = TState::Between;
        if (kind == TKind::Word && text == "ID") {
          FState = TState::InlineImage;
          FImageMatch = 0;  // the byte after "ID" may be the white space before "EI"
        }
        At = i;
        return TToken{kind, text};
      }
      case TState::InlineImage:
        // The data ends at "EI" with white space on both sides.
        for (; i < n && FState == TState::InlineImage; ++i) {
          const char c = s[i];
          if (FImageMatch == 3 && ClassOf(c) == kWhite) {
            FState = TState::Between;
          } else if (FImageMatch == 1 && c == 'E') {
            FImageMatch = 2;
          } else if (FImageMatch == 2 && c == 'I') {
            FImageMatch = 3;
          } else {
            FImageMatch = ClassOf(c) == kWhite ? 1 : 0;
          }
        }
        break;
    }
  }
  At = n;
  return std::nullopt;
}

// A name or word cut off by the end of a piece is always stored in FToken first, so FToken holds
// all of it that was fed.
std::optional<TContentTokenizer::TToken> TContentTokenizer::Pending() const {
  if (FState == TState::Name) return TToken{TKind::Name, FToken};
  if (FState == TState::Word) return TToken{TKind::Word, FToken};
  return std::nullopt;
}

}  // namespace zenta
