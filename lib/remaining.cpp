// The text of the trees that remain where operands are left over, which
// every reader's error carries.
#include "lib/reader_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/abridged.h"
#include "lib/infix_form.h"

namespace tree_traversal {

std::shared_ptr<const std::vector<std::string>> remainingOf(Stack<node*>& pending,
                                                            std::uint64_t trees) {
  auto shown = std::make_shared<std::vector<std::string>>(
      static_cast<std::size_t>(std::min<std::uint64_t>(trees, kRemainingShown)));
  // They come off right to left.
  for (std::uint64_t index = trees; index-- > 0;) {
    node* const t = pending.pop();
    if (index < kRemainingShown) {
      try {
        Abridged text(kRemainingHead, kRemainingTail);
        writeInfixTo(t, text);
        (*shown)[static_cast<std::size_t>(index)] = text.text();
      } catch (...) {
        releaseTree(t);
        throw;
      }
    }
    releaseTree(t);
  }
  return shown;
}

}  // namespace tree_traversal
