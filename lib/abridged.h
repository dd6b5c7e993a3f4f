#ifndef TREE_TRAVERSAL_ABRIDGED_H
#define TREE_TRAVERSAL_ABRIDGED_H

// Text of any length kept as its first and last bytes, for the errors and
// the traces: what they show of a tree costs no more than that however big
// the tree. Internal to the libraries: never installed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tree_traversal {

class Abridged {
 public:
  // Keeps the first `head` and the last `tail` bytes.
  Abridged(std::size_t head, std::size_t tail) : head_(head), tail_(tail) {
    kept_.reserve(head + tail);
  }

  void put(char c) {
    if (kept_.size() < head_ + tail_) {
      kept_ += c;
    } else if (tail_ > 0) {
      // The tail is a ring in kept_[head_, head_ + tail_), its oldest byte
      // at head_ + next_.
      kept_[head_ + next_] = c;
      next_ = next_ + 1 == tail_ ? 0 : next_ + 1;
    }
    ++size_;
  }

  void put(std::string_view s) {
    for (const char c : s) {
      put(c);
    }
  }

  // Every byte put, or the first ones, "...", and the last ones.
  std::string text() const {
    if (size_ <= head_ + tail_) {
      return kept_;
    }
    std::string text = kept_.substr(0, head_);
    text += "...";
    text.append(kept_, head_ + next_, tail_ - next_);
    text.append(kept_, head_, next_);
    return text;
  }

  // The bytes put in all.
  std::uint64_t size() const { return size_; }

 private:
  std::size_t head_;
  std::size_t tail_;
  std::string kept_;
  std::size_t next_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_ABRIDGED_H
