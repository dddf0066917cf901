#pragma once
// Content-stream text read as tokens: names, words (operators, numbers, keywords) and the starts of
// everything else, with strings, comments, hexadecimal strings and inline image data skipped, so a
// word inside any of them is never given. The text may come in pieces cut anywhere: a page's content
// is read as a stream of bytes, never held decoded whole, and no token is held past a bounded length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenta {

class TContentTokenizer {
 public:
  // Longer names and words are cut to their first this many bytes: no operator is that long.
  static constexpr std::size_t kMaxToken = 1024;

  enum class TKind : uint8_t {
    Name,   // a name, without its slash, its #xx escapes as written
    Word,   // an operator, number or keyword
    Other,  // the opening byte of a string, array, dictionary or procedure, or a closing delimiter
  };
  struct TToken {
    TKind Kind;
    std::string_view Text;  // valid until the next call and while the piece it came from lives
  };

  // Reads Piece from At on and stops after the next token that ends there, which it gives; nullopt
  // when Piece runs out first (At is then its size). A name or a word ends at the byte after it,
  // which is left for the next call. The data after the word "ID" is skipped up to "EI".
  std::optional<TToken> Next(std::string_view Piece, std::size_t& At);
  // The name or word the text fed so far ends in, as though the text ended here.
  std::optional<TToken> Pending() const;
  // True when the text fed so far ends between tokens or in a comment (not inside a string, a
  // name, a word or inline image data).
  bool Complete() const { return FState == TState::Between || FState == TState::Comment; }

 private:
  enum class TState : uint8_t { Between, Comment, Literal, AngleOpen, Hex, Name, Word, InlineImage };

  TState FState = TState::Between;
  std::string FToken;    // the part of a name or word that earlier pieces held (capped)
  int FDepth = 0;        // open parentheses of a literal string
  bool FEscape = false;  // a backslash of a literal string waits for its next byte
  int FImageMatch = 0;   // how much of "white space, E, I" the inline image data has just shown
};

// The size of the pieces content is decoded in.
inline constexpr std::size_t kContentPiece = std::size_t{1} << 16;

}  // namespace zenta
