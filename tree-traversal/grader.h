#ifndef TREE_TRAVERSAL_GRADER_H
#define TREE_TRAVERSAL_GRADER_H

// A grader for exercises: a student's answer held against a view of the
// expression, saying right or where the answer first goes astray, and
// never the view itself, which is the answer key.
#include <string>
#include <string_view>

#include "tree-traversal/kinds.h"
#include "tree-traversal/tree.h"

namespace tree_traversal {

struct Grade {
  bool right;
  // "right", or "wrong: " and the place of the first node that goes
  // astray, what was due there and what the answer has: for a listing,
  // "wrong: node 3: expected '+', the answer has '*'"; for infix, the place
  // in preorder, "wrong: node 1 in preorder: ...". "the answer ends" where
  // it is too short, "expected the end" where it is too long.
  std::string says;
};

// Grades `answer` as the listing or the infix form of the tree. For the
// listings, where every token of the tree is one byte, spaces and tabs in
// the answer do not count: " a  b  + ", "a b +" and "ab+" are one answer;
// where a token has several bytes (tokens.h), blanks separate the answer's
// tokens: "12 3 +". For infix, the answer is read as infix in the given
// operators (readers.h), and any parenthesisation that gives the same tree
// is right. Throws what readExpression throws for an infix answer that is
// not one expression, and std::bad_alloc.
Grade grade(const node* t,
            Answering view,
            std::string_view answer,
            Operators operators = Operators::kProgram);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_GRADER_H
