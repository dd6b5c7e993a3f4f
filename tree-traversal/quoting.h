#ifndef TREE_TRAVERSAL_QUOTING_H
#define TREE_TRAVERSAL_QUOTING_H

// How every message shows a byte, a token, a name or a piece of an
// expression, so that no byte of it reaches a terminal raw: the escapes of
// `ls --quoting-style=shell-escape`. Control characters (C0 and DEL), C1
// controls (also encoded in UTF-8) and bytes that are not valid UTF-8 are
// written as $'\t' or $'\303' escapes, a run of them in one; other UTF-8
// text is written as it is only where the character set is UTF-8, and
// escaped byte by byte elsewhere.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tree_traversal {

// The character set of the terminal that a message goes to.
enum class Charset { kAscii, kUtf8 };

// A name as ls shows it: as it is where a shell would take it so, else in
// single quotes, or double quotes where its one special byte is a single
// quote, with escapes between quoted pieces: a, 'a b', "it's",
// 'a'$'\t''b', ''$'\303'.
std::string quotedName(std::string_view name, Charset charset = Charset::kAscii);

// A word of the command line as messages quote it: always in quotes, as
// ls --quoting-style=shell-escape-always shows it, so that it reads back in
// a shell as the same bytes: 'a', 'a b', $'\t''-3'.
std::string quotedWord(std::string_view word, Charset charset = Charset::kAscii);

// A token or a byte of an expression: always in quotes, so that an operand
// is never taken for a mark of the message: 'a', '+', 'rate', $'\t',
// $'\303', "'".
std::string quotedToken(std::string_view token, Charset charset = Charset::kAscii);
std::string quotedByte(char c);

// The same in a message, which stays short whatever the input: a token of
// more than kMostQuoted bytes shows its first bytes, up to a character's
// end, then "..." (an ellipsis in UTF-8) and its size:
// 'xxxx'... (300 bytes).
inline constexpr std::size_t kMostQuoted = 64;
std::string quotedTokenShort(std::string_view token, Charset charset = Charset::kAscii);

// Bytes shown in a line of their own, as the excerpt under a message shows
// the faulty line, or a note an expression: each character that a terminal
// prints as it is, each other byte as its own escape ($'\t'), without
// quotes around the whole. The pieces say where each character or escaped
// byte begins, in the bytes, in the text and in columns, and end with one
// for the end of all three, so that a window may be cut between pieces.
struct ShownPiece {
  std::size_t byte;
  std::size_t offset;
  std::size_t column;
};
struct ShownText {
  std::string text;
  std::vector<ShownPiece> pieces;
};
ShownText shownText(std::string_view bytes, Charset charset = Charset::kAscii);

// The length of the character of more than one byte that begins at
// bytes[at] and that a terminal prints (valid UTF-8, not a C1 control), or
// 0 where none does: the one decoding of UTF-8 that messages use.
std::size_t wideCharacterAt(std::string_view bytes, std::size_t at);

// The same, the text alone.
std::string shown(std::string_view bytes, Charset charset = Charset::kAscii);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_QUOTING_H
