// The page's requests, mapped onto the library: each takes the expression
// as the page holds it, whole, and gives back what tree-walk would write
// for it, view by view, as JavaScript objects. The page names the
// expression "expression" in its messages, as tree-walk names a file.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/diagnosis.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/values.h"
#include "tree-traversal/views.h"

using emscripten::val;

namespace tree_traversal {
namespace {

const char* const kProgram = "tree-walk";
const char* const kName = "expression";

// The width that tree-walk's excerpts and traces fit at a terminal of 80
// columns, where the page's tests run it.
constexpr std::size_t kWidth = 80;

// The most of a picture or an outline that the page shows: more would be
// no picture to look at on a screen, and slow to lay out.
constexpr std::uint64_t kMostShown = std::uint64_t{1} << 20;

// The page's expression as messages name it: a file of that name, as the
// page's tests give it to tree-walk.
const Source kSource{kName, true};

std::string shown(View view, const node* t) {
  std::ostringstream out;
  view(t, out);
  return out.str();
}

// What tree-walk writes on standard error for an expression that cannot be
// read: the message, the line with its caret, and the notes.
std::string errorOf(const ExpressionError& e,
                    const std::string& text,
                    Notation from,
                    std::size_t width,
                    std::uint64_t linesBefore) {
  ErrorSource source = wholeSource(text, e);
  source.linesBefore = linesBefore;
  return writtenAs(diagnose(e, source, from, width, Charset::kUtf8, Operators::kTextbook),
                   kProgram,
                   kSource,
                   FrontEnd::kPage);
}

// The error of a value, as tree-walk --value writes it: at its token,
// with the page's note on a name without a value.
std::string valueErrorOf(const ValueError& e,
                         const node* root,
                         const std::string& text,
                         Notation from,
                         std::uint64_t linesBefore = 0) {
  return valueErrorWritten(e,
                           root,
                           text,
                           from,
                           Operators::kTextbook,
                           linesBefore,
                           kWidth,
                           Charset::kUtf8,
                           kProgram,
                           kSource,
                           FrontEnd::kPage);
}

// The value, or why it has none.
std::string valueOf(const node* root,
                    const std::string& text,
                    Notation from,
                    std::uint64_t linesBefore) {
  try {
    return shownValue(evaluate(root)) + "\n";
  } catch (const ValueError& e) {
    return valueErrorOf(e, root, text, from, linesBefore);
  }
}

// A picture or an outline too big to show: what the page says in its place.
std::string tooBig(LargeView what, std::uint64_t bytes) {
  return tooBigToShow(what, bytes, FrontEnd::kPage);
}

// The tree of the expression, read as tree-walk reads it.
Tree treeOf(const std::string& text, Notation notation) {
  std::istringstream in(text);
  return Tree(readExpression(in, notation, Operators::kTextbook));
}

// A request's answer: what answer(result, notation) puts into it, or,
// where the page's notation is unknown, the expression cannot be read or
// memory runs out, the error as tree-walk writes it.
template <class Answer>
val answered(const std::string& text,
             const std::string& from,
             Answer answer,
             std::size_t width = kWidth,
             std::uint64_t linesBefore = 0) {
  val result = val::object();
  const std::optional<Notation> notation = notationNamed(from);
  if (!notation.has_value()) {
    result.set(
        "error",
        messageLine(
            kProgram, nullptr, {}, Severity::kError, unknownNotation(from, FrontEnd::kPage)));
    return result;
  }
  try {
    answer(result, *notation);
  } catch (const ExpressionError& e) {
    result.set("error", errorOf(e, text, *notation, width, linesBefore));
  } catch (const std::bad_alloc&) {
    result.set("error", messageLine(kProgram, nullptr, {}, Severity::kError, "out of memory"));
  }
  return result;
}

// The columns that the page's box of errors holds, as a terminal's width:
// from 20, the narrowest that tree-walk writes for, to the 80 of the
// page's tests.
std::size_t boxWidth(int columns) {
  return static_cast<std::size_t>(std::min(80, std::max(20, columns)));
}

// Every view of the expression but the graph, or the error that it holds,
// its excerpt windowed to `columns`, as tree-walk windows it to a
// terminal's; the expression is the box's line `line`, as tree-walk
// --lines reads it, or the whole box where `line` is 1.
val show(const std::string& text, const std::string& from, int columns, int line) {
  const std::uint64_t linesBefore = line > 1 ? static_cast<std::uint64_t>(line - 1) : 0;
  return answered(
      text,
      from,
      [&](val& result, Notation notation) {
        const Tree tree = treeOf(text, notation);
        const node* const t = tree.get();
        val views = val::object();
        views.set("post", shown(traversePostorder, t));
        views.set("pre", shown(traversePreorder, t));
        views.set("in", shown(traverseInorder, t));
        views.set("level", shown(traverseLevelorder, t));
        views.set("levels", shown(writeLevels, t));
        views.set("infix", shown(writeInfix, t));
        views.set("postfix", shown(writePostfix, t));
        views.set("prefix", shown(writePrefix, t));
        views.set("stats", shown(writeStats, t));
        views.set("value", valueOf(t, text, notation, linesBefore));
        const std::uint64_t picture = pictureSize(t, 0);
        views.set("draw", picture <= kMostShown ? val(shown(drawTree, t)) : val::null());
        // The drawing, as tree-walk --svg writes it, where the picture is shown.
        views.set("svg", picture <= kMostShown ? val(shown(writeSvg, t)) : val::null());
        views.set("drawTooBig",
                  picture <= kMostShown ? std::string() : tooBig(LargeView::kPicture, picture));
        const std::uint64_t outline = outlineSize(t, 0);
        views.set("outline", outline <= kMostShown ? val(shown(writeOutline, t)) : val::null());
        views.set("outlineTooBig",
                  outline <= kMostShown ? std::string() : tooBig(LargeView::kOutline, outline));
        result.set("views", views);
        // The notes that tree-walk writes after reading it, in the textbook's
        // operators, which the page reads in.
        result.set(
            "warnings",
            textbookNotesWritten(text, t, notation, kProgram, kSource, linesBefore, true).lines);
      },
      boxWidth(columns),
      linesBefore);
}

// The Graphviz graph alone, the largest of the views, written where the
// page's reader opens it.
val graph(const std::string& text, const std::string& from) {
  return answered(text, from, [&](val& result, Notation notation) {
    result.set("dot", shown(writeDot, treeOf(text, notation).get()));
  });
}

// The figures alone, for an expression too long to show as one types.
val figures(const std::string& text, const std::string& from) {
  return answered(text, from, [&](val& result, Notation notation) {
    result.set("stats", shown(writeStats, treeOf(text, notation).get()));
  });
}

// A node's number, or -1 for the postorder walk's marker.
val numberOf(std::size_t n) {
  return n == WalkStep::kMarker ? val(-1) : val(static_cast<double>(n));
}

// A walk's steps as the page steps them: each with its current node, the
// nodes it wrote and its stack, each node by its number in level order, as
// the drawing's groups come.
val stepsOf(const std::vector<WalkStep>& steps) {
  val all = val::array();
  for (const WalkStep& s : steps) {
    val step = val::object();
    step.set("current", numberOf(s.current));
    val wrote = val::array();
    for (const std::size_t n : s.wrote) {
      wrote.call<void>("push", numberOf(n));
    }
    val stack = val::array();
    for (const std::size_t n : s.stack) {
      stack.call<void>("push", numberOf(n));
    }
    step.set("wrote", wrote);
    step.set("stack", stack);
    all.call<void>("push", step);
  }
  return all;
}

// The box's lines as tree-walk --lines reads a file's (lines.h): `lines`,
// each expression's number and text, blank lines and comments passed over;
// and `byLines`, whether the box is read a line at a time, as it is where
// it has more than one line that is not blank, or a comment.
val linesOf(const std::string& text) {
  val result = val::object();
  val lines = val::array();
  std::istringstream in(text);
  LineReader reader(in);
  std::size_t count = 0;
  for (TextLine line; reader.next(line); ++count) {
    val l = val::object();
    l.set("number", static_cast<double>(line.number));
    l.set("text", line.text);
    lines.call<void>("push", l);
  }
  bool comment = false;
  for (std::size_t at = 0; at <= text.size() && !comment;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    comment = isCommentLine(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
  result.set("lines", lines);
  result.set("byLines", count > 1 || comment);
  return result;
}

// The trace of the reading ("build") or of a walk ("post", "pre", "in",
// "level"), as tree-walk --trace=WHAT writes it, and the error where the
// expression cannot be read: the lines written before it stand.
val trace(const std::string& text, const std::string& from, const std::string& what, int line) {
  const std::uint64_t linesBefore = line > 1 ? static_cast<std::uint64_t>(line - 1) : 0;
  std::ostringstream out;
  val result = answered(
      text,
      from,
      [&](val& result, Notation notation) {
        const std::optional<TraceName> traced = traceNamed(what);
        if (!traced.has_value()) {
          result.set("error",
                     messageLine(kProgram, nullptr, {}, Severity::kError, unknownTrace(what)));
        } else if (traced->convert && notation != Notation::kInfix) {
          result.set("error",
                     messageLine(kProgram,
                                 nullptr,
                                 {},
                                 Severity::kError,
                                 "the conversion to postfix is traced of infix: read it as infix"));
        } else if (traced->build) {
          std::istringstream in(text);
          const Tree tree(traced->convert
                              ? convertTraced(in, Operators::kTextbook, out, kWidth)
                              : buildTreeTraced(in, notation, Operators::kTextbook, out, kWidth));
        } else if (traced->value) {
          const Tree tree = treeOf(text, notation);
          try {
            traceEvaluation(tree.get(), {}, out, kWidth);
          } catch (const ValueError& e) {
            result.set("error", valueErrorOf(e, tree.get(), text, notation, linesBefore));
          }
        } else {
          const Tree tree = treeOf(text, notation);
          traceWalk(tree.get(), traced->walk, out, kWidth, traced->by);
          result.set("steps", stepsOf(walkSteps(tree.get(), traced->walk, traced->by)));
        }
      },
      kWidth,
      linesBefore);
  result.set("lines", out.str());
  return result;
}

// An answer graded as tree-walk --check grades it, for the view "post",
// "pre", "in", "level" or "infix".
val check(const std::string& text,
          const std::string& from,
          const std::string& view,
          const std::string& answer) {
  return answered(text, from, [&](val& result, Notation notation) {
    const std::optional<Answering> answering = gradedViewNamed(view);
    if (!answering.has_value()) {
      result.set("error",
                 messageLine(kProgram,
                             nullptr,
                             {},
                             Severity::kError,
                             "no view " + quotedWord(view) + " to grade"));
      return;
    }
    const Tree tree = treeOf(text, notation);
    try {
      const Grade g = grade(tree.get(), *answering, answer, Operators::kTextbook);
      result.set("right", g.right);
      result.set("says", g.says + "\n");
    } catch (const ExpressionError& e) {
      // An answer is infix whatever it reads as: no note on notations, as
      // tree-walk gives none.
      ErrorSource source = wholeSource(answer, e);
      source.whole = false;
      result.set(
          "error",
          writtenAs(
              diagnose(e, source, Notation::kInfix, kWidth, Charset::kUtf8, Operators::kTextbook),
              kProgram,
              Source{"--check", false},
              FrontEnd::kPage));
    }
  });
}

// The outline in the box-drawing characters, as tree-walk draws it in a
// UTF-8 locale: the page is UTF-8.
const bool g_utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

}  // namespace
}  // namespace tree_traversal

using namespace tree_traversal;  // the bindings name the glue's functions

EMSCRIPTEN_BINDINGS(tree_walk) {
  emscripten::function("show", &show);
  emscripten::function("figures", &figures);
  emscripten::function("graph", &graph);
  emscripten::function("trace", &trace);
  emscripten::function("lines", &linesOf);
  emscripten::function("check", &check);
  emscripten::function(
      "utf8", +[] { return g_utf8; });
}
