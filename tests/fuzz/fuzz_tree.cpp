// Runs arbitrary bytes through buildTree and both walks, and checks what
// must hold for every input rather than any expected text:
//  - a built tree's postorder listing is the input's node bytes, framed;
//  - its preorder listing, read back as a prefix expression, rebuilds a tree
//    with that same postorder listing;
//  - its in-order listing is its infix form framed, once the parentheses are
//    gone, where no operand is a parenthesis itself;
//  - its level-order listing holds every node once, level by level;
//  - its picture's columns, read from left to right, give the in-order
//    listing, and no line of it ends in a blank;
//  - its outline has a line a node, ending in the node, in preorder;
//  - a rejected input gets one of the two errors, the one that counting its
//    operands predicts, and nothing on standard output;
//  - written to an output that fails after a number of bytes taken from the
//    input, either walk stops at the failure with the write error, hands
//    the output nothing more, and releases its work stack;
//  - the tree reads back from its infix form (where no operand is a
//    parenthesis), from its prefix form and from its preorder listing, by
//    the infix and prefix readers, as the same tree;
//  - read as infix or as prefix, the same bytes make a tree whose in-order
//    listing, or prefix form, is their nodes in order, or an error whose
//    place lies within them;
//  - traced, every reader makes the same tree or throws the same error as
//    untraced, with no line wider than the width; and the last line of a
//    postfix build before its end shows the tree as writeInfix writes it,
//    cut to its first and last twelve bytes;
//  - read in the textbook's operators, in each notation, the bytes make a
//    tree or an error; a tree's infix, postfix and prefix forms read back as
//    the same tree, where no operand is a parenthesis or a '~' and no form
//    holds a no-break space or a byte-order mark; and each tree read back
//    has the same value, or fails for the same reason;
//  - nothing that a call makes outlives it but the tree it returns, which
//    releaseTree releases whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "lib/blanks.h"
#include "lib/operators.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/values.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

void require(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

const char* const kWriteFailed = "Cannot write output: No space left on device.";
const char* const kFlushFailed = "Cannot write output: Input/output error.";

enum class Error { kNone, kUnderflow, kLeftOver, kOther };

// Sorted without keeping a copy of the message, which would count as live.
Error errorOf(const std::exception& e) {
  const std::string what = e.what();
  if (what == "Pop from an empty stack.") {
    return Error::kUnderflow;
  }
  return what == "Operands left over at end of input." ? Error::kLeftOver : Error::kOther;
}

// Where the output fails: after a number of bytes that the input's first two
// bytes choose, anywhere in the listing or on the flush at its end.
std::size_t failurePoint(const std::string& bytes, std::size_t listing) {
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < 2 && i < bytes.size(); ++i) {
    chosen = chosen << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return chosen % (listing + 1);
}

// Walks the tree into an output that fails after `budget` bytes of the
// listing, or on the flush when it takes the whole listing.
void walkIntoFailingOutput(View walk, node* root, const std::string& listing, std::size_t budget) {
  const alloc::Mark before = alloc::mark();
  {
    const bool onFlush = budget == listing.size();
    support::FailingOutput failing(
        budget,
        onFlush ? support::FailingOutput::Fails::kFlush : support::FailingOutput::Fails::kWrite);
    std::ostream out(&failing);
    bool failed = false;
    try {
      walk(root, out);
    } catch (const std::runtime_error& e) {
      failed = std::string(e.what()) == (onFlush ? kFlushFailed : kWriteFailed);
    }
    require(failed, "a failed write ends the walk with the write error");
    require(out.bad(), "a failed write leaves the stream bad");
    require(failing.taken() == listing.substr(0, budget), "the bytes before the failure are kept");
    require(failing.handedAfterFailure() == 0, "nothing is written after the failure");
  }
  require(alloc::liveSince(before) == 0, "no list cell outlives a failed write");
}

std::string shown(View view, const node* root) {
  std::ostringstream out;
  view(root, out);
  return out.str();
}

// A byte as the picture and the outline draw it.
char drawn(char c) { return c >= 0x20 && c <= 0x7e ? c : '?'; }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
  }
  require(start == text.size(), "every line ends in a newline");
  return lines;
}

// The level-order listing as a plain queue of nodes makes it.
std::string levelsOf(const node* root) {
  std::string nodes;
  std::deque<const node*> queue{root};
  while (!queue.empty()) {
    const node* const t = queue.front();
    queue.pop_front();
    nodes += t->info;
    for (const node* const child : {t->l, t->r}) {
      if (child != s_z) {
        queue.push_back(child);
      }
    }
  }
  return support::framed(nodes);
}

// The nodes of the in-order listing, unframed.
std::string unframed(const std::string& listing) {
  std::string nodes;
  for (std::size_t i = 1; i < listing.size(); i += 3) {
    nodes += listing[i];
  }
  return nodes;
}

void checkViews(const node* root) {
  const std::string inorder = shown(traverseInorder, root);
  const std::string nodes = unframed(inorder);

  const std::string infix = shown(writeInfix, root);
  if (nodes.find_first_of("()") == std::string::npos) {
    std::string bare;
    for (const char c : infix) {
      if (c != '(' && c != ')') {
        bare += c;
      }
    }
    require(bare == nodes + "\n", "the infix form without parentheses is the in-order listing");
  }

  require(shown(traverseLevelorder, root) == levelsOf(root),
          "level order lists every node once, level by level");

  // Node lines and the lines that join them alternate; each column of the
  // node lines holds one node, and its in-order place is the column's.
  const std::vector<std::string> picture = linesOf(shown(drawTree, root));
  std::string byColumn(2 * nodes.size(), ' ');
  for (std::size_t line = 0; line < picture.size(); ++line) {
    const std::string& text = picture[line];
    require(!text.empty() && text.back() != ' ', "no line of the picture ends in a blank");
    if (line % 2 == 1) {
      require(text.find_first_not_of(" /\\") == std::string::npos, "joining lines hold slashes");
      continue;
    }
    for (std::size_t column = 0; column < text.size(); ++column) {
      if (column % 2 == 0 && text[column] != ' ' && text[column] != '_') {
        require(column < byColumn.size() && byColumn[column] == ' ', "one node a column");
        byColumn[column] = text[column];
      }
    }
  }
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const char expected = drawn(nodes[k]);
    require(byColumn[2 * k] == (expected == '_' ? ' ' : expected),
            "the picture's columns give the in-order listing");
  }

  const std::vector<std::string> outline = linesOf(shown(writeOutline, root));
  const std::string preorder = unframed(shown(traversePreorder, root));
  require(outline.size() == preorder.size(), "the outline has a line a node");
  for (std::size_t i = 0; i < outline.size(); ++i) {
    require(!outline[i].empty() && outline[i].back() == drawn(preorder[i]),
            "the outline lists the nodes in preorder");
  }
}

std::string postfixOf(const node* root) {
  std::string postfix = shown(writePostfix, root);
  postfix.pop_back();  // its newline
  return postfix;
}

// Reads the text in the notation; null where it is not one expression.
node* readIn(const std::string& text, Notation from) {
  try {
    return support::buildFrom(text, from);
  } catch (const ExpressionError&) {
    return nullptr;
  }
}

void checkRoundTrips(const node* root) {
  const std::string postfix = postfixOf(root);
  if (postfix.find_first_of("()") == std::string::npos) {
    const Tree infix(readIn(shown(writeInfix, root), Notation::kInfix));
    require(infix != nullptr && postfixOf(infix.get()) == postfix,
            "the infix form reads back as the same tree");
  }
  const Tree prefix(readIn(shown(writePrefix, root), Notation::kPrefix));
  require(prefix != nullptr && postfixOf(prefix.get()) == postfix,
          "the prefix form reads back as the same tree");
  const Tree listing(readIn(shown(traversePreorder, root), Notation::kPrefix));
  require(listing != nullptr && postfixOf(listing.get()) == postfix,
          "the preorder listing reads back as the same tree");
}

// The bytes read as infix and as prefix.
void checkOtherReaders(const std::string& bytes) {
  std::uint64_t lines = 1;
  for (const char c : bytes) {
    lines += c == '\n' ? 1 : 0;
  }
  for (const Notation from : {Notation::kInfix, Notation::kPrefix}) {
    const alloc::Mark before = alloc::mark();
    try {
      const Tree tree(support::buildFrom(bytes, from));
      std::string nodes = support::nodeBytes(bytes);
      if (from == Notation::kInfix) {
        std::string kept;
        for (const char c : nodes) {
          if (c != '(' && c != ')') {
            kept += c;
          }
        }
        require(unframed(shown(traverseInorder, tree.get())) == kept,
                "read as infix, the in-order listing is the input's nodes in order");
      } else {
        require(shown(writePrefix, tree.get()) == nodes + "\n",
                "read as prefix, the prefix form is the input's nodes in order");
      }
    } catch (const ExpressionError& e) {
      require(e.line() >= 1 && e.line() <= lines && e.column() >= 1 && e.offset() <= bytes.size(),
              "an error's place lies within the input");
    }
    require(alloc::liveSince(before) == 0, "nothing outlives a read in another notation");
  }
}

// What a read makes of the bytes: the tree's postfix form, or the error's
// kind and place.
std::string outcomeOf(const std::function<node*()>& read) {
  try {
    const Tree tree(read());
    return "tree " + postfixOf(tree.get());
  } catch (const ExpressionError& e) {
    return "error " + std::to_string(static_cast<int>(e.kind())) + " " + std::to_string(e.line()) +
           ":" + std::to_string(e.column());
  }
}

void checkTraces(const std::string& bytes) {
  for (const Notation from : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    const alloc::Mark before = alloc::mark();
    {
      std::ostringstream trace;
      const std::size_t width = 1 + static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]);
      const std::string traced = outcomeOf([&] {
        support::BytesIn in(bytes);
        return buildTreeTraced(in, from, trace, width);
      });
      require(traced == outcomeOf([&] { return support::buildFrom(bytes, from); }),
              "a traced read makes what an untraced one makes");
      for (const std::string& line : linesOf(trace.str())) {
        require(line.size() <= width, "no line of a trace is wider than the width");
      }
    }
    require(alloc::liveSince(before) == 0, "nothing outlives a trace");
  }
}

// A tree of the textbook's reading, or none where the bytes are no
// expression.
Tree textbookTree(const std::string& bytes, Notation from) {
  std::istringstream in(bytes);
  try {
    return Tree(readExpression(in, from, Operators::kTextbook));
  } catch (const ExpressionError&) {
    return Tree();
  }
}

// The value as text, or the kind of failure.
std::string valueText(const node* t) {
  try {
    return shownValue(evaluate(t, {{"a", {1, 2}}, {"x", {-3, 1}}}));
  } catch (const ValueError& e) {
    return "error " + std::to_string(static_cast<int>(e.kind()));
  }
}

bool readsBack(const node* t) {
  bool plain = true;
  std::vector<const node*> work{t};
  while (!work.empty()) {
    const node* const x = work.back();
    work.pop_back();
    const std::string_view token = tokenOf(x);
    if (x->l == s_z && x->r == s_z && (token == "(" || token == ")" || token == "~")) {
      plain = false;
    }
    for (const node* const c : {x->l, x->r}) {
      if (c != s_z) {
        work.push_back(c);
      }
    }
  }
  return plain;
}

// Whether operands of a byte each, run together as a notation writes
// them, spell a blank or a typeset operator of several bytes, which the
// textbook's reading reads as that: such a form reads back otherwise.
bool spellsWide(const std::string& form) {
  for (const char* const blank : kWideBlanks) {
    if (form.find(blank) != std::string::npos) {
      return true;
    }
  }
  for (const Typeset& o : kTypeset) {
    if (form.find(o.bytes) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void checkTextbook(const std::string& bytes) {
  const alloc::Mark before = alloc::mark();
  for (const Notation from : {Notation::kPostfix, Notation::kInfix, Notation::kPrefix}) {
    const Tree tree = textbookTree(bytes, from);
    if (tree == nullptr || !readsBack(tree.get())) {
      continue;
    }
    const std::string postfix = shown(writePostfix, tree.get());
    const std::string value = valueText(tree.get());
    for (const auto& [write, notation] : {std::pair{&writeInfix, Notation::kInfix},
                                          std::pair{&writePostfix, Notation::kPostfix},
                                          std::pair{&writePrefix, Notation::kPrefix}}) {
      const std::string form = shown(write, tree.get());
      if (spellsWide(form)) {
        continue;
      }
      const Tree back = textbookTree(form, notation);
      require(back != nullptr, "a textbook tree's forms read back");
      require(shown(writePostfix, back.get()) == postfix, "as the same tree");
      require(valueText(back.get()) == value, "whose value is the same");
    }
  }
  require(alloc::liveSince(before) == 0, "nothing outlives a textbook reading");
}

// The last line of a postfix build, at any width that holds it, shows the
// tree that writeInfix writes, cut in the middle as the trace cuts it.
void checkLastBuildLine(const std::string& bytes, const node* root) {
  std::ostringstream trace;
  support::BytesIn in(bytes);
  releaseTree(buildTreeTraced(in, Notation::kPostfix, trace, 1000));
  const std::vector<std::string> lines = linesOf(trace.str());
  require(lines.size() >= 3 && lines.back().rfind("end", 0) == 0, "a build trace ends so");
  const std::string& last = lines[lines.size() - 2];
  std::size_t did = last.find("pushed the operand");
  did = did != std::string::npos ? did + 18 : last.find("pushed the operator") + 19;
  const std::string stack = last.substr(last.find_first_not_of(' ', did));
  std::string infix = shown(writeInfix, root);
  infix.pop_back();
  // Its bytes as messages show them.
  const std::string expected = infix.size() <= 24
                                   ? tree_traversal::shown(infix)
                                   : tree_traversal::shown(infix.substr(0, 12)) + "..." +
                                         tree_traversal::shown(infix.substr(infix.size() - 12));
  require(stack == expected, "the last build line shows the tree in infix");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const support::Expected expected = support::expectedBuild(bytes);
  support::ensureSentinel();
  const alloc::Mark before = alloc::mark();

  checkOtherReaders(bytes);
  checkTraces(bytes);
  checkTextbook(bytes);

  node* root = nullptr;
  Error error = Error::kNone;
  const bool wroteNothing = support::captureStdout([&] {
                              try {
                                root = support::buildFrom(bytes);
                              } catch (const std::exception& e) {
                                error = errorOf(e);
                              }
                            }).empty();
  require(wroteNothing, "building writes nothing to standard output");

  if (root == nullptr) {
    require(expected.kind != support::Expected::kTree, "a well-formed input is built");
    require(error == (expected.kind == support::Expected::kLeftOver ? Error::kLeftOver
                                                                    : Error::kUnderflow),
            "a rejected input gets the error its operands call for");
    require(alloc::liveSince(before) == 0, "nothing outlives a failed build");
    return 0;
  }

  require(expected.kind == support::Expected::kTree, "only a well-formed input is built");
  {
    const std::string postorder = support::postorderOf(root);
    require(postorder == support::framed(support::nodeBytes(bytes)),
            "postorder lists the input's nodes in input order");
    const std::string preorder = support::preorderOf(root);
    node* const rebuilt = support::rebuildFromPreorder(preorder);
    require(rebuilt != nullptr, "the preorder listing reads back as one prefix expression");
    require(support::postorderOf(rebuilt) == postorder, "the rebuilt tree lists the same");
    releaseTree(rebuilt);
    const std::size_t budget = failurePoint(bytes, postorder.size());
    walkIntoFailingOutput(traversePostorder, root, postorder, budget);
    walkIntoFailingOutput(traversePreorder, root, preorder, budget);
    checkViews(root);
    checkRoundTrips(root);
    checkLastBuildLine(bytes, root);
  }
  releaseTree(root);
  require(alloc::liveSince(before) == 0, "releasing the tree leaves nothing of the call behind");
  return 0;
}
