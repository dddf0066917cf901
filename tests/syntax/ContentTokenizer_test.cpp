// Content text read as tokens: the same tokens wherever the pieces are cut, names and words that
// run across a cut whole, and nothing from inside strings, comments or inline image data.
#include "engine/syntax/ContentTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zenta {
namespace {

using TKind = TContentTokenizer::TKind;

// The tokens of Pieces fed in order, a name as "/Text", then the token the text ends in.
struct TRead {
  std::vector<std::string> Tokens;
  bool Complete;
};
TRead Read(const std::vector<std::string_view>& Pieces) {
  TContentTokenizer tokenizer;
  TRead read;
  const auto add = [&](const TContentTokenizer::TToken& Token) {
    read.Tokens.push_back((Token.Kind == TKind::Name ? "/" : "") + std::string(Token.Text));
  };
  for (const std::string_view piece : Pieces) {
    std::size_t at = 0;
    while (const auto token = tokenizer.Next(piece, at)) add(*token);
    EXPECT_EQ(at, piece.size());
  }
  read.Complete = tokenizer.Complete();
  if (const auto token = tokenizer.Pending()) add(*token);
  return read;
}

TEST(ContentTokenizer, GivesTheTokensOfTheWholeTextWhereverThePiecesAreCut) {
  const std::string longName = "/" + std::string(TContentTokenizer::kMaxToken + 5, 'n');
  const std::string longWord = std::string(TContentTokenizer::kMaxToken + 1, 'w') + " Do";
  const std::string cutName = "/" + std::string(TContentTokenizer::kMaxToken, 'n');
  const std::string cutWord = std::string(TContentTokenizer::kMaxToken, 'w');
  struct {
    std::string text;
    std::vector<std::string> tokens;
    bool complete;
  } cases[] = {
      {"q 1 0 0 1 0 0 cm /Im1 Do Q", {"q", "1", "0", "0", "1", "0", "0", "cm", "/Im1", "Do", "Q"}, false},
      {"/A/B#20C[/D]Do\n", {"/A", "/B#20C", "[", "/D", "]", "Do"}, true},
      {"(a (b) \\) Do) Tj % Do Do\r<</X <4 4>>>BDC <>Tj",
       {"(", "Tj", "<", "/X", "<", ">", ">", "BDC", "<", "Tj"},
       false},
      {"BI /W 1 ID\nDo EI2 Do\tEI Q ", {"BI", "/W", "1", "ID", "Q"}, true},
      {"/ {q} %", {"/", "{", "q", "}"}, true},
      {longName + " " + longWord, {cutName, cutWord, "Do"}, false},
      {"(open /Im1 Do", {"("}, false},
      {"BI ID /Im1 Do", {"BI", "ID"}, false},
  };
  for (const auto& c : cases) {
    const std::string_view text = c.text;
    const TRead whole = Read({text});
    ASSERT_EQ(whole.Tokens, c.tokens) << text;
    EXPECT_EQ(whole.Complete, c.complete) << text;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      const TRead two = Read({text.substr(0, cut), text.substr(cut)});
      EXPECT_EQ(two.Tokens, c.tokens) << text << " cut at " << cut;
      EXPECT_EQ(two.Complete, c.complete) << text << " cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) bytes.push_back(text.substr(i, 1));
    EXPECT_EQ(Read(bytes).Tokens, c.tokens) << text << " a byte at a time";
  }
}

}  // namespace
}  // namespace zenta
