// The infix and prefix readers, as callers build with them: nobody
// watching.
#include "tree-traversal/readers.h"

#include <istream>

#include "lib/infix_reader.h"
#include "lib/prefix_reader.h"
#include "lib/watch.h"

namespace tree_traversal {

node* buildTreeFromInfix(std::istream& in) {
  makeSentinel();
  InfixReader<Unwatched> reader(in, Unwatched{});
  return reader.read();
}

node* buildTreeFromPrefix(std::istream& in) {
  makeSentinel();
  PrefixReader<Unwatched> reader(in, Unwatched{});
  return reader.read();
}

}  // namespace tree_traversal

node* buildTree(std::istream& in, tree_traversal::Notation from) {
  switch (from) {
    case tree_traversal::Notation::kInfix:
      return tree_traversal::buildTreeFromInfix(in);
    case tree_traversal::Notation::kPrefix:
      return tree_traversal::buildTreeFromPrefix(in);
    case tree_traversal::Notation::kPostfix:
      break;
  }
  return buildTree(in);
}
