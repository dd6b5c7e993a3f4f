// The infix and prefix readers, as callers build with them: nobody
// watching.
#include "tree-traversal/readers.h"

#include <istream>
#include <type_traits>

#include "lib/infix_reader.h"
#include "lib/nodes.h"
#include "lib/postfix.h"
#include "lib/postfix_words.h"
#include "lib/prefix_reader.h"
#include "lib/watch.h"

namespace tree_traversal {

node* buildTreeFromInfix(std::istream& in) {
  makeSentinel();
  InfixReader<Unwatched> reader(in, Operators::kProgram, Unwatched{});
  return reader.read();
}

node* buildTreeFromPrefix(std::istream& in) {
  makeSentinel();
  PrefixReader<Unwatched> reader(in, Operators::kProgram, Unwatched{});
  return reader.read();
}

namespace {

// Every reader, making its nodes with `nodes` (nodes.h).
template <class Nodes>
node* readWith(std::istream& in, Notation from, Operators operators, Nodes nodes) {
  makeSentinel();
  switch (from) {
    case Notation::kInfix: {
      InfixReader<Unwatched, Nodes> reader(in, operators, Unwatched{}, nodes);
      return reader.read();
    }
    case Notation::kPrefix: {
      PrefixReader<Unwatched, Nodes> reader(in, operators, Unwatched{}, nodes);
      return reader.read();
    }
    case Notation::kPostfix:
      break;
  }
  if (operators == Operators::kProgram) {
    if constexpr (std::is_same_v<Nodes, HeapNodes>) {
      // The program's own builder, called from one place alone, where the
      // program's build may inline it whole.
      return buildTree(in);
    } else {
      return buildPostfix(in, Unwatched{}, nodes);
    }
  }
  PostfixWords<Unwatched, Nodes> reader(in, Unwatched{}, nodes);
  return reader.read();
}

}  // namespace

node* readExpression(std::istream& in, Notation from, Operators operators) {
  return readWith(in, from, operators, HeapNodes{});
}

node* readExpression(std::istream& in, Notation from, Operators operators, NodeArena& arena) {
  return readWith(in, from, operators, ArenaNodes(arena));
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
