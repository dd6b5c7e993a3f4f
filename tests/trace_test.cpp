// The traces in-process: the worked example's build and walks, line for
// line; each reader's own stacks; a fault that stops the trace; and lines
// that fit any width however deep the stack or long the tree.
#include "tree-traversal/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "shapes.h"
#include "tree-traversal/exercises.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/views.h"
#include "tree_support.h"

using namespace tree_traversal;  // the library under test

namespace {

// The trace of building the expression.
std::string built(const std::string& input, Notation from, std::size_t width = 80) {
  support::BytesIn in(input);
  std::ostringstream out;
  releaseTree(buildTreeTraced(in, from, out, width));
  return out.str();
}

std::string walked(const std::string& input, Walk walk, std::size_t width = 80) {
  const Tree tree(support::buildFrom(input));
  std::ostringstream out;
  traceWalk(tree.get(), walk, out, width);
  return out.str();
}

TEST(Trace, BuildOfTheWorkedExample) {
  EXPECT_EQ(built("ab+c*\n", Notation::kPostfix),
            "byte       what the reader did                 stack, bottom to top\n"
            "1:1 'a'    pushed the operand                  a\n"
            "1:2 'b'    pushed the operand                  a  b\n"
            "1:3 '+'    popped 2, pushed the operator       a+b\n"
            "1:4 'c'    pushed the operand                  a+b  c\n"
            "1:5 '*'    popped 2, pushed the operator       (a+b)*c\n"
            "end        popped the result\n");
}

// Each tree on the stack as the infix view writes it: a right operand that
// groups as the operator does stands in parentheses.
TEST(Trace, BuildStacksAsTheInfixView) {
  for (const auto& [input, tree] : {std::pair{"abc++", "a+(b+c)"}, std::pair{"abc**", "a*(b*c)"}}) {
    EXPECT_NE(built(input, Notation::kPostfix)
                  .find(std::string("pushed the operator       ") + tree + "\n"),
              std::string::npos)
        << input;
  }
}

TEST(Trace, BuildOfInfix) {
  EXPECT_EQ(built("(a+b)*c", Notation::kInfix),
            "byte       what the reader did                 operands | operators\n"
            "1:1 '('    held the parenthesis                 | (\n"
            "1:2 'a'    pushed the operand                  a | (\n"
            "1:3 '+'    held the operator                   a | (  +\n"
            "1:4 'b'    pushed the operand                  a  b | (  +\n"
            "1:5 ')'    built 1, dropped the parenthesis    a+b\n"
            "1:6 '*'    held the operator                   a+b | *\n"
            "1:7 'c'    pushed the operand                  a+b  c | *\n"
            "end        built 1, popped the result\n");
}

TEST(Trace, BuildOfPrefix) {
  EXPECT_EQ(built("*+abc", Notation::kPrefix),
            "byte       what the reader did                 waiting, bottom to top\n"
            "1:1 '*'    waits for its operands              *\n"
            "1:2 '+'    waits for its operands              *  +\n"
            "1:3 'a'    filled a left operand               *  a+\n"
            "1:4 'b'    completed 1, filled a left operand  (a+b)*\n"
            "1:5 'c'    completed 1, the tree is whole\n"
            "end        popped the result\n");
}

TEST(Trace, PostorderWithItsMarker) {
  EXPECT_EQ(walked("ab+c*", Walk::kPostorder),
            "step     what it did                           stack, bottom to top\n"
            "descend  pushed '*' z 'c'                      '*'  z  'c'\n"
            "descend  pushed '+' z 'b'                      '*'  z  'c'  '+'  z  'b'\n"
            "leaf     wrote 'a'; popped 'b'                 '*'  z  'c'  '+'  z\n"
            "leaf     wrote 'b'; popped z                   '*'  z  'c'  '+'\n"
            "marker   popped '+'; wrote '+'; popped 'c'     '*'  z\n"
            "leaf     wrote 'c'; popped z                   '*'\n"
            "marker   popped '*'; wrote '*'\n");
}

// The unary minus as the listings write it, told from the binary one.
TEST(Trace, UnaryMinusAsListed) {
  std::istringstream in("a~b-");
  const Tree tree(readExpression(in, Notation::kPostfix, Operators::kTextbook));
  std::ostringstream out;
  traceWalk(tree.get(), Walk::kPostorder, out, 80);
  EXPECT_EQ(out.str(),
            "step     what it did                           stack, bottom to top\n"
            "descend  pushed '-' z 'b'                      '-'  z  'b'\n"
            "descend  pushed '~' z                          '-'  z  'b'  '~'  z\n"
            "leaf     wrote 'a'; popped z                   '-'  z  'b'  '~'\n"
            "marker   popped '~'; wrote '~'; popped 'b'     '-'  z\n"
            "leaf     wrote 'b'; popped z                   '-'\n"
            "marker   popped '-'; wrote '-'\n");
}

// The postorder walk as textbooks teach it besides: on two stacks, and on
// one stack with the node last visited, each a node written a step; their
// steps as data hold the same stacks, the second stack's too.
TEST(Trace, PostorderAsTextbooksTeachIt) {
  const Tree tree(support::buildFrom("ab+c*"));
  struct Case {
    PostorderBy by;
    const char* trace;
  };
  for (const Case& c : {
           Case{PostorderBy::kTwoStacks,
                "step     what it did                           first | second, bottom to top\n"
                "start    pushed '*'                            '*' |\n"
                "move     moved '*'; pushed '+' 'c'             '+'  'c' | '*'\n"
                "move     moved 'c'                             '+' | '*'  'c'\n"
                "move     moved '+'; pushed 'a' 'b'             'a'  'b' | '*'  'c'  '+'\n"
                "move     moved 'b'                             'a' | '*'  'c'  '+'  'b'\n"
                "move     moved 'a'                             | '*'  'c'  '+'  'b'  'a'\n"
                "write    popped 'a'; wrote 'a'                 | '*'  'c'  '+'  'b'\n"
                "write    popped 'b'; wrote 'b'                 | '*'  'c'  '+'\n"
                "write    popped '+'; wrote '+'                 | '*'  'c'\n"
                "write    popped 'c'; wrote 'c'                 | '*'\n"
                "write    popped '*'; wrote '*'                 |\n"},
           Case{PostorderBy::kLastVisited,
                "step     what it did                           stack, bottom to top\n"
                "descend  pushed '*' '+' 'a'                    '*'  '+'  'a'\n"
                "visit    popped 'a'; wrote 'a'                 '*'  '+'\n"
                "right    pushed 'b'                            '*'  '+'  'b'\n"
                "visit    popped 'b'; wrote 'b'                 '*'  '+'\n"
                "visit    popped '+'; wrote '+'                 '*'\n"
                "right    pushed 'c'                            '*'  'c'\n"
                "visit    popped 'c'; wrote 'c'                 '*'\n"
                "visit    popped '*'; wrote '*'\n"},
       }) {
    std::ostringstream out;
    traceWalk(tree.get(), Walk::kPostorder, out, 80, c.by);
    EXPECT_EQ(out.str(), c.trace);
    const std::vector<WalkStep> steps = walkSteps(tree.get(), Walk::kPostorder, c.by);
    ASSERT_EQ(
        steps.size(),
        static_cast<std::size_t>(std::count(c.trace, c.trace + std::strlen(c.trace), '\n')) - 1);
    std::vector<std::size_t> written;
    for (const WalkStep& step : steps) {
      EXPECT_LE(step.wrote.size(), 1U);
      written.insert(written.end(), step.wrote.begin(), step.wrote.end());
    }
    // In level order, * + c a b are 0 to 4: postorder a b + c *.
    EXPECT_EQ(written, (std::vector<std::size_t>{3, 4, 1, 2, 0}));
    const bool two = c.by == PostorderBy::kTwoStacks;
    const std::vector<std::size_t> second =
        two ? std::vector<std::size_t>{0, 2, 1, 4, 3} : std::vector<std::size_t>{};
    const std::vector<std::size_t> first =
        two ? std::vector<std::size_t>{} : std::vector<std::size_t>{0, 2};
    EXPECT_EQ(steps[5].second, second);
    EXPECT_EQ(steps[5].stack, first);
  }
}

// The conversion of infix to postfix as textbooks tabulate it: a row a
// symbol, the operators popped onto the postfix as the reader applies
// them, the unary minus as '~', blanks in the postfix once a token is
// longer than a byte; the same tree as the reader's; at a fault, the rows
// up to it; and for an input of blanks, nothing, and the reader's error.
TEST(Trace, ConversionTable) {
  const auto converted = [](const std::string& text, std::string& tree) {
    // BytesIn reads the caller's string: `text` outlives it.
    support::BytesIn in(text);
    std::ostringstream out;
    const Tree root(convertTraced(in, Operators::kTextbook, out, 80));
    std::ostringstream postfix;
    writePostfix(root.get(), postfix);
    tree = postfix.str();
    return out.str();
  };
  std::string tree;
  EXPECT_EQ(converted("(a+b)*c-d/e", tree),
            "symbol   what was done                   operator stack    postfix so far\n"
            "'('      pushed '('                      (\n"
            "'a'      wrote 'a'                       (                 a\n"
            "'+'      pushed '+'                      (  +              a\n"
            "'b'      wrote 'b'                       (  +              ab\n"
            "')'      popped '+'; dropped '('                           ab+\n"
            "'*'      pushed '*'                      *                 ab+\n"
            "'c'      wrote 'c'                       *                 ab+c\n"
            "'-'      popped '*'; pushed '-'          -                 ab+c*\n"
            "'d'      wrote 'd'                       -                 ab+c*d\n"
            "'/'      pushed '/'                      -  /              ab+c*d\n"
            "'e'      wrote 'e'                       -  /              ab+c*de\n"
            "end      popped '/' '-'                                    ab+c*de/-\n");
  EXPECT_EQ(tree, "ab+c*de/-\n");
  const std::string minus = converted("-x^2+12", tree);
  EXPECT_NE(minus.find("'-'      pushed '~'                      ~\n"), std::string::npos) << minus;
  EXPECT_NE(minus.find("'+'      popped '^' '~'; pushed '+'      +                 x2^~\n"),
            std::string::npos)
      << minus;
  EXPECT_NE(minus.find("end      popped '+'                                        x 2 ^ ~ 12 +\n"),
            std::string::npos)
      << minus;
  EXPECT_EQ(tree, "x 2 ^ ~ 12 +\n");
  {
    const std::string blanks = " \n";
    support::BytesIn in(blanks);
    std::ostringstream out;
    EXPECT_THROW(convertTraced(in, Operators::kTextbook, out, 80), MissingOperands);
    EXPECT_EQ(out.str(), "");
  }

  const std::string faulty = "a+*b";
  support::BytesIn in(faulty);
  std::ostringstream out;
  EXPECT_THROW(convertTraced(in, Operators::kTextbook, out, 80), MissingOperands);
  EXPECT_EQ(out.str(),
            "symbol   what was done                   operator stack    postfix so far\n"
            "'a'      wrote 'a'                                         a\n"
            "'+'      pushed '+'                      +                 a\n"
            "'*'      stopped: the error follows      +                 a\n");
}

TEST(Trace, PreInAndLevelorder) {
  EXPECT_EQ(walked("ab+c*", Walk::kPreorder),
            "step     what it did                           stack, bottom to top\n"
            "start    pushed '*'                            '*'\n"
            "visit    popped '*'; wrote '*'; pushed 'c' '+'  'c'  '+'\n"
            "visit    popped '+'; wrote '+'; pushed 'b' 'a'  'c'  'b'  'a'\n"
            "visit    popped 'a'; wrote 'a'                 'c'  'b'\n"
            "visit    popped 'b'; wrote 'b'                 'c'\n"
            "visit    popped 'c'; wrote 'c'\n");
  EXPECT_EQ(walked("ab+c*", Walk::kInorder),
            "step     what it did                           stack, bottom to top\n"
            "descend  pushed '*' '+' 'a'                    '*'  '+'  'a'\n"
            "visit    popped 'a'; wrote 'a'                 '*'  '+'\n"
            "visit    popped '+'; wrote '+'                 '*'\n"
            "descend  pushed 'b'                            '*'  'b'\n"
            "visit    popped 'b'; wrote 'b'                 '*'\n"
            "visit    popped '*'; wrote '*'\n"
            "descend  pushed 'c'                            'c'\n"
            "visit    popped 'c'; wrote 'c'\n");
  EXPECT_EQ(walked("ab+c*", Walk::kLevelorder),
            "step     what it did                           queue, first to last\n"
            "take     put '*'; took '*'; wrote '*'; put '+' 'c'  '+'  'c'\n"
            "take     took '+'; wrote '+'; put 'a' 'b'      'c'  'a'  'b'\n"
            "take     took 'c'; wrote 'c'                   'a'  'b'\n"
            "take     took 'a'; wrote 'a'                   'b'\n"
            "take     took 'b'; wrote 'b'\n");
}

// The nodes that a walk's trace writes, in turn: each "wrote" entry.
std::string writtenBy(const std::string& trace) {
  std::string nodes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t at = line.find("wrote '"); at != std::string::npos;
         at = line.find("wrote '", at + 1)) {
      // "wrote 'x'" or "wrote 'x' 'y'": each quoted node after it, to the
      // next ';' or the columns' gap.
      std::size_t i = at + 6;
      while (i < line.size() && line[i] == '\'') {
        const std::size_t close = line.find('\'', i + 1);
        nodes += " " + line.substr(i + 1, close - i - 1) + " ";
        i = close + 1;
        if (line.compare(i, 2, " '") != 0) {
          break;
        }
        ++i;
      }
    }
  }
  return nodes;
}

// The level-order trace takes a node a step, as textbooks teach it, and
// writes the nodes in the order of the fast walk that the listing runs.
TEST(Trace, LevelOrderAsTextbooks) {
  Random random(11);
  for (std::size_t i = 0; i < 50; ++i) {
    const Tree tree(randomTree(random, i, Operators::kProgram));
    std::ostringstream trace;
    traceWalk(tree.get(), Walk::kLevelorder, trace, 100000);
    std::ostringstream listing;
    traverseLevelorder(tree.get(), listing);
    std::string expected = listing.str();
    expected.pop_back();  // the newline
    EXPECT_EQ(writtenBy(trace.str()), expected);
    // A line for each node, after the header.
    const std::string text = trace.str();
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 2U * i + 2);
  }
}

// Each way of the postorder walk writes the postorder that the listing
// writes, on random trees and on unary minuses, a node a step.
TEST(Trace, EachPostorderWalkAgrees) {
  Random random(17);
  for (std::size_t i = 0; i < 60; ++i) {
    std::istringstream in(i == 0 ? "a~b~*~" : "");
    const Tree tree(i == 0 ? readExpression(in, Notation::kPostfix, Operators::kTextbook)
                           : randomTree(random, i, Operators::kTextbook));
    std::ostringstream listing;
    traversePostorder(tree.get(), listing);
    std::string expected = listing.str();
    expected.pop_back();  // the newline
    for (const PostorderBy by :
         {PostorderBy::kMarker, PostorderBy::kTwoStacks, PostorderBy::kLastVisited}) {
      SCOPED_TRACE(testing::Message() << expected << " by " << static_cast<int>(by));
      std::ostringstream trace;
      traceWalk(tree.get(), Walk::kPostorder, trace, 100000, by);
      EXPECT_EQ(writtenBy(trace.str()), expected);
      for (const WalkStep& step : walkSteps(tree.get(), Walk::kPostorder, by)) {
        EXPECT_LE(step.wrote.size(), by == PostorderBy::kMarker ? 2U : 1U);
      }
    }
  }
}

// A walk's trace as steps: each step's name, and its stack's entries, read
// from its line, or from the line under it where the trace puts them there.
std::vector<std::pair<std::string, std::vector<std::string>>> stepsOf(const std::string& trace) {
  std::vector<std::pair<std::string, std::vector<std::string>>> steps;
  std::istringstream in(trace);
  std::string line;
  std::getline(in, line);  // the header
  bool header = true;
  while (std::getline(in, line)) {
    const auto entries = [](const std::string& text) {
      std::vector<std::string> found;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find("  ", at), text.size());
        found.push_back(text.substr(at, end - at));
        at = end + 2;
      }
      return found;
    };
    if (line.rfind("  ", 0) == 0) {
      if (!header) {
        steps.back().second = entries(line.substr(2));  // a stack of its own line
      }
      continue;
    }
    header = false;
    // The stack follows the step's name and what it did, two blanks apart.
    const std::size_t did = line.find_first_not_of(' ', 7);
    const std::size_t gap = line.find("  ", did);
    const std::size_t stack =
        gap == std::string::npos ? line.size() : line.find_first_not_of(' ', gap);
    steps.emplace_back(line.substr(0, 7), entries(line.substr(std::min(stack, line.size()))));
  }
  return steps;
}

// At every width from 20 columns, each line fits, the steps are all there,
// and a stack that does not fit shows its top after how many entries it
// leaves out.
TEST(Trace, NarrowLines) {
  const Tree tree(support::buildFrom(shapes::rightChain(40)));
  std::ostringstream wide;
  traceWalk(tree.get(), Walk::kPostorder, wide, 100000);
  const auto full = stepsOf(wide.str());
  for (std::size_t width = 20; width <= 80; ++width) {
    SCOPED_TRACE(width);
    std::ostringstream narrow;
    traceWalk(tree.get(), Walk::kPostorder, narrow, width);
    std::istringstream lines(narrow.str());
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), width) << line;
    }
    const auto steps = stepsOf(narrow.str());
    ASSERT_EQ(steps.size(), full.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].first, full[i].first);
      const std::vector<std::string>& shown = steps[i].second;
      const std::size_t depth = full[i].second.size();
      if (shown.size() == depth) {
        EXPECT_EQ(shown, full[i].second);
        continue;
      }
      ASSERT_FALSE(shown.empty());
      const std::string& more = shown.front();
      ASSERT_EQ(more.back(), ')') << more;
      EXPECT_EQ(std::stoul(more.substr(1)) + shown.size() - 1, depth) << more;
      if (shown.size() > 1) {
        // The top, as much of it as fits.
        const std::string& top = full[i].second.back();
        EXPECT_EQ(top.compare(0,
                              std::min<std::size_t>(shown.back().size(), 1),
                              shown.back(),
                              0,
                              std::min<std::size_t>(shown.back().size(), 1)),
                  0);
      }
    }
  }
}

// The walks' steps as data hold to their traces' lines: a step a line, of
// the same name, writing each walk's nodes in turn, as written out here by
// hand, with the stacks' sizes, and the postorder walk's marker told from
// an operand z.
TEST(Trace, StepsAsDataHoldToTheLines) {
  struct Orders {
    const char* input;
    const char* post;
    const char* pre;
    const char* in;
    const char* level;
  };
  for (const Orders o : {Orders{"ab+c*", "ab+c*", "*+abc", "a+b*c", "*+cab"},
                         Orders{"zz*z+", "zz*z+", "+*zzz", "z*z+z", "+*zzz"},
                         Orders{"abc*+de+*", "abc*+de+*", "*+a*bc+de", "a+b*c*d+e", "*++a*debc"},
                         Orders{"a", "a", "a", "a", "a"}}) {
    const char* const input = o.input;
    const Tree tree(support::buildFrom(input));
    std::ostringstream level;
    traverseLevelorder(tree.get(), level);
    std::string tokens;  // each node's token, by its number in level order
    for (const char c : level.str()) {
      if (c != ' ' && c != '\n') {
        tokens += c;
      }
    }
    for (const Walk walk : {Walk::kPostorder, Walk::kPreorder, Walk::kInorder, Walk::kLevelorder}) {
      SCOPED_TRACE(std::string(input) + " " + std::to_string(static_cast<int>(walk)));
      std::ostringstream trace;
      traceWalk(tree.get(), walk, trace, 100000);
      const auto lines = stepsOf(trace.str());
      const std::vector<WalkStep> steps = walkSteps(tree.get(), walk);
      ASSERT_EQ(steps.size(), lines.size());
      std::string written;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].name, lines[i].first.substr(0, lines[i].first.find(' ')));
        ASSERT_EQ(steps[i].stack.size(), lines[i].second.size());
        for (std::size_t k = 0; k < steps[i].stack.size(); ++k) {
          const std::size_t n = steps[i].stack[k];
          EXPECT_EQ(
              lines[i].second[k],
              n == WalkStep::kMarker ? std::string("z") : "'" + std::string(1, tokens[n]) + "'");
        }
        for (const std::size_t n : steps[i].wrote) {
          written += tokens[n];
        }
        ASSERT_NE(steps[i].current, WalkStep::kMarker);
      }
      const char* const expected = walk == Walk::kPostorder  ? o.post
                                   : walk == Walk::kPreorder ? o.pre
                                   : walk == Walk::kInorder  ? o.in
                                                             : o.level;
      EXPECT_EQ(written, expected);
    }
  }
}

// The worked example's steps as data, written out by hand: each step marks
// the node it writes, else the node it takes, else the first it pushes, so
// that a step that writes a leaf and then pops another marks the leaf, and
// the in-order descent marks the root it starts from. The nodes are
// numbered in level order: '*' 0, '+' 1, 'c' 2, 'a' 3, 'b' 4.
TEST(WalkSteps, MarkEachStepsNode) {
  struct Expected {
    Walk walk;
    std::vector<std::size_t> current;
    std::vector<std::vector<std::size_t>> wrote;
  };
  using V = std::vector<std::size_t>;
  const std::size_t z = WalkStep::kMarker;
  const Tree tree(support::buildFrom("ab+c*"));
  for (const Expected& e : {
           Expected{Walk::kPostorder, {0, 1, 3, 4, 1, 2, 0}, {{}, {}, {3}, {4}, {1}, {2}, {0}}},
           Expected{Walk::kPreorder, {0, 0, 1, 3, 4, 2}, {{}, {0}, {1}, {3}, {4}, {2}}},
           Expected{
               Walk::kInorder, {0, 3, 1, 4, 4, 0, 2, 2}, {{}, {3}, {1}, {}, {4}, {0}, {}, {2}}},
           Expected{Walk::kLevelorder, {0, 1, 2, 3, 4}, {{0}, {1}, {2}, {3}, {4}}},
       }) {
    const std::vector<WalkStep> steps = walkSteps(tree.get(), e.walk);
    V current;
    std::vector<V> wrote;
    for (const WalkStep& s : steps) {
      current.push_back(s.current);
      wrote.push_back(s.wrote);
    }
    EXPECT_EQ(current, e.current) << "walk " << static_cast<int>(e.walk);
    EXPECT_EQ(wrote, e.wrote) << "walk " << static_cast<int>(e.walk);
  }
  // The stacks after each step of the postorder walk, with its markers.
  std::vector<V> stacks;
  for (const WalkStep& s : walkSteps(tree.get(), Walk::kPostorder)) {
    stacks.push_back(s.stack);
  }
  EXPECT_EQ(stacks,
            (std::vector<V>{
                {0, z, 2}, {0, z, 2, 1, z, 4}, {0, z, 2, 1, z}, {0, z, 2, 1}, {0, z}, {0}, {}}));
}

TEST(Trace, OfTheEmptyTreeIsItsHeader) {
  support::ensureSentinel();
  std::ostringstream out;
  traceWalk(nullptr, Walk::kPostorder, out, 80);
  EXPECT_EQ(out.str(), "step     what it did                           stack, bottom to top\n");
  const std::string blank = " \n";
  support::BytesIn in(blank);
  std::ostringstream nothing;
  EXPECT_THROW(buildTreeTraced(in, Notation::kPostfix, nothing, 80), MissingOperands);
  EXPECT_EQ(nothing.str(), "") << "nothing to build is no trace";
}

TEST(Trace, StopsAtTheFaultyByte) {
  const std::string input = "ab+*c";
  {
    support::ensureSentinel();
    support::BytesIn in(input);
    support::Discarded out;
    const alloc::Mark before = alloc::mark();
    EXPECT_THROW(buildTreeTraced(in, Notation::kPostfix, out, 80), MissingOperands);
    EXPECT_EQ(alloc::liveSince(before), 0) << "a node or what the trace kept outlived it";
  }
  support::BytesIn in(input);
  std::ostringstream out;
  EXPECT_THROW(releaseTree(buildTreeTraced(in, Notation::kPostfix, out, 80)), MissingOperands);
  EXPECT_EQ(out.str(),
            "byte       what the reader did                 stack, bottom to top\n"
            "1:1 'a'    pushed the operand                  a\n"
            "1:2 'b'    pushed the operand                  a  b\n"
            "1:3 '+'    popped 2, pushed the operator       a+b\n"
            "1:4 '*'    stopped: the error follows          a+b\n");
}

TEST(Trace, PrefaceComesFirst) {
  const std::string input = "ab+";
  support::BytesIn in(input);
  std::ostringstream out;
  releaseTree(buildTreeTraced(in, Notation::kPostfix, out, 80, "==> x <==\n"));
  EXPECT_EQ(out.str().rfind("==> x <==\nbyte ", 0), 0U) << out.str();
}

// Every line of a file holds at most `width` columns.
void expectWithin(const std::string& text, std::size_t width) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), width) << line;
  }
}

// The stack shown on the line of the last byte of an expression.
std::string lastStack(const std::string& trace) {
  const std::size_t end = trace.rfind("\nend ");
  const std::size_t start = trace.rfind('\n', end - 1) + 1;
  const std::size_t stack = trace.find("  ", trace.find("operator", start) + 8);
  return trace.substr(trace.find_first_not_of(' ', stack),
                      end - trace.find_first_not_of(' ', stack));
}

// A stack as deep as a pile of operands shows its top, after how many are
// left out; a tree as long as a chain is cut in the middle.
TEST(Trace, LinesFitTheWidth) {
  const std::string pile = std::string(40, 'a') + std::string(39, '+');
  const std::string deep = built(pile, Notation::kPostfix, 60);
  expectWithin(deep, 60);
  EXPECT_NE(deep.find("1:40 'a'   pushed the operand       (35 more)  a  a  a  a  a\n"),
            std::string::npos)
      << deep;
  const std::string chain = shapes::leftChain(40);
  const std::string Long = built(chain, Notation::kPostfix, 80);
  expectWithin(Long, 80);
  // Its first and last twelve bytes, as the tree's infix form has them.
  const Tree tree(support::buildFrom(chain));
  std::ostringstream infix;
  writeInfix(tree.get(), infix);
  const std::string whole = infix.str().substr(0, infix.str().size() - 1);
  EXPECT_EQ(lastStack(Long), whole.substr(0, 12) + "..." + whole.substr(whole.size() - 12));
  for (const std::size_t width : {std::size_t{20}, std::size_t{1}}) {
    expectWithin(built(pile, Notation::kPostfix, width), width);
    expectWithin(walked(chain, Walk::kPostorder, width), width);
  }
}

// Each line costs no more than its width: a trace of a pile of a hundred
// thousand operands, whose every line a naive trace would write whole, is
// at most its lines times their width.
TEST(Trace, IsLinearInTheInput) {
  const std::string pile = std::string(100000, 'a') + std::string(99999, '+');
  const std::string trace = built(pile, Notation::kPostfix, 80);
  EXPECT_LE(trace.size(), (pile.size() + 2) * 81);
  support::onSmallStack(std::size_t{64} << 10, [] {
    const std::string chain = shapes::rightChain(100000);
    const Tree tree(support::buildFrom(chain));
    std::ostringstream out;
    traceWalk(tree.get(), Walk::kPostorder, out, 80);
  });
}

}  // namespace
