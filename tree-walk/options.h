#ifndef TREE_TRAVERSAL_TREE_WALK_OPTIONS_H
#define TREE_TRAVERSAL_TREE_WALK_OPTIONS_H

// tree-walk's command line: its views, each with what it does, and the
// settings that the options make.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree-traversal/exercises.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/values.h"

struct node;  // tree.h

namespace tree_traversal {

enum Status { kDone = 0, kFailed = 1, kUsage = 2 };

inline constexpr const char* kProgram = "tree-walk";

// A view of the whole tree (as tree-traversal.h's View), of the first
// levels alone, and the size in bytes of that much.
using WholeView = void (*)(const node*, std::ostream&);
using LeveledView = void (*)(const node*, std::ostream&, std::size_t);
using ViewSize = std::uint64_t (*)(const node*, std::size_t);

// What a view's output is like.
enum ViewTrait : unsigned {
  kOneLine = 1,    // one line for each expression
  kWide = 2,       // a picture, whose width a terminal may lack
  kInCharset = 4,  // drawn in the user's character set
  kValue = 8,      // the expression's value (values.h)
  kFigure = 16,    // one of the tree's figures, --figure's (figures.h)
};

// A view that an option asks for, and all that its option means: how it is
// written, whether --depth limits it, whether it may be too big to look at,
// what its output is like, and whether an answer to it can be graded.
struct ViewOption {
  const char* name;     // the option, without its dashes
  WholeView write;      // null for the walks' traces
  LeveledView leveled;  // where --depth limits it
  ViewSize size;        // where it may be declined as too big, its size
  LargeView large;      // and which view it is then
  unsigned traits;      // ViewTrait

  bool has(ViewTrait t) const { return (traits & t) != 0; }
  // As which view an answer to it is graded, where one can be.
  std::optional<Answering> graded() const { return gradedViewNamed(name); }
};

// The view that the walks' traces make.
const ViewOption& traceView();

// Every long option's name, without its dashes, as the options table has
// them: the views first, in their table's order.
std::vector<std::string> longOptionNames();

struct Settings {
  std::vector<const ViewOption*> views;
  Notation from = Notation::kPostfix;
  Operators operators = Operators::kTextbook;
  std::vector<std::string> expressions;  // -e
  bool lines = false;
  enum class Headers { kAuto, kNever, kAlways } headers = Headers::kAuto;
  std::optional<std::string> path;  // FILE; standard input where none or "-"
  std::optional<Figure> figure;     // --figure's
  bool traceBuild = false;
  bool traceConvert = false;  // the reading's trace as the conversion's table
  std::vector<TraceName> tracedWalks;
  bool traceValue = false;
  // How many traces are shown: each is titled where there are several.
  std::size_t traces() const {
    return (traceBuild ? 1 : 0) + tracedWalks.size() + (traceValue ? 1 : 0);
  }
  Names names;                          // --let
  std::size_t depth = 0;                // levels of the pictures: 0, all
  std::optional<std::string> answer;    // --check
  std::vector<std::string> answers;     // --answers, each file; "-" for standard input
  bool reveal = false;                  // --reveal
  std::optional<std::string> feedback;  // --feedback=DIR
  enum class Report { kNone, kJson, kCsv, kCsvFiles, kCsvExercises } report = Report::kNone;
  bool key = false;                     // --key
  bool answerTemplate = false;          // --template
  bool sheet = false;                   // --sheet
  std::optional<std::uint64_t> random;  // --random=N
  std::optional<std::uint64_t> seed;    // --seed=S
  std::size_t size = 4;                 // --size=N: operators in each
  // --operators=SET with --random, a set of the binary operators, and
  // --operands=letters|digits.
  std::optional<std::string> operatorSet;
  Ingredients::Operands operands = Ingredients::Operands::kLetters;
  bool operandsGiven = false;
  bool grading() const { return answer.has_value() || !answers.empty(); }
  bool fromStandardInput() const {
    return expressions.empty() && (!path.has_value() || *path == "-");
  }
};

// Reads the command line into `settings`. Where the run stops here (help,
// version, a usage error, after saying so) it gives the status to exit
// with.
std::optional<Status> parseOptions(int argc, char** argv, Settings& settings);

// Every message of tree-walk, on standard error, as front_end.h forms it:
// about the run where no source is given, about a source, or at a place in
// it.
void say(std::string_view text,
         const Source* source = nullptr,
         MessagePlace at = {},
         Severity severity = Severity::kError);

// Lines already formed by front_end.h, a diagnosis or warnings.
void sayLines(const std::string& lines);

// A failed write to standard output, with the system's reason.
void sayWriteError(int err);

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_TREE_WALK_OPTIONS_H
