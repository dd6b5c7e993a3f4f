// The infix and prefix readers, as callers build with them: nobody
// watching.
#include "tree-traversal/readers.h"

#include <istream>

#include "lib/infix_reader.h"
#include "lib/postfix_words.h"
#include "lib/prefix_reader.h"
#include "lib/watch.h"

namespace tree_traversal {

// Builds expression trees from infix, prefix or postfix text, with nobody watching the reader.
// Each path that constructs a reader here makes the sentinel first. A request for the kProgram
// operators goes through buildTree, which picks a builder by notation, while other operator sets
// get their reader directly.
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

node* readExpression(std::istream& in, Notation from, Operators operators) {
  // Postfix input with kProgram thus ends in the one-argument buildTree, not in PostfixWords
  // below.
  if (operators == Operators::kProgram) {
    return buildTree(in, from);
  }
  makeSentinel();
  switch (from) {
    case Notation::kInfix: {
      InfixReader<Unwatched> reader(in, operators, Unwatched{});
      return reader.read();
    }
    case Notation::kPrefix: {
      PrefixReader<Unwatched> reader(in, operators, Unwatched{});
      return reader.read();
    }
    case Notation::kPostfix:
      break;
  }
  PostfixWords<Unwatched> reader(in, Unwatched{});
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
  // Postfix leaves the switch by its break and lands here.
  return buildTree(in);
}
