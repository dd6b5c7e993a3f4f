// A text file's lines as people write them.
#include "tree-traversal/lines.h"

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "lib/reader_input.h"

namespace tree_traversal {

namespace {

// Where the first byte that is not a blank stands, or the line's end.
std::size_t firstNonBlank(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t blank = blankAt(line, at);
    if (blank == 0) {
      break;
    }
    at += blank;
  }
  return at;
}

}  // namespace

std::size_t blankAt(std::string_view line, std::size_t at) {
  const char c = line[at];
  if (c == ' ' || c == '\t' || c == '\r') {
    return 1;
  }
  return line.substr(at, 2) == "\xC2\xA0" ? 2 : 0;
}

bool isBlankLine(std::string_view line) { return firstNonBlank(line) == line.size(); }

bool isCommentLine(std::string_view line) {
  const std::size_t at = firstNonBlank(line);
  return at < line.size() && line[at] == '#';
}

class LineReader::Input {
 public:
  explicit Input(std::istream& in) : reader(in) {}
  ReaderInput reader;
};

LineReader::LineReader(std::istream& in, Lines lines)
    : input_(std::make_unique<Input>(in)), given_(lines) {}

LineReader::~LineReader() = default;

bool LineReader::next(TextLine& line) {
  using traits = std::char_traits<char>;
  while (!ended_) {
    line.text.clear();
    int ch = input_->reader.next();
    if (traits::eq_int_type(ch, traits::eof())) {
      ended_ = true;
      break;
    }
    while (!traits::eq_int_type(ch, traits::eof()) && ch != '\n') {
      line.text += traits::to_char_type(ch);
      ch = input_->reader.next();
    }
    ended_ = traits::eq_int_type(ch, traits::eof());
    ++lines_;
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
    }
    if (lines_ == 1 && line.text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      line.text.erase(0, 3);
    }
    if (given_ == Lines::kEvery || (!isBlankLine(line.text) && !isCommentLine(line.text))) {
      line.number = lines_;
      return true;
    }
  }
  return false;
}

}  // namespace tree_traversal
