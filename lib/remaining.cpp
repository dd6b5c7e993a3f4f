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

std::string remainingText(const node* t) {
  Abridged text(kRemainingHead, kRemainingTail);
  writeInfixTo(t, text);
  return text.text();
}

}  // namespace tree_traversal
