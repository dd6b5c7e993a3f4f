#ifndef TREE_TRAVERSAL_KINDS_H
#define TREE_TRAVERSAL_KINDS_H

// The kinds that the readers, the traces and the grader are asked for by,
// apart from them, so that what names them (front_end.h, the diagnosis)
// needs nothing else.
namespace tree_traversal {

// The notations that an expression may be written in.
enum class Notation {
  kPostfix,  // ab+c*: operands first, operator after (buildTree)
  kInfix,    // (a+b)*c
  kPrefix,   // *+abc: operator first, operands after
};

// Which bytes are operators. The textbook's: '+', '-', '*', '/', '^' and
// '%' between two operands, and a unary minus, with operands of several
// bytes. The program's: '+' and '*' alone, and every other byte an operand
// of one byte, as buildTree reads them.
enum class Operators {
  kTextbook,
  kProgram,
};

// The walks that can be traced.
enum class Walk {
  kPostorder,
  kPreorder,
  kInorder,
  kLevelorder,
};

// How a postorder walk is done, where it is traced: on one stack with the
// marker z above each parent that waits for its subtrees, as the listings
// walk; on two stacks; or on one stack with the node last visited. Each
// writes the same postorder.
enum class PostorderBy {
  kMarker,
  kTwoStacks,
  kLastVisited,
};

// The views that an answer may give.
enum class Answering {
  kPostorder,
  kPreorder,
  kInorder,
  kLevelorder,
  kInfix,
  kPostfix,  // the postfix form, graded as the postorder listing
  kPrefix,   // the prefix form, graded as the preorder listing
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_KINDS_H
