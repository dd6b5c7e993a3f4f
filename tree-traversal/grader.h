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
// listings, spaces in the answer do not count: " a  b  + ", "a b +" and
// "ab+" are one answer. For infix, the answer is read as infix, and any
// parenthesisation that gives the same tree is right. Throws what
// buildTreeFromInfix throws for an infix answer that is not one
// expression, and std::bad_alloc.
Grade grade(const node* t, Answering view, std::string_view answer);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_GRADER_H
