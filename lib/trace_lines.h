#ifndef TREE_TRAVERSAL_LIB_TRACE_LINES_H
#define TREE_TRAVERSAL_LIB_TRACE_LINES_H

// The lines of every trace: columns that stay within the width, and
// stacks that show their top where they do not fit. Internal: never
// installed.
#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "lib/output.h"

namespace tree_traversal {

// A text cut in the middle to at most `room` bytes.
inline std::string cut(const std::string& text, std::size_t room) {
  if (text.size() <= room) {
    return text;
  }
  if (room < 5) {
    return text.substr(0, room);
  }
  const std::size_t head = (room - 3) / 2;
  return text.substr(0, head) + "..." + text.substr(text.size() - (room - 3 - head));
}

// Entries of a stack, bottom to top, in at most `room` bytes: all where
// they fit, or as many from the top as fit after how many are left out;
// or of a queue, first to last, as many from the front as fit before how
// many are left out. Only the entries shown are made into text.
template <class Text>
std::string fitted(std::size_t size, Text textOf, std::size_t room, bool fromTheFront) {
  const auto at = [&](std::size_t k) { return textOf(fromTheFront ? k : size - 1 - k); };
  std::vector<std::string> shown;
  std::size_t used = 0;
  bool all = true;
  for (std::size_t k = 0; k < size; ++k) {
    std::string entry = at(k);
    const std::size_t need = used + (shown.empty() ? 0 : 2) + entry.size();
    if (need > room) {
      all = false;
      break;
    }
    shown.push_back(std::move(entry));
    used = need;
  }
  if (!all) {
    // Room for the count of those left out, at the cost of entries.
    const auto label = [&] { return "(" + std::to_string(size - shown.size()) + " more)"; };
    while (!shown.empty() && used + 2 + label().size() > room) {
      used -= shown.back().size() + (shown.size() > 1 ? 2 : 0);
      shown.pop_back();
    }
    if (shown.empty()) {
      // Not even the first entry and the count: as much of it as fits
      // beside the count, which is never lost; the count alone where
      // nothing of the entry fits.
      const std::string more = "(" + std::to_string(size - 1) + " more)";
      if (size == 1) {
        shown.push_back(cut(at(0), room));
      } else if (room >= more.size() + 2 + 1) {
        shown.push_back(cut(at(0), room - more.size() - 2));
        shown.push_back(more);
      } else {
        shown.push_back("(" + std::to_string(size) + " more)");
      }
    } else {
      shown.push_back(label());
    }
  }
  if (!fromTheFront) {
    std::reverse(shown.begin(), shown.end());
  }
  std::string text;
  for (const std::string& s : shown) {
    text += (text.empty() ? "" : "  ") + s;
  }
  return text;
}

// The lines of a trace: three columns, the last as wide as the line
// leaves it, and a header line that names them. Where the line is too
// narrow for the three side by side, each step takes two lines: the first
// two columns, then the third indented under them, so that the columns
// stay in line at any width.
class Lines {
 public:
  // The first two columns are `first` and `second` wide, but where the
  // line is narrow the second gives room to the third, down to kShortest.
  Lines(std::ostream& out, std::size_t width, std::size_t first, std::size_t second)
      : o_(out), width_(width), first_(first), second_(second) {
    const std::size_t wanted = first_ + 2 + second_ + 2 + kLeast;
    if (width_ < wanted) {
      const std::size_t less = std::min(second_ - kShortest, wanted - width_);
      second_ -= less;
    }
    stacked_ = width_ < first_ + 2 + second_ + 2 + kLeast;
  }

  // The room that the third column has on a line.
  std::size_t room() const {
    const std::size_t before = stacked_ ? kIndent : first_ + 2 + second_ + 2;
    return width_ > before ? width_ - before : 0;
  }

  void write(const std::string& a, const std::string& b, const std::string& c) {
    if (stacked_) {
      const std::size_t forB = width_ > first_ + 2 ? width_ - first_ - 2 : 0;
      put(pad(a, first_) + "  " + (b.size() <= forB ? b : cutEnd(b, forB)));
      if (!c.empty()) {
        put(std::string(kIndent, ' ') + c);
      }
      return;
    }
    // The second column runs over into the third where the line has room;
    // where it must be cut, its start tells most.
    const bool fits = first_ + 2 + b.size() + 2 + c.size() <= width_;
    const std::string did = b.size() <= second_ || fits ? b : cutEnd(b, second_);
    put(pad(a, first_) + "  " + pad(did, second_) + "  " + c);
  }

  // Text of the caller's, as it is.
  void preface(const std::string& text) { o_.put(text); }

  void flush() { o_.flush(); }

 private:
  static constexpr std::size_t kLeast = 24;     // the third column's, where it can
  static constexpr std::size_t kShortest = 12;  // the second column's
  static constexpr std::size_t kIndent = 2;     // the third's, on a line of its own

  // The start of a text, and "..." for the rest, in `room` bytes.
  static std::string cutEnd(const std::string& text, std::size_t room) {
    return room > 3 ? text.substr(0, room - 3) + "..." : text.substr(0, room);
  }

  // A line, without blanks at its end, and within the width.
  void put(std::string line) {
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    o_.put(line.size() <= width_ ? line : cutEnd(line, width_));
    o_.put('\n');
  }

  static std::string pad(const std::string& s, std::size_t n) {
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
  }

  Output o_;
  std::size_t width_;
  std::size_t first_;
  std::size_t second_;
  bool stacked_ = false;  // the third column on a line of its own
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_TRACE_LINES_H
