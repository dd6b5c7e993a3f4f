#ifndef TREE_TRAVERSAL_TREE_WALK_GRADING_H
#define TREE_TRAVERSAL_TREE_WALK_GRADING_H

// tree-walk's grading of a class: the worksheet's expressions, kept as they
// are read, then each answers file graded against them in turn, through
// the library's grader, matching and reports.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tree-traversal/front_end.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/report.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/worksheet.h"
#include "tree-walk/options.h"

namespace tree_traversal {

// One expression of the worksheet: where it stands, what it is, and its
// tree, or none where it could not be read (and was reported so).
struct Exercise {
  std::uint64_t line;  // the worksheet's line, or the -e expression's number
  std::string place;   // "sheet.txt:3", "-e 2", or "" for one expression
  std::string text;    // as written, on one line
  Tree tree;
};

class ClassGrading {
 public:
  // `sheet` names the worksheet in the count of its expressions: a file's
  // quoted name, "standard input", or "the command line".
  ClassGrading(const Settings& settings,
               std::ostream& out,
               std::string sheet,
               Charset charset,
               std::size_t width);

  void add(Exercise e) { exercises_.push_back(std::move(e)); }

  // Grades every answers file, writes the lines, the summaries or the
  // report, and gives the status: 2 where there was trouble (here, or
  // `troubleBefore`), 1 where an answer was wrong, else 0. Throws
  // StreamError where the output fails.
  Status gradeAll(bool troubleBefore);

 private:
  void gradeFile(const std::string& path, const std::vector<SheetExpression>& sheet);
  // The answer's grade, or its trouble, in tree-walk's words.
  void say(const GradedAnswer& a, const Source& answers);
  void line(const std::string& text);
  // A line of the grades of the file being graded: on standard output after
  // the file's name, where there are several, and in its feedback.
  void tell(const std::string& text);
  // The file's feedback, in --feedback's directory; said where it cannot be.
  void writeFeedback(const std::string& path, const std::string& name);

  const Settings& settings_;
  std::ostream& out_;
  std::string sheet_;
  Charset charset_;
  std::size_t width_;
  std::vector<Exercise> exercises_;
  std::vector<Answering> views_;
  std::vector<Record> records_;
  std::vector<Tally> tallies_;
  bool trouble_ = false;
  bool wrong_ = false;
  std::string prefix_;            // of the file being graded: its name and ": ", or nothing
  std::string feedback_;          // its lines, with --feedback
  std::vector<std::string> fed_;  // the names of the feedback files written
};

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_TREE_WALK_GRADING_H
