// tree_traversal._core: the libraries for the Python package, which wraps
// these in Python's own types (tree_traversal/__init__.py). Each function
// maps its arguments onto a library call and its answer onto Python
// values; the rules are the library's. Long reads and walks run with the
// interpreter's lock released, so that threads read and walk at once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree-traversal/diagnosis.h"
#include "tree-traversal/errors.h"
#include "tree-traversal/exercises.h"
#include "tree-traversal/figures.h"
#include "tree-traversal/front_end.h"
#include "tree-traversal/grader.h"
#include "tree-traversal/kinds.h"
#include "tree-traversal/lines.h"
#include "tree-traversal/quoting.h"
#include "tree-traversal/readers.h"
#include "tree-traversal/report.h"
#include "tree-traversal/tokens.h"
#include "tree-traversal/trace.h"
#include "tree-traversal/tree-traversal.h"
#include "tree-traversal/tree.h"
#include "tree-traversal/values.h"
#include "tree-traversal/version.h"
#include "tree-traversal/views.h"
#include "tree-traversal/worksheet.h"

namespace py = pybind11;

namespace tree_traversal {
namespace {

// The width that messages fit, as tree-walk's at a terminal of 80 columns.
constexpr std::size_t kWidth = 80;

// A tree and the operators it was read in, which its values and grades
// use. Shared by the Python objects that show it: the tree, and each node
// handed out, which keeps it alive.
// A tree and what holds its nodes: the arena of a tree read from text, or
// the free store for one built by hand or drawn at random.
struct Held {
  NodeArena arena;
  Tree tree;
  const node* root;
  Operators operators;
  Held(Tree t, Operators o) : tree(std::move(t)), root(tree.get()), operators(o) {}
  Held(NodeArena a, const node* r, Operators o) : arena(std::move(a)), root(r), operators(o) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    // A big tree takes a while to release: let other threads run meanwhile.
    // The interpreter may be gone when the last reference goes at exit;
    // where the lock cannot be let go, the tree is released holding it.
    try {
      if (Py_IsInitialized() != 0 && PyGILState_Check() != 0) {
        const py::gil_scoped_release unlocked;
        tree.reset();
        arena = NodeArena();
      }
    } catch (...) {  // the tree is released below, by its own destructor
    }
  }
};
using HeldPtr = std::shared_ptr<Held>;

// A Python exception of the package's (tree_traversal/__init__.py), raised
// with the given arguments.
[[noreturn]] void raise(const char* type, const py::tuple& args) {
  const py::object cls = py::module_::import("tree_traversal").attr(type);
  PyErr_SetObject(cls.ptr(), args.ptr());
  throw py::error_already_set();
}

// A Python string of the bytes: UTF-8 where they are, and each byte that
// is not as a lone surrogate (surrogateescape), as os.fsdecode gives file
// names, so that no token is lost or refused.
py::str textOf(std::string_view bytes) {
  PyObject* const s =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (s == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::str>(s);
}

// The strings of the 256 one-byte tokens, made once: a listing of millions
// of nodes then makes no string of its own for a one-byte token.
const std::vector<py::str>& byteStrings() {
  static const std::vector<py::str>* const strings = [] {
    auto* const made = new std::vector<py::str>();
    for (int c = 0; c < 256; ++c) {
      const char byte = static_cast<char>(c);
      made->push_back(textOf(std::string_view(&byte, 1)));
    }
    return made;
  }();
  return *strings;
}

py::str tokenText(std::string_view token) {
  if (token.size() == 1) {
    return byteStrings()[static_cast<unsigned char>(token[0])];
  }
  return textOf(token);
}

// A listing's text as its tokens: each run between the frames' spaces,
// which no token holds.
py::list tokensOf(const std::string& listing) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (listing[i] != ' ' && listing[i] != '\n' && (i == 0 || listing[i - 1] == ' ')) {
      ++count;
    }
  }
  py::list tokens(static_cast<py::ssize_t>(count));
  std::size_t k = 0;
  for (std::size_t i = 0; i < listing.size();) {
    if (listing[i] == ' ' || listing[i] == '\n') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(listing.find(' ', i), listing.size());
    PyList_SET_ITEM(tokens.ptr(),
                    static_cast<Py_ssize_t>(k++),
                    tokenText(listing.substr(i, end - i)).release().ptr());
    i = end;
  }
  return tokens;
}

// What a view writes, as a string, written with the lock released.
std::string written(View view, const node* t) {
  std::ostringstream out;
  {
    const py::gil_scoped_release unlocked;
    view(t, out);
  }
  return out.str();
}

std::string withoutNewline(std::string text) {
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

// Names as the package takes them, each to the library's kind.
Notation notationOf(const std::string& name) {
  const std::optional<Notation> n = notationNamed(name);
  if (!n.has_value()) {
    throw py::value_error("no notation " + quotedWord(name, Charset::kUtf8) +
                          ": it is postfix, infix or prefix");
  }
  return *n;
}

Operators operatorsOf(const std::string& name) {
  if (name == "textbook") {
    return Operators::kTextbook;
  }
  if (name == "program") {
    return Operators::kProgram;
  }
  throw py::value_error("no operators " + quotedWord(name, Charset::kUtf8) +
                        ": they are textbook (+ - * / % ^) or program (+ and *)");
}

Walk walkOf(const std::string& name) {
  const std::optional<TraceName> t = traceNamed(name);
  if (!t.has_value() || t->build || t->value) {
    throw py::value_error("no walk " + quotedWord(name, Charset::kUtf8) +
                          ": it is post, pre, in or level");
  }
  return t->walk;
}

Answering answeringOf(const std::string& name) {
  const std::optional<Answering> a = gradedViewNamed(name);
  if (!a.has_value()) {
    throw py::value_error("no view " + quotedWord(name, Charset::kUtf8) +
                          " to grade: it is post, pre, in, level, infix or postfix");
  }
  return *a;
}

// A Python file object read as a stream: its read(n) called for each
// buffer's worth, with the lock held for the call alone. A failed read
// leaves its Python error for the caller, and the reader sees a stream
// error.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(const py::object& file) : read_(file.attr("read")) {}
  std::exception_ptr failure() const { return failure_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) {
      return traits_type::to_int_type(*gptr());
    }
    const py::gil_scoped_acquire locked;
    try {
      const py::object chunk = read_(std::size_t{1} << 16);
      if (!py::isinstance<py::bytes>(chunk) && !py::isinstance<py::bytearray>(chunk)) {
        throw py::type_error("the file's read() gives bytes: open it in binary mode ('rb')");
      }
      buffer_ = chunk.cast<std::string>();
    } catch (...) {
      failure_ = std::current_exception();
      throw std::ios_base::failure("the file's read() failed");
    }
    if (buffer_.empty()) {
      return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  py::object read_;
  std::string buffer_;
  std::exception_ptr failure_;
};

// The bytes of a str or bytes object, in place, for a stream over them.
class ViewBuffer : public std::streambuf {
 public:
  explicit ViewBuffer(std::string_view bytes) {
    char* const p = const_cast<char*>(bytes.data());  // only ever read
    setg(p, p, p + bytes.size());
  }
};

// A line and column counted in characters: the column of a byte's place
// in UTF-8 text, where each character's bytes are one column, a byte
// within a character being that character's.
std::uint64_t characterColumn(std::string_view text, std::uint64_t line, std::uint64_t column) {
  std::size_t at = 0;
  for (std::uint64_t l = 1; l < line && at < text.size(); ++l) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  const auto continues = [&text](std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  std::uint64_t characters = 0;
  for (std::uint64_t b = 1; b < column && at < text.size(); ++b, ++at) {
    characters += continues(at) ? 0U : 1U;
  }
  return continues(at) ? characters : characters + 1;
}

// The notes of a diagnosis as it was written, each with its hint in the
// module's words: the text after "note: " of each note line.
py::list notesOf(std::string_view written) {
  py::list notes;
  constexpr std::string_view kNote = ": note: ";
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = std::min(written.find('\n', at), written.size());
    const std::string_view line = written.substr(at, end - at);
    const std::size_t note = line.find(kNote);
    if (note != std::string_view::npos) {
      notes.append(textOf(line.substr(note + kNote.size())));
    }
    at = end + 1;
  }
  return notes;
}

struct ReadRequest {
  Notation notation;
  Operators operators;
  std::string name;  // as messages name the input
};

// Reads the expression from `in`, with the lock released; raises the
// package's ExpressionError with what is known of the text.
HeldPtr readFrom(std::istream& in,
                 const ReadRequest& request,
                 std::string_view known,
                 bool whole,
                 bool characters) {
  try {
    // The nodes are made in an arena of the tree's own, which goes with it.
    NodeArena arena;
    const node* t = nullptr;
    {
      const py::gil_scoped_release unlocked;
      t = readExpression(in, request.notation, request.operators, arena);
    }
    return std::make_shared<Held>(std::move(arena), t, request.operators);
  } catch (const ExpressionError& e) {
    ErrorSource source = wholeSource(known, e);
    source.whole = whole;
    const Diagnosis d =
        diagnose(e, source, request.notation, kWidth, Charset::kUtf8, request.operators);
    const std::string text =
        writtenAs(d, "tree_traversal", Source{request.name, true}, FrontEnd::kPython);
    const py::list notes = notesOf(text);
    const std::uint64_t column =
        characters && whole ? characterColumn(known, d.line, d.column) : d.column;
    raise("ExpressionError",
          py::make_tuple(textOf(withoutNewline(text)), d.line, column, textOf(d.message), notes));
  }
}

// parse(): a str, bytes, or a binary file object.
HeldPtr parse(const py::object& input,
              const std::string& notation,
              const std::string& operators,
              const std::string& name) {
  // A file's name quoted as messages quote names, so that none of its
  // bytes reaches a terminal raw.
  const bool placeholder = name == "<string>" || name == "<stream>";
  const ReadRequest request{notationOf(notation),
                            operatorsOf(operators),
                            placeholder ? name : quotedName(name, Charset::kUtf8)};
  if (py::isinstance<py::str>(input)) {
    Py_ssize_t size = 0;
    const char* const bytes = PyUnicode_AsUTF8AndSize(input.ptr(), &size);
    if (bytes == nullptr) {
      throw py::error_already_set();  // a lone surrogate, which UTF-8 cannot hold
    }
    const std::string_view text(bytes, static_cast<std::size_t>(size));
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    return readFrom(in, request, text, true, true);
  }
  if (py::isinstance<py::bytes>(input) || py::isinstance<py::bytearray>(input)) {
    // A copy, so that no other thread changes a bytearray while it is read.
    const std::string text = input.cast<std::string>();
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    return readFrom(in, request, text, true, false);
  }
  if (py::hasattr(input, "read")) {
    FileBuffer buffer(input);
    std::istream in(&buffer);
    try {
      return readFrom(in, request, {}, false, false);
    } catch (...) {
      // The reader's StreamError, or the buffer's own failure that the
      // reader lets through: either way the file's exception is the cause.
      if (buffer.failure()) {
        std::rethrow_exception(buffer.failure());
      }
      throw;
    }
  }
  throw py::type_error("parse() reads a str, bytes or a binary file, not " +
                       std::string(py::str(py::type::of(input).attr("__name__"))));
}

// The nodes in level order, as walkSteps and writeSvg number them.
std::vector<const node*> levelOrder(const node* root) {
  std::vector<const node*> nodes;
  if (root == nullptr || root == s_z) {
    return nodes;
  }
  nodes.push_back(root);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    for (const node* const c : {nodes[i]->l, nodes[i]->r}) {
      if (c != s_z) {
        nodes.push_back(c);
      }
    }
  }
  return nodes;
}

// A node of a tree, which keeps the tree alive.
struct NodeRef {
  HeldPtr held;
  const node* at;
  // As the listings write it: the unary minus is "~".
  py::str token() const { return tokenText(listedTokenOf(at)); }
  std::optional<NodeRef> child(const node* c) const {
    if (c == s_z) {
      return std::nullopt;
    }
    return NodeRef{held, c};
  }
  std::optional<NodeRef> left() const { return child(at->l); }
  std::optional<NodeRef> right() const { return child(at->r); }
};

// Whether two trees have the same shape and tokens, on a work list.
bool sameTree(const node* a, const node* b) {
  std::vector<std::pair<const node*, const node*>> work{{a, b}};
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    const bool xEmpty = x == nullptr || x == s_z;
    const bool yEmpty = y == nullptr || y == s_z;
    if (xEmpty || yEmpty) {
      if (xEmpty != yEmpty) {
        return false;
      }
      continue;
    }
    if (tokenOf(x) != tokenOf(y)) {
      return false;
    }
    work.emplace_back(x->l, y->l);
    work.emplace_back(x->r, y->r);
  }
  return true;
}

// A tree built from its nodes in postorder, each its token and how many
// children it has: 0, 1 (the unary minus, "~" or "-", over its right
// child) or 2.
HeldPtr build(const std::vector<std::pair<std::string, int>>& postorder,
              const std::string& operators) {
  const Operators set = operatorsOf(operators);
  std::vector<node*> stack;
  const auto releaseAll = [&stack] {
    for (node* const t : stack) {
      releaseTree(t);
    }
  };
  try {
    for (const auto& [token, children] : postorder) {
      if (token.empty() || token.find_first_of(" \t\r\n") != std::string::npos) {
        throw py::value_error("a node's token is one or more characters without a blank, not " +
                              quotedToken(token, Charset::kUtf8));
      }
      if (children < 0 || children > 2 || stack.size() < static_cast<std::size_t>(children)) {
        throw py::value_error("a node has 0, 1 or 2 children");
      }
      if (children == 1 && token != "~" && token != "-") {
        throw py::value_error("only the unary minus, '~', has one child, not " +
                              quotedToken(token, Charset::kUtf8));
      }
      if (children != 1 && token == "~") {
        throw py::value_error("the unary minus, '~', has one child");
      }
      node* right = nullptr;
      node* left = nullptr;
      if (children >= 1) {
        right = stack.back();
        stack.pop_back();
      }
      if (children == 2) {
        left = stack.back();
        stack.pop_back();
      }
      try {
        stack.push_back(
            nodeOf(children == 1 ? std::string_view("-") : std::string_view(token), left, right));
      } catch (...) {
        releaseTree(left);
        releaseTree(right);
        throw;
      }
    }
    if (stack.size() != 1) {
      throw py::value_error("the nodes make " + std::to_string(stack.size()) + " trees, not one");
    }
  } catch (...) {
    releaseAll();
    throw;
  }
  return std::make_shared<Held>(Tree(stack.back()), set);
}

// The value, or the package's exception for why it has none.
std::pair<std::int64_t, std::int64_t> value(
    const Held& held, const std::vector<std::pair<std::string, std::string>>& given) {
  Names names;
  for (const auto& [name, number] : given) {
    const std::optional<Fraction> f = numberOf(number, true);
    if (!f.has_value()) {
      throw py::value_error("the value of " + quotedWord(name, Charset::kUtf8) + ", " +
                            quotedWord(number, Charset::kUtf8) +
                            ", is no number: an integer, a fraction such as -1/2, or a decimal");
    }
    names.emplace_back(name, *f);
  }
  try {
    Fraction v;
    {
      const py::gil_scoped_release unlocked;
      v = evaluate(held.root, names);
    }
    return {v.numerator, v.denominator};
  } catch (const ValueError& e) {
    const py::str message = textOf(e.what());
    switch (e.kind()) {
      case ValueError::Kind::kDivisionByZero:
      case ValueError::Kind::kZeroToNegative:
        PyErr_SetObject(PyExc_ZeroDivisionError, message.ptr());
        throw py::error_already_set();
      case ValueError::Kind::kTooBig:
        PyErr_SetObject(PyExc_OverflowError, message.ptr());
        throw py::error_already_set();
      case ValueError::Kind::kNoValue:
        raise("UnboundNameError", py::make_tuple(message, tokenText(tokenOf(e.at()))));
      case ValueError::Kind::kZeroToZero:
      case ValueError::Kind::kWholeExponent:
      case ValueError::Kind::kWholeOperands:
      case ValueError::Kind::kNotANumber:
        break;
    }
    PyErr_SetObject(PyExc_ValueError, message.ptr());
    throw py::error_already_set();
  }
}

// A trace's steps, each with its line of the trace. The reading is traced
// of `text` in `notation` where parse() kept it (a str or bytes), else of
// the postfix form. A walk's steps also give the node that each is at, the
// nodes it wrote and its stack, each node by its number in level order
// (None for the postorder walk's marker).
py::list steps(const Held& held,
               const std::string& what,
               const py::object& text,
               const std::string& notation) {
  const node* const t = held.root;
  std::optional<std::string> kept;
  if (!text.is_none()) {
    kept = py::isinstance<py::str>(text) ? py::str(text).cast<std::string>()
                                         : text.cast<std::string>();
  }
  const std::string* const source = kept.has_value() ? &*kept : nullptr;
  const Notation from = source != nullptr ? notationOf(notation) : Notation::kPostfix;
  const std::optional<TraceName> traced = traceNamed(what);
  if (!traced.has_value()) {
    throw py::value_error(unknownTrace(what));
  }
  if (traced->convert && (source == nullptr || from != Notation::kInfix)) {
    throw py::value_error(
        "the conversion to postfix is traced of infix text that parse() read with "
        "notation=\"infix\"");
  }
  std::ostringstream out;
  std::vector<WalkStep> data;
  bool readsBack = true;
  {
    const py::gil_scoped_release unlocked;
    // Wide enough that each step's stack stands on its own line.
    const std::size_t width = std::size_t{1} << 20;
    if (traced->convert) {
      std::istringstream in(*source);
      const Tree again(convertTraced(in, held.operators, out, width));
    } else if (traced->build) {
      // The text that was read, or where none was kept, the postfix form.
      std::string postfix;
      if (source == nullptr) {
        std::ostringstream written;
        writePostfix(t, written);
        postfix = written.str();
      }
      std::istringstream in(source != nullptr ? *source : postfix);
      try {
        const Tree again(buildTreeTraced(in, from, held.operators, out, width));
      } catch (const ExpressionError&) {
        // A tree built by hand whose tokens are operators, as '~' alone.
        readsBack = false;
      }
    } else if (traced->value) {
      try {
        traceEvaluation(t, {}, out, width);
      } catch (const ValueError&) {
        // the steps up to it are the trace; value() says why
      }
    } else {
      traceWalk(t, traced->walk, out, width, traced->by);
      data = walkSteps(t, traced->walk, traced->by);
    }
  }
  if (!readsBack) {
    throw py::value_error(
        "the tree was not read from a str or bytes, and its postfix form does not read back "
        "as it: the reading can be traced of a text that parse() read");
  }
  const std::string written = out.str();
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < written.size();) {
    const std::size_t end = std::min(written.find('\n', at), written.size());
    lines.push_back(std::string_view(written).substr(at, end - at));
    at = end + 1;
  }
  py::list result;
  const auto number = [](std::size_t n) -> py::object {
    return n == WalkStep::kMarker ? py::object(py::none()) : py::object(py::int_(n));
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {  // the header first
    py::object current = py::none();
    py::list wrote;
    py::list stack;
    if (!data.empty() && i - 1 < data.size()) {
      const WalkStep& s = data[i - 1];
      current = number(s.current);
      for (const std::size_t n : s.wrote) {
        wrote.append(number(n));
      }
      for (const std::size_t n : s.stack) {
        stack.append(number(n));
      }
    }
    result.append(py::make_tuple(textOf(lines[i]), current, wrote, stack));
  }
  return result;
}

// A grade as a tuple: right, skipped, in place, out of, says, and each
// mistake as (kind, node, expected, found, place, says), expected and
// found None where there is none.
py::tuple gradeOf(const Held& held, const std::string& view, const std::string& answer) {
  const Answering answering = answeringOf(view);
  try {
    const Grade g = grade(held.root, answering, answer, held.operators);
    py::list mistakes;
    for (const Mistake& m : g.mistakes) {
      const char* kind = "wrong";
      py::object expected = textOf(m.expected);
      py::object found = textOf(m.found);
      switch (m.kind) {
        case Mistake::Kind::kWrong:
          break;
        case Mistake::Kind::kMissing:
          kind = "missing";
          found = py::none();
          break;
        case Mistake::Kind::kExtra:
          kind = "extra";
          expected = py::none();
          break;
        case Mistake::Kind::kGrouping:
          kind = "grouping";
          expected = m.expected.empty() ? py::none() : expected;
          found = m.found.empty() ? py::none() : found;
          break;
      }
      mistakes.append(
          py::make_tuple(kind, m.node, expected, found, textOf(m.place), textOf(m.says)));
    }
    return py::make_tuple(g.right, g.skipped, g.inPlace, g.outOf, textOf(g.says), mistakes);
  } catch (const ExpressionError& e) {
    ErrorSource source = wholeSource(answer, e);
    const Diagnosis d =
        diagnose(e, source, Notation::kInfix, kWidth, Charset::kUtf8, held.operators);
    const std::string text =
        writtenAs(d, "tree_traversal", Source{"<answer>", true}, FrontEnd::kPython);
    const py::list notes = notesOf(text);
    raise("ExpressionError",
          py::make_tuple(textOf(withoutNewline(text)),
                         d.line,
                         characterColumn(answer, d.line, d.column),
                         textOf(d.message),
                         notes));
  }
}

py::tuple figures(const Held& held) {
  const Figures f = figuresOf(held.root);
  return py::make_tuple(f.nodes,
                        f.operators,
                        f.operands,
                        f.height,
                        f.edges,
                        f.width,
                        f.perfect,
                        f.complete,
                        f.balanced);
}

py::list levels(const Held& held) {
  const std::string text = written(writeLevels, held.root);
  py::list result;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    result.append(tokensOf(text.substr(at, end - at)));
    at = end + 1;
  }
  return result;
}

View walkView(Walk w) {
  switch (w) {
    case Walk::kPreorder:
      return traversePreorder;
    case Walk::kInorder:
      return traverseInorder;
    case Walk::kLevelorder:
      return traverseLevelorder;
    case Walk::kPostorder:
      break;
  }
  return traversePostorder;
}

// The views by the names that the package's methods give them.
View viewNamed(const std::string& name) {
  struct Entry {
    const char* name;
    View view;
  };
  static const Entry kViews[] = {
      {"infix", writeInfix},
      {"postfix", writePostfix},
      {"prefix", writePrefix},
      {"picture", drawTree},
      {"outline", writeOutline},
      {"dot", writeDot},
      {"svg", writeSvg},
      {"stats", writeStats},
  };
  for (const Entry& e : kViews) {
    if (name == e.name) {
      return e.view;
    }
  }
  throw py::value_error("no view " + quotedWord(name, Charset::kUtf8));
}

// Random exercises, as tree-walk --random draws them: `operators` is
// "textbook", "program" or a set such as "+-*/" (--operators), `operands`
// "letters" or "digits" (--operands).
std::vector<HeldPtr> randomTrees(std::uint64_t count,
                                 std::uint64_t seed,
                                 std::size_t size,
                                 const std::string& operators,
                                 const std::string& operands) {
  Ingredients made;
  Operators set = Operators::kTextbook;
  if (operators == "program") {
    set = Operators::kProgram;
    made.operators = "+*";
  } else if (operators != "textbook") {
    const std::optional<std::string> named = operatorSetNamed(operators);
    if (!named.has_value()) {
      throw py::value_error("no operators " + quotedWord(operators, Charset::kUtf8) +
                            ": they are textbook, program, or a set of + - * / % ^ such as +-*/");
    }
    made.operators = *named;
  }
  if (operands != "letters" && operands != "digits") {
    throw py::value_error("no operands " + quotedWord(operands, Charset::kUtf8) +
                          ": they are letters or digits");
  }
  made.operands =
      operands == "digits" ? Ingredients::Operands::kDigits : Ingredients::Operands::kLetters;
  if (size > kMostRandomOperators) {
    throw py::value_error("size is at most " + std::to_string(kMostRandomOperators));
  }
  Random random(seed);
  std::vector<HeldPtr> trees;
  for (std::uint64_t i = 0; i < count; ++i) {
    try {
      trees.push_back(std::make_shared<Held>(Tree(randomTree(random, size, made)), set));
    } catch (const std::range_error& e) {
      throw py::value_error(std::string(e.what()) +
                            ": a smaller size, or other operators, draw some");
    }
  }
  return trees;
}

// The lines of a file, as tree-walk --lines and --answers read them; none,
// and the reason, where it cannot be read.
// An answers file (kEvery) is read up to kMostAnswerBytes; `cut` says
// where it stopped, if it did.
std::optional<std::vector<TextLine>> linesOfFile(const std::string& path,
                                                 LineReader::Lines given,
                                                 std::string& why,
                                                 std::string& cut) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<TextLine> lines;
  try {
    if (given == LineReader::Lines::kEvery) {
      AnswerLines read = readAnswerLines(file);
      lines = std::move(read.lines);
      cut = read.cut;
      return lines;
    }
    LineReader reader(file, given);
    for (TextLine line; reader.next(line);) {
      lines.push_back(line);
    }
  } catch (const StreamError& e) {
    why = e.code().message();
    return std::nullopt;
  }
  return lines;
}

// A class graded as tree-walk grades it with --answers: the worksheet (a
// file read a line at a time, or the expressions themselves, numbered from
// 1), each answers file against it, and the reports. Returns the JSON
// report, the CSV tables of the answers, the files and the exercises, and
// what could not be graded, in words.
py::tuple gradeClass(const std::optional<std::string>& sheetPath,
                     const std::vector<std::string>& expressions,
                     const std::vector<std::string>& files,
                     const std::vector<std::string>& viewNames,
                     const std::string& notation,
                     const std::string& operators) {
  const Notation from = notationOf(notation);
  const Operators set = operatorsOf(operators);
  std::vector<Answering> views;
  views.reserve(viewNames.size());
  for (const std::string& v : viewNames) {
    views.push_back(answeringOf(v));
  }
  if (views.empty()) {
    throw py::value_error(
        "no view to grade: give one or more of post, pre, in, level, infix or postfix");
  }
  std::vector<std::string> troubles;
  std::vector<TextLine> sheetLines;
  std::string sheetName = "the list of expressions";
  if (sheetPath.has_value()) {
    sheetName = quotedName(*sheetPath, Charset::kUtf8);
    std::string why;
    std::string cut;
    std::optional<std::vector<TextLine>> lines =
        linesOfFile(*sheetPath, LineReader::Lines::kExpressions, why, cut);
    if (!lines.has_value()) {
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, sheetPath->c_str());
      throw py::error_already_set();
    }
    sheetLines = std::move(*lines);
  } else {
    for (std::size_t i = 0; i < expressions.size(); ++i) {
      sheetLines.push_back(TextLine{i + 1, expressions[i]});
    }
  }
  std::vector<Tree> trees;
  std::vector<SheetExpression> sheet;
  for (const TextLine& line : sheetLines) {
    Tree tree;
    try {
      std::istringstream in(line.text);
      tree.reset(readExpression(in, from, set));
    } catch (const ExpressionError&) {
      troubles.push_back(sheetName + ":" + std::to_string(line.number) +
                         ": the expression cannot be read");
    }
    sheet.push_back(SheetExpression{line.number, line.text, tree.get()});
    trees.push_back(std::move(tree));
  }
  std::vector<Record> records;
  std::vector<Tally> tallies;
  for (const std::string& path : files) {
    const std::string name = quotedName(path, Charset::kUtf8);
    std::string why;
    // A file that cannot be read is said so, and graded as empty, as
    // tree-walk grades it.
    std::string cut;
    const std::optional<std::vector<TextLine>> read =
        linesOfFile(path, LineReader::Lines::kEvery, why, cut);
    if (!cut.empty()) {
      troubles.push_back(name);
      troubles.back() += ": " + cut + ": the lines after it answer nothing";
    }
    const std::vector<TextLine> none;
    const std::vector<TextLine>& lines = read.has_value() ? *read : none;
    if (!read.has_value()) {
      troubles.push_back(name);
      troubles.back() += ": ";
      troubles.back() += why;
    }
    GradedFile graded = gradeAnswers(sheet, views, lines, path, set);
    for (GradedAnswer& a : graded.answers) {
      if (a.outcome == GradedAnswer::Outcome::kUnlabelled ||
          a.outcome == GradedAnswer::Outcome::kUnreadableAnswer) {
        troubles.push_back(name + ":" + std::to_string(a.line->number) + ": " + a.record.trouble);
      }
      records.push_back(std::move(a.record));
    }
    if (graded.beyondSheet) {
      troubles.push_back(
          *countsDiffer(sheetName, sheet.size(), views.size(), name, graded.answerLines));
    }
    tallies.push_back(graded.tally);
  }
  std::ostringstream json;
  writeJsonReport(records, tallies, json);
  std::ostringstream csv;
  writeCsvReport(records, csv);
  std::ostringstream csvFiles;
  writeCsvFiles(tallies, csvFiles);
  std::ostringstream csvExercises;
  writeCsvExercises(records, csvExercises);
  py::list said;
  for (const std::string& t : troubles) {
    said.append(textOf(t));
  }
  return py::make_tuple(textOf(json.str()),
                        textOf(csv.str()),
                        textOf(csvFiles.str()),
                        textOf(csvExercises.str()),
                        said);
}

}  // namespace
}  // namespace tree_traversal

using namespace tree_traversal;  // the bindings name the functions above

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of tree_traversal; use the package, not this.";
  m.attr("__version__") = kVersion;

  // Memory that runs out in the library is Python's MemoryError, as
  // pybind11 maps std::bad_alloc; the library's other errors are mapped
  // where they are caught.
  py::class_<Held, HeldPtr>(m, "Tree")
      .def("walk",
           [](const Held& h, const std::string& name) {
             const std::string listing = written(walkView(walkOf(name)), h.root);
             return tokensOf(listing);
           })
      // The walk alone, into bytes that no Python object holds: the
      // benchmark's measure of what walk() adds.
      .def("walk_bytes",
           [](const Held& h, const std::string& name) {
             return written(walkView(walkOf(name)), h.root).size();
           })
      .def("levels", &levels)
      .def("view",
           [](const Held& h, const std::string& name) {
             return textOf(written(viewNamed(name), h.root));
           })
      .def("picture_size", [](const Held& h) { return pictureSize(h.root, 0); })
      .def("figures", &figures)
      .def("value", &value)
      .def("steps", &steps)
      .def("grade", &gradeOf)
      .def("key",
           [](const Held& h, const std::string& view) {
             return textOf(keyOf(h.root, answeringOf(view)));
           })
      .def("same", [](const Held& a, const Held& b) { return sameTree(a.root, b.root); })
      .def("root",
           [](const HeldPtr& h) -> std::optional<NodeRef> {
             const node* const t = h->root;
             if (t == nullptr || t == s_z) {
               return std::nullopt;
             }
             return NodeRef{h, t};
           })
      .def("level_order",
           [](const HeldPtr& h) {
             std::vector<NodeRef> nodes;
             for (const node* const x : levelOrder(h->root)) {
               nodes.push_back(NodeRef{h, x});
             }
             return nodes;
           })
      .def_property_readonly("operators", [](const Held& h) {
        return h.operators == Operators::kProgram ? "program" : "textbook";
      });

  py::class_<NodeRef>(m, "Node")
      .def_property_readonly("token", &NodeRef::token)
      .def_property_readonly("left", &NodeRef::left)
      .def_property_readonly("right", &NodeRef::right)
      .def("tree", [](const NodeRef& n) { return n.held; })
      .def("address", [](const NodeRef& n) { return reinterpret_cast<std::uintptr_t>(n.at); });

  m.def("parse",
        &parse,
        py::arg("input"),
        py::arg("notation"),
        py::arg("operators"),
        py::arg("name"));
  m.def("build", &build);
  m.def("random_trees", &randomTrees);
  m.def("grade_class", &gradeClass);
}
