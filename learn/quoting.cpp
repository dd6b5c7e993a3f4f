// The one way that messages show bytes, tokens and names.
#include "tree-traversal/quoting.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tree_traversal {

namespace {

// A piece of the bytes: a character shown as it is, or a byte that is
// escaped.
struct Unit {
  std::size_t length;  // bytes
  bool escaped;
  std::size_t width;  // columns, where shown as it is
};

// The code point of the multi-byte character at bytes[at] that wideCharacterAt
// found, of `length` bytes.
std::uint32_t codeAt(std::string_view bytes, std::size_t at, std::size_t length) {
  // The mask keeps the lead byte's payload: 0x1f for two bytes, 0x0f for three, 0x07 for four. The
  // bytes C3 A9 give 3, then 3 << 6 | 0x29, which is 0xE9.
  std::uint32_t code = static_cast<unsigned char>(bytes[at]) & (0x7fU >> length);
  for (std::size_t k = 1; k < length; ++k) {
    code = code << 6 | (static_cast<unsigned char>(bytes[at + k]) & 0x3fU);
  }
  return code;
}

// Whether a code point takes two columns, as East Asian scripts and the
// emoji do.
bool isDoubleWidth(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) ||
         (code >= 0xac00 && code <= 0xd7a3) || (code >= 0xf900 && code <= 0xfaff) ||
         (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
         (code >= 0xffe0 && code <= 0xffe6) || (code >= 0x1f300 && code <= 0x1f64f) ||
         (code >= 0x1f900 && code <= 0x1f9ff) || (code >= 0x20000 && code <= 0x3fffd);
}

// Whether a code point takes no column: the combining marks, which join
// the letter before them, and the zero-width spaces and joiners.
bool isZeroWidth(std::uint32_t code) {
  return (code >= 0x0300 && code <= 0x036f) || (code >= 0x1ab0 && code <= 0x1aff) ||
         (code >= 0x1dc0 && code <= 0x1dff) || (code >= 0x20d0 && code <= 0x20ff) ||
         (code >= 0xfe20 && code <= 0xfe2f) || (code >= 0x200b && code <= 0x200d) ||
         code == 0x2060 || code == 0xfeff;
}

// The unit that begins at bytes[i].
Unit unitAt(std::string_view bytes, std::size_t i, Charset charset) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  if (lead >= 0x20 && lead < 0x7f) {
    return {1, false, 1};
  }
  const std::size_t length = charset == Charset::kUtf8 ? wideCharacterAt(bytes, i) : 0;
  if (length == 0) {
    return {1, true, 0};
  }
  const std::uint32_t code = codeAt(bytes, i, length);
  const std::size_t width = isZeroWidth(code) ? 0 : isDoubleWidth(code) ? 2 : 1;
  return {length, false, width};
}

// One escaped byte, without the $'' around it.
std::string escapeOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  static const char* const kNamed[] = {"\\a", "\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
  if (byte >= 7 && byte <= 13) {
    return kNamed[byte - 7];
  }
  // Always three octal digits, so that a digit following in the text cannot be read as part of the
  // escape: byte 27 gives \033.
  return {'\\',
          static_cast<char>('0' + (byte >> 6)),
          static_cast<char>('0' + ((byte >> 3) & 7)),
          static_cast<char>('0' + (byte & 7))};
}

// Bytes that a shell takes as they are, outside quotes.
bool isPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
}

// kWhereNeeded leaves plain bytes bare, while the other two always quote. kToken differs from
// kAlways in a leading escape, which it writes without the empty quotes before it.
enum class Quotes { kWhereNeeded, kAlways, kToken };

std::string quotedAs(std::string_view bytes, Charset charset, Quotes quotes) {
  // Empty bytes are not plain, since a bare empty word would vanish from the message; they come
  // out as ''.
  bool plain = !bytes.empty();
  bool escapes = false;
  bool singleQuote = false;
  bool specialInDouble = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const Unit u = unitAt(bytes, i, charset);
    escapes = escapes || u.escaped;
    plain = plain && !u.escaped && (u.length > 1 || isPlain(bytes[i]));
    singleQuote = singleQuote || bytes[i] == '\'';
    specialInDouble =
        specialInDouble || std::string_view("\"$`\\!").find(bytes[i]) != std::string_view::npos;
    i += u.length;
  }
  if (plain && quotes == Quotes::kWhereNeeded) {
    return std::string(bytes);
  }
  // Double quotes keep a single quote readable, "it's", but only where nothing inside them would
  // be special to a shell. This holds for all three kinds of quoting.
  if (singleQuote && !escapes && !specialInDouble) {
    return "\"" + std::string(bytes) + "\"";
  }
  std::string quoted;
  // Tracks which quote is open, so that neighbouring units of one kind share it. The bytes a,
  // newline, b become 'a'$'\n''b': each change of kind closes the one quote before opening the
  // next.
  enum class Open { kNone, kQuote, kEscape } open = Open::kNone;
  for (std::size_t i = 0; i < bytes.size();) {
    const Unit u = unitAt(bytes, i, charset);
    if (u.escaped) {
      if (open == Open::kQuote) {
        quoted += '\'';
      }
      if (open != Open::kEscape) {
        // ls opens a name that begins with an escape with an empty quote.
        if (quoted.empty() && quotes != Quotes::kToken) {
          quoted += "''";
        }
        quoted += "$'";
        open = Open::kEscape;
      }
      quoted += escapeOf(bytes[i]);
    } else {
      if (open == Open::kEscape) {
        quoted += '\'';
        open = Open::kNone;
      }
      if (bytes[i] == '\'') {
        // Inside single quotes no escape works, so the quote is closed, \' written and the quote
        // opened again, which leaves the state at kQuote. With nothing open, \' stands alone and
        // the state stays kNone.
        quoted += open == Open::kQuote ? "'\\''" : "\\'";
      } else {
        if (open != Open::kQuote) {
          quoted += '\'';
          open = Open::kQuote;
        }
        quoted.append(bytes.substr(i, u.length));
      }
    }
    i += u.length;
  }
  if (open != Open::kNone) {
    quoted += '\'';
  }
  return quoted.empty() ? "''" : quoted;
}

}  // namespace

std::size_t wideCharacterAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  // Lead bytes C0, C1 and those above F4 cannot begin a valid character and get length 0, as do
  // ASCII and continuation bytes. Callers thus read 0 as "no wide character here".
  const std::size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xc2 && lead <= 0xdf ? 2
                                                            : 0;
  if (length == 0 || at + length > bytes.size()) {
    return 0;
  }
  // Each following byte must have the form 10xxxxxx; codeAt masks those top bits off and would not
  // notice a wrong one.
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(bytes[at + k]) & 0xc0U) != 0x80U) {
      return 0;
    }
  }
  const std::uint32_t code = codeAt(bytes, at, length);
  // The least code point that needs the length, raised for two bytes from 0x80 to 0xa0 to shut out
  // the C1 controls. E0 80 80 decodes to 0, below 0x800, and is refused.
  const std::uint32_t least = length == 2 ? 0xa0 : length == 3 ? 0x800 : 0x10000;
  // Overlong forms, surrogates and C1 controls are no characters to print.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    return 0;
  }
  return length;
}

std::string quotedName(std::string_view name, Charset charset) {
  return quotedAs(name, charset, Quotes::kWhereNeeded);
}

std::string quotedWord(std::string_view word, Charset charset) {
  return quotedAs(word, charset, Quotes::kAlways);
}

std::string quotedToken(std::string_view token, Charset charset) {
  return quotedAs(token, charset, Quotes::kToken);
}

std::string quotedByte(char c) { return quotedToken(std::string_view(&c, 1)); }

std::string quotedTokenShort(std::string_view token, Charset charset) {
  if (token.size() <= kMostQuoted) {
    return quotedToken(token, charset);
  }
  // Back to the start of the character that the cut would split: three
  // bytes at most, as UTF-8 has it, whatever bytes the token holds.
  std::size_t cut = kMostQuoted;
  while (cut > kMostQuoted - 3 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return quotedToken(token.substr(0, cut), charset) +
         (charset == Charset::kUtf8 ? "\xE2\x80\xA6" : "...") + " (" +
         std::to_string(token.size()) + " bytes)";
}

ShownText shownText(std::string_view bytes, Charset charset) {
  ShownText shown;
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const Unit u = unitAt(bytes, i, charset);
    // Recorded before the unit is added, so each piece holds where its unit starts in the bytes,
    // in the shown text and in columns.
    shown.pieces.push_back({i, shown.text.size(), column});
    if (u.escaped) {
      // Each escaped byte gets its own $'...' here, where quotedAs lets neighbours share one, so
      // that every byte keeps a piece of its own.
      shown.text += "$'" + escapeOf(bytes[i]) + "'";
      column = shown.text.size() - shown.pieces.back().offset + column;
    } else {
      shown.text.append(bytes.substr(i, u.length));
      column += u.width;
    }
    i += u.length;
  }
  // A closing piece marks the end of all three measures, so a position just past the last byte can
  // be looked up too; empty input yields this piece alone.
  shown.pieces.push_back({bytes.size(), shown.text.size(), column});
  return shown;
}

std::string shown(std::string_view bytes, Charset charset) {
  return shownText(bytes, charset).text;
}

}  // namespace tree_traversal
