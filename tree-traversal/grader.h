#ifndef TREE_TRAVERSAL_GRADER_H
#define TREE_TRAVERSAL_GRADER_H

// A grader for exercises: a student's answer held against a view of the
// expression, naming every place where it differs from the key, with a
// score, and never the view itself, which is the key, unless asked for it
// (keyOf).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/figures.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/values.h"

namespace tree_traversal {

// One place where an answer differs from the key. Nodes are numbered from
// 1 in the key's order (in preorder for an infix answer).
struct Mistake {
  enum class Kind {
    kWrong,     // node `node` is `found` where `expected` is due
    kMissing,   // node `node`, `expected`, is not in the answer
    kExtra,     // `found` stands after node `node` (0: before the first)
    kGrouping,  // infix: the key groups `expected` first, the answer
                // `found`; either is empty where it groups nothing that
                // the other does not
  };
  Kind kind;
  std::size_t node;
  std::string expected;  // the key's token, or its group in infix
  std::string found;     // the answer's
  // kMissing: the answer has ended before it; kExtra: the key has.
  bool atEnd;
  // The place, as messages and reports name it: "node 3", "node 3 in
  // preorder", "after node 2", "before node 1", "grouping".
  std::string place;
  // The mistake in words, after its place: "node 3: expected '+', the
  // answer has 'c'", "node 5: expected 'c', the answer ends", "node 4:
  // expected 'c', the answer skips it", "after node 2: expected nothing,
  // the answer has 'c'", "node 6: expected the end, the answer has 'd'",
  // "the key groups b+c first, the answer a+b".
  std::string says;
};

// The most mistakes that a grade's words name.
inline constexpr std::size_t kMistakesSaid = 5;

struct Grade {
  bool right;
  // The score is inPlace / outOf: the nodes that the answer has in their
  // right place, by the alignment below, over the nodes of the key or of
  // the answer, whichever has more. A right answer scores 1, an empty one
  // 0.
  std::size_t inPlace;
  std::size_t outOf;
  std::vector<Mistake> mistakes;
  // "right", or "wrong, score " and the score, ": " and each mistake's
  // words, "; " between them: "wrong, score 0.8: node 3: expected '+',
  // the answer has 'c'"; past kMistakesSaid of them, how many more, so
  // that the words never spell out the key of a wrong answer.
  std::string says;
  // The answer was left out on purpose: empty, '?' or '-' alone, blanks
  // aside, where that is not the right answer. It scores 0, lists no
  // mistake (so it never shows the key) and says "skipped".
  bool skipped = false;
  // In the textbook's operators, the answer wrote an operator as type
  // sets it, read as the operator: − or – as '-', ×, · or ∗ as '*', ÷ as
  // '/' (where no token of the key holds them). A front end says so once.
  bool typographic = false;
};

// The score as a decimal of at most four places, rounded down, so that
// only a right answer scores 1, with no exponent and whatever the locale:
// "1", "0.6", "0.3333", "0.6666", "0".
std::string scoreText(const Grade& g);

// Grades `answer` as the view `view` of the tree.
//
// An answer that is empty, '?' or '-' alone, blanks aside, is skipped
// (Grade::skipped) unless it is the right one. In the textbook's
// operators, typographic operators (Grade::typographic) are read as their
// operators.
//
// A listing's answer (and a postfix or prefix answer, which is compared as
// the postorder or preorder listing) is a sequence of tokens, separated by
// blanks (lines.h's), commas and semicolons. Where every token of the tree
// is one byte, the separators are optional and each other character is a
// token of its own (" a b  + ", "a,b,+" and "ab+" are one answer); where a
// token has several bytes (tokens.h), the separators part the tokens: "12
// 3 +". A unary minus of the key is right written '~', as the listings
// write it, or '-'; a '~' where the key has the binary '-' is wrong.
//
// The answer's tokens are aligned with the key's by the fewest edits that
// make one the other, each a token changed, left out or put in (the edit
// distance), a change preferred where two alignments take as many. A
// token changed is wrong, one left out is missing, one put in is extra;
// the nodes that the alignment keeps unchanged are in their right place.
// Where the key and the answer together make more than 2^22 pairs of
// tokens, too many to align, they are compared position by position
// instead.
//
// For infix, the answer is read as infix in the given operators
// (readers.h), the textbook's unless told, so that (a-b)/c is read as the
// key's: any parenthesisation that gives the same tree is right. A
// wrong one is compared in preorder, as above, and the first group that
// each side computes and the other never does, in postorder, is named
// (Mistake::kGrouping). Throws what readExpression throws for an infix
// answer that is not one expression, and std::bad_alloc.
Grade grade(const node* t,
            Answering view,
            std::string_view answer,
            Operators operators = Operators::kTextbook);

// An answer to the value of `t`, with the names' values (values.h): a
// number as --let takes one (12, -2.5, -3/8), or the line that --value
// writes ("7/2 = 3.5", where both sides are one value), blanks around it
// aside, a typeset minus (U+2212, U+2013) as '-'. Right, scoring 1, where it
// is the value exactly; wrong, scoring 0, where it is another, which the
// words name without the value due ("wrong, score 0: the answer's value,
// 3, is not the expression's"); skipped where it is left out, as grade()
// says. Throws ValueError where the expression has no value,
// std::invalid_argument where the answer is no number, with words that
// say so, and std::bad_alloc.
Grade gradeValue(const node* t, std::string_view answer, const Names& names = {});

// An answer to one of the tree's figures (figures.h): a whole number, or
// "yes" or "no" for a property, in any case, blanks around it aside. For
// the height, a bare number is right in levels or in edges, as textbooks
// count it either way, and the verdict names the unit ("right, in
// edges"); "4 levels" or "3 edges" is right in that unit alone. Right
// scores 1; wrong scores 0, and its words name the answer, never the
// figure ("wrong, score 0: the tree's height is not 5"). Skipped as
// grade() skips. Throws std::invalid_argument where the answer is no value
// of such a figure, with words that say so, and std::bad_alloc.
Grade gradeFigure(const node* t, Figure which, std::string_view answer);

// The key: the view as an answer gives it, which grades right. A listing's
// tokens with a space between them ("* + a b c"), the infix form with the
// fewest parentheses ("(a+b)*c"), the postfix form ("ab+c*"). Throws
// std::bad_alloc.
std::string keyOf(const node* t, Answering view);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_GRADER_H
