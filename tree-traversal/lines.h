#ifndef TREE_TRAVERSAL_LINES_H
#define TREE_TRAVERSAL_LINES_H

// A text file's lines as people write them, for worksheets and answer
// files: a carriage return before a line's end belongs to the line end, a
// byte-order mark at the start is skipped, a file in UTF-16 with its
// byte-order mark (little or big endian) is read as its text in UTF-8,
// and blank lines and comments (lines whose first non-blank byte is '#')
// are passed over.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tree_traversal {

// A line of a file: its number there, from 1, and its bytes, without its
// newline or the carriage return before it.
struct TextLine {
  std::uint64_t number = 0;
  std::string text;
};

// The length of the blank at line[at]: 1 for a space, a tab or a carriage
// return, 2 for a no-break space (U+00A0, in UTF-8), 3 for a zero-width
// one (U+200B to U+200D, U+2060, U+FEFF); 0 where none is.
std::size_t blankAt(std::string_view line, std::size_t at);

// Whether `line` holds only blanks.
bool isBlankLine(std::string_view line);

// Whether the first byte of `line` that is not a blank is '#'.
bool isCommentLine(std::string_view line);

// A worksheet's line may begin with its exercise's number, as --sheet
// writes it: "1. ab+c*" or "1) ab+c*", the number of one to nine digits
// after any blanks, then '.' or ')', then a blank. Makes the number and
// its mark blanks, so that the expression is read with its places those
// of the line, and says whether it did. A line that begins otherwise is
// left as it is.
bool blankSheetNumber(char* line, std::size_t size);

// Reads a stream's lines in turn, through its buffer, as the readers read
// (readers.h): a failed read throws StreamError with the system's error,
// and never passes for the end of the file.
class LineReader {
 public:
  // Which lines next() gives: those that are neither blank nor comments,
  // or every line, as an answers file's numbering and gaps need them.
  enum class Lines { kExpressions, kEvery };
  explicit LineReader(std::istream& in, Lines lines = Lines::kExpressions);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line that is neither blank nor a comment (or with kEvery,
  // the next line), into `line`; false at the end of the stream. Throws
  // StreamError and std::bad_alloc.
  bool next(TextLine& line);

  // The lines read so far, those passed over included.
  std::uint64_t lines() const { return lines_; }

  // Reads no more than `bytes` of the stream: past them, next() gives no
  // more lines, the one cut short included, and cut() says so. An endless
  // input, a file of zeros, ends so.
  void limit(std::uint64_t bytes) { limit_ = bytes; }
  bool cut() const { return cut_; }

 private:
  class Input;
  std::unique_ptr<Input> input_;
  std::uint64_t lines_ = 0;
  bool ended_ = false;
  Lines given_;
  std::uint64_t limit_ = UINT64_MAX;
  std::uint64_t bytes_ = 0;
  bool cut_ = false;
};

// The most of an answers file that is graded: a file of answers to a
// worksheet is far smaller, and one that is bigger, or endless, is cut
// there, so that it costs bounded memory.
inline constexpr std::uint64_t kMostAnswerBytes = std::uint64_t{16} << 20;

// An answers file's every line, as the grader takes them
// (LineReader::Lines::kEvery), up to kMostAnswerBytes; `cut` where the
// file goes on past them: "stopped at line 3, past 16 MiB". Throws
// StreamError and std::bad_alloc.
struct AnswerLines {
  std::vector<TextLine> lines;
  std::string cut;
};
AnswerLines readAnswerLines(std::istream& in);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LINES_H
