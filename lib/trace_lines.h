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
      // Not even the first entry and the count: as much of it as fits.
      const std::string more = "(" + std::to_string(size - 1) + " more)";
      if (size > 1 && room >= more.size() + 2 + 5) {
        shown.push_back(cut(at(0), room - more.size() - 2));
        shown.push_back(more);
      } else {
        shown.push_back(cut(at(0), room));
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
// leaves it, and a header line that names them.
class Lines {
 public:
  // The first two columns are `first` and `second` wide, but where the
  // line is narrow the second gives room to the third, down to kLeast.
  Lines(std::ostream& out, std::size_t width, std::size_t first, std::size_t second)
      : o_(out), width_(width), first_(first), second_(second) {
    const std::size_t wanted = first_ + 2 + second_ + 2 + kLeast;
    if (width_ < wanted) {
      const std::size_t less = std::min(second_ - kShortest, wanted - width_);
      second_ -= less;
    }
  }

  // The room that the third column has on a line.
  std::size_t room() const {
    const std::size_t before = first_ + 2 + second_ + 2;
    return width_ > before ? width_ - before : 0;
  }

  void write(const std::string& a, const std::string& b, const std::string& c) {
    // The second column runs over into the third where the line has room;
    // where it must be cut, its start tells most.
    const bool fits = first_ + 2 + b.size() + 2 + c.size() <= width_;
    const std::string did =
        b.size() <= second_ || fits ? b : b.substr(0, second_ > 3 ? second_ - 3 : 0) + "...";
    std::string line = pad(a, first_) + "  " + pad(did, second_) + "  " + c;
    while (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    o_.put(cut(line, width_));
    o_.put('\n');
  }

  // Text of the caller's, as it is.
  void preface(const std::string& text) { o_.put(text); }

  void flush() { o_.flush(); }

 private:
  static constexpr std::size_t kLeast = 24;     // the third column's, where it can
  static constexpr std::size_t kShortest = 12;  // the second column's

  static std::string pad(const std::string& s, std::size_t n) {
    return s.size() >= n ? s : s + std::string(n - s.size(), ' ');
  }

  Output o_;
  std::size_t width_;
  std::size_t first_;
  std::size_t second_;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_TRACE_LINES_H
