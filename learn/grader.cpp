// The grader: an answer held against a view of the expression.
#include "tree-traversal/grader.h"

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/views.h"

namespace tree_traversal {

namespace {

// The nodes of a view, each its byte: a listing without its frames and
// its newline.
std::string nodesOf(const node* t, View view) {
  std::ostringstream out;
  view(t, out);
  std::string nodes;
  const std::string listing = out.str();
  for (std::size_t i = 1; i < listing.size(); i += 3) {
    nodes += listing[i];
  }
  return nodes;
}

// Where two sequences of nodes first part, as a grade.
Grade compared(const std::string& due, const std::string& given, const char* order) {
  std::size_t i = 0;
  while (i < due.size() && i < given.size() && due[i] == given[i]) {
    ++i;
  }
  if (i == due.size() && i == given.size()) {
    return {true, "right"};
  }
  std::string says = "wrong: node " + std::to_string(i + 1) + order + ": expected ";
  says += i < due.size() ? quotedByte(due[i]) : std::string("the end");
  says += ", the answer ";
  says += i < given.size() ? "has " + quotedByte(given[i]) : std::string("ends");
  return {false, says};
}

}  // namespace

Grade grade(const node* t, Answering view, std::string_view answer) {
  if (view == Answering::kInfix) {
    std::istringstream in{std::string(answer)};
    const Tree given(buildTreeFromInfix(in));
    return compared(
        nodesOf(t, traversePreorder), nodesOf(given.get(), traversePreorder), " in preorder");
  }
  const View listing = view == Answering::kPreorder     ? View{traversePreorder}
                       : view == Answering::kInorder    ? View{traverseInorder}
                       : view == Answering::kLevelorder ? View{traverseLevelorder}
                                                        : View{traversePostorder};
  std::string given;
  for (const char c : answer) {
    if (c != ' ') {
      given += c;
    }
  }
  return compared(nodesOf(t, listing), given, "");
}

}  // namespace tree_traversal
