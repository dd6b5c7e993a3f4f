// The infix and prefix readers, as callers build with them: nobody
// watching.
#include "tree-traversal/readers.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/infix_reader.h"
#include "lib/nodes.h"
#include "lib/operators.h"
#include "lib/postfix.h"
#include "lib/postfix_words.h"
#include "lib/prefix_reader.h"
#include "lib/watch.h"
#include "tree-traversal/errors.h"

namespace tree_traversal {

// Reads with the program's own operators and default nodes. The sentinel is made before the
// reader, as in the other entry points here.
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
      // Postfix has no reader in this switch: it goes on below, where the set of operators decides
      // which one reads it.
      break;
  }
  if (operators == Operators::kProgram) {
    // Settled at compile time, for buildTree takes no node maker: with other nodes, such as an
    // arena's, the tree has to come from buildPostfix.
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

// The reader's tokens, checked against a set of operators: the watched
// reading, which hands each token over, is paid for only where a set is.
struct SetCheck : Unwatched {
  // Shared, so that the exception can be handed the set without a copy of the string.
  std::shared_ptr<const std::string> set;
  void token(Place at, std::string_view text) const {
    if (text.size() != 1) {
      return;
    }
    // A negation counts as a minus, so a set without '-' refuses it too. The error still gets the
    // token as it was read.
    const char c = text[0] == kNegationToken ? '-' : text[0];
    // Operands and parentheses are no binary operators and pass, whatever the set.
    if (isBinary(c, Operators::kTextbook) && set->find(c) == std::string::npos) {
      throw OperatorNotInSet(at, text[0], set);
    }
  }
};

node* readWithSet(std::istream& in, Notation from, const SetCheck& check) {
  makeSentinel();
  switch (from) {
    case Notation::kInfix: {
      InfixReader<SetCheck> reader(in, Operators::kTextbook, check);
      return reader.read();
    }
    case Notation::kPrefix: {
      PrefixReader<SetCheck> reader(in, Operators::kTextbook, check);
      return reader.read();
    }
    case Notation::kPostfix:
      break;
  }
  PostfixWords<SetCheck> reader(in, check);
  return reader.read();
}

}  // namespace

node* readExpression(std::istream& in, Notation from, Operators operators) {
  return readWith(in, from, operators, HeapNodes{});
}

// Gives the set in the order of kOperators, not of the name, or nothing where the name is empty,
// repeats an operator or holds another character.
std::optional<std::string> operatorSetNamed(std::string_view name) {
  std::string set;
  for (const Operator& o : kOperators) {
    const auto count = std::count(name.begin(), name.end(), o.token);
    if (count > 1) {
      return std::nullopt;
    }
    if (count == 1) {
      set += o.token;
    }
  }
  // Each operator was found once at most, so a shorter set means that the name holds a character
  // that is no operator: three characters with one stranger collect two.
  if (set.empty() || set.size() != name.size()) {
    return std::nullopt;
  }
  return set;
}

node* readExpression(std::istream& in, Notation from, std::string_view set) {
  const std::optional<std::string> named = operatorSetNamed(set);
  if (!named.has_value()) {
    throw std::invalid_argument("no set of operators: " + std::string(set));
  }
  // With every operator allowed there is nothing to check, and the unwatched reading will do.
  if (named->size() == std::size(kOperators)) {
    return readWith(in, from, Operators::kTextbook, HeapNodes{});
  }
  // The empty braces are for the Unwatched base, which comes first when the aggregate is filled.
  return readWithSet(in, from, SetCheck{{}, std::make_shared<const std::string>(*named)});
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
  // The overload with one argument, which reads postfix, and not this function again.
  return buildTree(in);
}
