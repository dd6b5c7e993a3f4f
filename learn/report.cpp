// The grades as JSON and CSV records.
#include "tree-traversal/report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/output.h"
#include "tree-traversal/quoting.h"

namespace tree_traversal {

namespace {

// These words go into both the JSON and the CSV, unescaped, so they must stay free of quotes and
// commas.
const char* verdictName(Record::Verdict v) {
  switch (v) {
    case Record::Verdict::kRight:
      return "right";
    case Record::Verdict::kWrong:
      return "wrong";
    case Record::Verdict::kSkipped:
      return "skipped";
    case Record::Verdict::kTrouble:
      break;
  }
  return "trouble";
}

void hex4(std::string& out, unsigned value) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xF];
  }
}

// Whether a C1 control, U+0080 to U+009F, begins at `i`: two bytes of
// UTF-8 that no terminal should see raw.
bool c1At(std::string_view text, std::size_t i) {
  // The size is tested before the second byte is read, so a C2 that ends the text is no control.
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// A JSON string: UTF-8 as it is, escapes for the rest.
std::string json(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      hex4(out, byte);
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      // From here on the byte is 0x80 or more. wideCharacterAt gives 0 for C1 controls as for
      // broken UTF-8, so c1At has to tell them apart before U+FFFD is put in.
      ++i;
    } else if (const std::size_t n = wideCharacterAt(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else if (c1At(text, i)) {
      hex4(out, static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD: no JSON string holds the byte
      ++i;
    }
  }
  return out + "\"";
}

// An unquoted null says that there is no such value, which "" would not.
std::string jsonOrNull(const std::string& text, bool none) { return none ? "null" : json(text); }

// A CSV field: the text as the JSON string holds it, U+FFFD for a byte
// that is not UTF-8; a leading ' where a spreadsheet would take the cell
// for a formula, as one beginning with =, +, -, @, a tab or a carriage
// return is; quoted where it must be.
std::string csv(std::string_view text) {
  std::string field;
  // Looks at the text's first byte, before any quoting, so the ' ends up inside the quotes: =1,2
  // becomes "'=1,2".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
    field += '\'';
  }
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // c1At is asked before wideCharacterAt, which would give 0 for a control and turn its two
    // bytes into U+FFFD.
    const std::size_t n = byte < 0x80 ? 1 : c1At(text, i) ? 2 : wideCharacterAt(text, i);
    if (n == 0) {
      field += "\xEF\xBF\xBD";
      ++i;
    } else {
      field.append(text.substr(i, n));
      i += n;
    }
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    return field;
  }
  std::string out = "\"";
  for (const char c : field) {
    out += c;
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') {
      out += '"';
    }
  }
  return out + "\"";
}

// Each report is built whole in memory and then put out in one go.
void written(const std::string& text, std::ostream& out) {
  Output o(out);
  o.put(text);
  o.flush();
}

}  // namespace

// Whole numbers, so that sums are exact. The score must be "1" or a decimal below it with digits
// after the point, which are not checked: "0.75" gives 7500, and places past the fourth are
// dropped, so "0.66667" gives 6666.
std::uint64_t tenThousandths(const std::string& score) {
  if (score == "1") {
    return 10000;
  }
  std::uint64_t n = 0;
  int places = 0;
  const std::size_t point = score.find('.');
  if (point != std::string::npos) {
    for (std::size_t i = point + 1; i < score.size() && places < 4; ++i, ++places) {
      n = n * 10 + static_cast<std::uint64_t>(score[i] - '0');
    }
  }
  // Fills up the missing places: "0.5" has one, so 5 is multiplied by 1000.
  for (; places < 4; ++places) {
    n *= 10;
  }
  return n;
}

// The way back from tenThousandths, with no zeros at the end: 7500 gives "0.75" and 10000 gives
// "1".
std::string decimalOf(std::uint64_t tenThousandths) {
  std::string text = std::to_string(tenThousandths / 10000);
  // The 10000 added keeps the leading zeros, and substr drops its 1: 500 becomes "10500", then
  // "0500", and at last "0.05".
  std::string places = std::to_string(tenThousandths % 10000 + 10000).substr(1);
  while (!places.empty() && places.back() == '0') {
    places.pop_back();
  }
  return places.empty() ? text : text + "." + places;
}

std::vector<ExerciseSummary> exerciseSummaries(const std::vector<Record>& records) {
  std::vector<ExerciseSummary> summaries;
  // Runs beside summaries, index for index, so neither may be reordered until the means are taken.
  std::vector<std::uint64_t> sums;
  for (const Record& r : records) {
    std::size_t k = 0;
    // An exercise has one summary for each view. The search is linear, so the time grows with
    // records times summaries.
    while (k < summaries.size() &&
           (summaries[k].exercise != r.exercise || summaries[k].view != r.view)) {
      ++k;
    }
    if (k == summaries.size()) {
      ExerciseSummary e;
      e.exercise = r.exercise;
      // Line and expression come from the first record met; later ones of the same exercise and
      // view are not compared with it.
      e.line = r.line;
      e.expression = r.expression;
      e.view = r.view;
      summaries.push_back(e);
      sums.push_back(0);
    }
    ExerciseSummary& e = summaries[k];
    ++e.files;
    countVerdict(e, r.verdict);
    // The score counts whatever the verdict, so skipped records and those in trouble weigh in the
    // mean too.
    sums[k] += tenThousandths(r.score);
  }
  for (std::size_t k = 0; k < summaries.size(); ++k) {
    // No division by zero, as a summary is made together with its first record. Scores of 1, 0 and
    // 0 give 10000 / 3 = 3333, so "0.3333".
    summaries[k].meanScore = decimalOf(sums[k] / summaries[k].files);  // rounded down
  }
  // In the sheet's order; each exercise's views in the order first met.
  std::stable_sort(
      summaries.begin(), summaries.end(), [](const ExerciseSummary& a, const ExerciseSummary& b) {
        return a.exercise < b.exercise;
      });
  return summaries;
}

void writeJsonReport(const std::vector<Record>& records,
                     const std::vector<Tally>& files,
                     std::ostream& out) {
  std::string text = "{\n  \"records\": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    text += i == 0 ? "\n" : ",\n";
    // The score goes in as it stands, without quotes, so its text must be a JSON number.
    text += "    {\"answers\": " + json(r.answers) + ", \"line\": " + std::to_string(r.line) +
            ", \"answer_line\": " + std::to_string(r.answerLine) +
            ", \"expression\": " + json(r.expression) + ", \"view\": " + json(r.view) +
            ", \"verdict\": \"" + verdictName(r.verdict) + "\", \"score\": " + r.score +
            ", \"mistakes\": [";
    for (std::size_t j = 0; j < r.mistakes.size(); ++j) {
      const Mistake& m = r.mistakes[j];
      // An extra has nothing expected and a missing one nothing found. A grouping mistake may lack
      // either side, which its empty text shows; for other kinds an empty text stays "".
      const bool noneExpected = m.kind == Mistake::Kind::kExtra ||
                                (m.kind == Mistake::Kind::kGrouping && m.expected.empty());
      const bool noneFound = m.kind == Mistake::Kind::kMissing ||
                             (m.kind == Mistake::Kind::kGrouping && m.found.empty());
      text += std::string(j == 0 ? "" : ", ") + "{\"place\": " + json(m.place) +
              ", \"expected\": " + jsonOrNull(m.expected, noneExpected) +
              ", \"found\": " + jsonOrNull(m.found, noneFound) + "}";
    }
    // The trouble takes the form of a mistake, so readers of the JSON find it in the same list. No
    // comma goes before it: such a record must have no mistakes of its own.
    if (r.verdict == Record::Verdict::kTrouble) {
      text += "{\"place\": \"trouble\", \"expected\": null, \"found\": " + json(r.trouble) + "}";
    }
    text += "], \"exercise\": " + std::to_string(r.exercise) + "}";
  }
  // Without records the bracket closes on the same line, as [].
  text += records.empty() ? "],\n" : "\n  ],\n";
  text += "  \"files\": [";
  // Sums the counts over the files for the totals at the end. The score is left out, as no total
  // of it is written.
  Tally all;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Tally& f = files[i];
    // A tally's score is held in ten-thousandths and needs decimalOf, unlike a record's, which is
    // text already.
    text += std::string(i == 0 ? "\n" : ",\n") + "    {\"answers\": " + json(f.answers) +
            ", \"right\": " + std::to_string(f.right) + ", \"wrong\": " + std::to_string(f.wrong) +
            ", \"skipped\": " + std::to_string(f.skipped) +
            ", \"trouble\": " + std::to_string(f.trouble) + ", \"score\": " + decimalOf(f.score) +
            ", \"graded\": " + std::to_string(f.graded) + "}";
    all.right += f.right;
    all.wrong += f.wrong;
    all.skipped += f.skipped;
    all.trouble += f.trouble;
    all.graded += f.graded;
  }
  text += files.empty() ? "],\n" : "\n  ],\n";
  text += "  \"exercises\": [";
  const std::vector<ExerciseSummary> exercises = exerciseSummaries(records);
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    const ExerciseSummary& e = exercises[i];
    text +=
        std::string(i == 0 ? "\n" : ",\n") + "    {\"exercise\": " + std::to_string(e.exercise) +
        ", \"line\": " + std::to_string(e.line) + ", \"expression\": " + json(e.expression) +
        ", \"view\": " + json(e.view) + ", \"files\": " + std::to_string(e.files) +
        ", \"right\": " + std::to_string(e.right) + ", \"wrong\": " + std::to_string(e.wrong) +
        ", \"skipped\": " + std::to_string(e.skipped) +
        ", \"trouble\": " + std::to_string(e.trouble) + ", \"mean_score\": " + e.meanScore + "}";
  }
  text += exercises.empty() ? "],\n" : "\n  ],\n";
  text += "  \"right\": " + std::to_string(all.right) +
          ",\n  \"wrong\": " + std::to_string(all.wrong) +
          ",\n  \"skipped\": " + std::to_string(all.skipped) +
          ",\n  \"trouble\": " + std::to_string(all.trouble) +
          ",\n  \"graded\": " + std::to_string(all.graded) + "\n}\n";
  written(text, out);
}

void writeCsvReport(const std::vector<Record>& records, std::ostream& out) {
  // The columns must keep the order in which the loop below writes them. Rows end in CR LF, as is
  // usual for CSV.
  std::string text = "answers,line,answer_line,expression,view,verdict,score,mistakes,exercise\r\n";
  for (const Record& r : records) {
    // Trouble and mistakes share one column. The first mistake gets no separator, even after a
    // trouble text.
    std::string mistakes = r.trouble;
    for (std::size_t j = 0; j < r.mistakes.size(); ++j) {
      mistakes += (j == 0 ? "" : "; ") + r.mistakes[j].says;
    }
    // Free text goes through csv; numbers, the verdict and the score are written bare, so a score
    // must hold no comma.
    text += csv(r.answers) + "," + std::to_string(r.line) + "," + std::to_string(r.answerLine) +
            "," + csv(r.expression) + "," + csv(r.view) + "," + verdictName(r.verdict) + "," +
            r.score + "," + csv(mistakes) + "," + std::to_string(r.exercise) + "\r\n";
  }
  written(text, out);
}

void writeCsvFiles(const std::vector<Tally>& files, std::ostream& out) {
  std::string text = "answers,right,wrong,skipped,trouble,score,graded\r\n";
  for (const Tally& f : files) {
    text += csv(f.answers) + "," + std::to_string(f.right) + "," + std::to_string(f.wrong) + "," +
            std::to_string(f.skipped) + "," + std::to_string(f.trouble) + "," + decimalOf(f.score) +
            "," + std::to_string(f.graded) + "\r\n";
  }
  written(text, out);
}

// Works out the summaries from the records again, so its rows match the "exercises" of the JSON
// report for the same records.
void writeCsvExercises(const std::vector<Record>& records, std::ostream& out) {
  std::string text =
      "exercise,line,expression,view,files,right,wrong,skipped,trouble,mean_score\r\n";
  for (const ExerciseSummary& e : exerciseSummaries(records)) {
    text += std::to_string(e.exercise) + "," + std::to_string(e.line) + "," + csv(e.expression) +
            "," + csv(e.view) + "," + std::to_string(e.files) + "," + std::to_string(e.right) +
            "," + std::to_string(e.wrong) + "," + std::to_string(e.skipped) + "," +
            std::to_string(e.trouble) + "," + e.meanScore + "\r\n";
  }
  written(text, out);
}

}  // namespace tree_traversal
