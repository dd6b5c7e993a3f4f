#ifndef TREE_TRAVERSAL_READERS_H
#define TREE_TRAVERSAL_READERS_H

// The readers of an expression in the other notations, beside the postfix
// builder: infix, with parentheses, and prefix, the operator before its
// operands. Each keeps buildTree's promises: it reads `in` to its end one
// byte at a time from the stream's buffer, runs on work stacks and never
// recurses, so any depth that memory holds is read; it returns a tree that
// the caller owns (releaseTree, or Tree), and throws, after releasing
// every node it made, an ExpressionError with its place, StreamError for a
// failed read or a stream that has failed already, or std::bad_alloc. A
// call that succeeds leaves errno as it found it. Distinct trees may be
// read on different threads at the same time, from distinct streams.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "tree-traversal/arena.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

// Infix: one-character operands, '+' and '*', with '*' binding tighter and
// both grouping from the left (a+b+c is ab+c+), and parentheses. Spaces and
// newlines are skipped; every other byte that is not '+', '*', '(' or ')'
// is an operand. Throws:
//  - MissingOperands (kOperandMissing) where an operand is due and an
//    operator or ')' comes, or the input ends: a+, a+*b, ();
//  - OperandsLeftOver (kOperatorMissing) where an operand or '(' comes
//    straight after an operand or ')': a b, a(b);
//  - UnmatchedParenthesis (kUnclosedParenthesis) at the innermost '(' that
//    the input leaves open, or (kUnopenedParenthesis) at a ')' that closes
//    none;
//  - MissingOperands (kNothingToBuild) for an input of nothing but spaces
//    and newlines.
node* buildTreeFromInfix(std::istream& in);

// Prefix: each operator before its two operands; spaces and newlines are
// skipped, so that a preorder listing reads back. Throws:
//  - MissingOperands (kTooFewOperands) at the innermost operator still
//    short of an operand when the input ends, with the operands it has;
//  - OperandsLeftOver (kTrailingInput) at the first byte after a complete
//    expression;
//  - MissingOperands (kNothingToBuild) for an input of nothing but spaces
//    and newlines.
node* buildTreeFromPrefix(std::istream& in);

// The reader of the given notation in the given operators. In the
// program's, the readers above, and buildTree for postfix. In the
// textbook's, every notation reads '+', '-', '*', '/', '%' and '^' as
// binary operators, '^' binding tightest and grouping from the right, '*',
// '/' and '%' next, '+' and '-' loosest, both from the left; operands are
// numbers and names of several bytes (tokens.h) as well as other bytes of
// one; a tab, a carriage return, a no-break space and the zero-width
// spaces and joiners (U+200B to U+200D, U+2060, U+FEFF, which is the
// byte-order mark too), in UTF-8, are blanks, as a space and a newline are;
// and the typeset minus, times and division signs in UTF-8 (U+2212 and
// U+2013, U+00D7, U+00B7 and U+2217, U+00F7) are '-', '*' and '/':
//  - infix: a '-' where an operand is due is the unary minus, which binds
//    more loosely than '^' and more tightly than the rest: -a^2 is
//    -(a^2), -a*b is (-a)*b; each run of letters, digits, '_' and '.' is
//    one operand, every other byte that is no operator, blank or
//    parenthesis an operand of its own;
//  - postfix and prefix: '~' is the unary minus, and the input is read
//    both ways, every byte an operand, and each run one operand; at most
//    one of them gives a single tree, which is returned. Where neither
//    does, the error is that of reading every byte, and words() says what
//    the other reading found, where it was tried.
// The unary minus is a '-' node with its operand as its right child
// alone. Throws as the readers above throw, each error at the first byte
// of its token, with the whole token (ExpressionError::token()).
node* readExpression(std::istream& in, Notation from, Operators operators);

// The set that `name` names: a non-empty string of the binary operators
// "+*-/%^", each at most once, in any order, given back in that order, so
// that "*+" is "+*"; none for anything else.
std::optional<std::string> operatorSetNamed(std::string_view name);

// The textbook's reading with only the binary operators of `set`, a
// non-empty string of "+-*/%^" each at most once, in any order (as
// exercises.h's operatorSetNamed takes them), and the unary minus where
// '-' is among them: another operator of the textbook's is
// OperatorNotInSet at its token, and the rest is read as
// readExpression(in, from, Operators::kTextbook) reads. A set of all six is
// that reading. Throws std::invalid_argument for a set that is none.
node* readExpression(std::istream& in, Notation from, std::string_view set);

// The same, with every node made in `arena` (arena.h), a bump of a pointer
// each: the tree is the arena's, never given to releaseTree, and valid
// until the arena goes. The nodes of a read that fails stay there until
// then too, so a caller that reads again after a failure gives it a new
// arena. std::bad_alloc is thrown where the arena cannot grow.
node* readExpression(std::istream& in, Notation from, Operators operators, NodeArena& arena);

}  // namespace tree_traversal

// The reader of the given notation, beside the postfix builder whose name
// it shares.
node* buildTree(std::istream& in, tree_traversal::Notation from);

#endif  // TREE_TRAVERSAL_READERS_H
