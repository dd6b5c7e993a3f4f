"""The module's API: what each call gives, and how each fails."""

import fractions
import io

import pytest

import tree_traversal as tt


def test_version_is_the_projects():
    assert tt.__version__.count(".") == 2
    assert all(part.isdigit() for part in tt.__version__.split("."))


@pytest.mark.parametrize(
    "text, notation, operators, post, pre, ino, level",
    [
        ("ab+c*", "postfix", "textbook", "ab+c*", "*+abc", "a+b*c", "*+cab"),
        ("(a+b)*c", "infix", "textbook", "ab+c*", "*+abc", "a+b*c", "*+cab"),
        ("*+abc", "prefix", "textbook", "ab+c*", "*+abc", "a+b*c", "*+cab"),
        ("a-b", "infix", "program", None, None, None, None),
        ("ab-", "postfix", "program", None, None, None, None),
    ],
)
def test_walks(text, notation, operators, post, pre, ino, level):
    if post is None:
        with pytest.raises(tt.ExpressionError):
            tt.parse(text, notation, operators)
        return
    tree = tt.parse(text, notation, operators)
    assert tree.postorder() == list(post)
    assert tree.preorder() == list(pre)
    assert tree.inorder() == list(ino)
    assert tree.levelorder() == list(level)
    assert tree.levels() == [["*"], ["+", "c"], ["a", "b"]]


def test_tokens_of_several_characters():
    tree = tt.parse("rate 12 * x1 +")
    assert tree.postorder() == ["rate", "12", "*", "x1", "+"]
    assert tree.postfix() == "rate 12 * x1 +"
    assert tree.infix() == "rate*12+x1"
    assert [n.token for n in (tree.root, tree.root.left, tree.root.right)] == ["+", "*", "x1"]


def test_program_operators_read_every_other_byte_as_an_operand():
    tree = tt.parse("a-+", operators="program")
    assert tree.operators == "program"
    assert tree.postorder() == ["a", "-", "+"]
    with pytest.raises(tt.ExpressionError):
        tt.parse("ab-", operators="program")  # three operands, one tree short


def test_the_notations():
    tree = tt.parse("a b c * + d -")
    assert (tree.infix(), tree.postfix(), tree.prefix()) == ("a+b*c-d", "abc*+d-", "-+a*bcd")


def test_views_are_tree_walks_text():
    tree = tt.parse("ab+c*")
    assert str(tree) == tree.picture() == "    __*\n   /   \\\n  +     c\n / \\\na   b\n"
    assert tree.dot().startswith("graph") or tree.dot().startswith("digraph")
    svg = tree.svg()
    assert svg.startswith("<svg") and svg.count('<g class="node">') == 5
    assert tree._repr_svg_() == svg
    assert "a" in tree.outline() and tree.outline().count("\n") == 5


def test_figures():
    f = tt.parse("ab+c*").figures
    assert f == tt.Figures(nodes=5, operators=2, operands=3, height=3, height_edges=2, width=2,
                           perfect=False, complete=True, balanced=True)
    with pytest.raises(AttributeError):
        f.nodes = 1  # frozen


@pytest.mark.parametrize(
    "text, names, value",
    [
        ("1 2 /", {}, fractions.Fraction(1, 2)),
        ("x y /", {"x": 1, "y": "-1/2"}, fractions.Fraction(-2)),
        ("x 3 ^", {"x": fractions.Fraction(2, 3)}, fractions.Fraction(8, 27)),
        ("x 2.5 *", {"x": "0.5"}, fractions.Fraction(5, 4)),
        ("2 ~3 +", {}, None),  # read as a tree whatever it is; value checked below
    ],
)
def test_values(text, names, value):
    tree = tt.parse(text)
    got = tree.value(**names)
    assert isinstance(got, fractions.Fraction)
    if value is not None:
        assert got == value


@pytest.mark.parametrize(
    "text, names, error",
    [
        ("1 0 /", {}, ZeroDivisionError),
        ("0 1 ~ ^", {}, ZeroDivisionError),
        ("x 1 +", {}, tt.UnboundNameError),
        ("9223372036854775807 1 +", {}, OverflowError),
        ("x 1 +", {"x": 2**63}, OverflowError),
        ("2 1 2 / ^", {}, ValueError),
        ("x 1 +", {"x": "one"}, ValueError),
        ("x 1 +", {"x": 1.5}, TypeError),
        ("x 1 +", {"x": True}, TypeError),
    ],
)
def test_value_errors(text, names, error):
    with pytest.raises(error):
        tt.parse(text).value(**names)


def test_an_unbound_name_is_a_name_error_naming_it():
    with pytest.raises(NameError) as e:
        tt.parse("x 1 +").value()
    assert e.value.name == "x"
    assert "'x'" in str(e.value)


@pytest.mark.parametrize(
    "text, notation, line, column, message",
    [
        ("ab+*", "postfix", 1, 4, "'*' needs two operands and has one"),
        ("a+", "infix", 1, 3, None),
        ("(a", "infix", 1, 1, None),
        ("ab\n+*", "postfix", 2, 2, None),
        # columns count characters in a str: each of é and α is one
        ("é α +", "postfix", 1, 6, None),
    ],
)
def test_expression_errors(text, notation, line, column, message):
    with pytest.raises(tt.ExpressionError) as e:
        tt.parse(text, notation)
    error = e.value
    assert isinstance(error, ValueError)
    assert (error.line, error.column) == (line, column)
    if message is not None:
        assert error.message == message
    shown = str(error)
    assert shown.startswith(f"<string>:{line}:")
    assert "error: " + error.message in shown
    assert "^" in shown  # the excerpt's caret


def test_column_in_bytes_for_bytes():
    with pytest.raises(tt.ExpressionError) as e:
        tt.parse("é α +".encode())
    assert e.value.column == 8


def test_notes_name_another_notation_in_pythons_words():
    with pytest.raises(tt.ExpressionError) as e:
        tt.parse("(a+b)*c")
    assert any('notation="infix"' in n for n in e.value.notes), e.value.notes
    assert 'notation="infix"' in str(e.value)


def test_a_file_is_read_as_a_stream_and_named():
    stream = io.BytesIO(b"ab+c*\n")
    assert tt.parse(stream).postorder() == ["a", "b", "+", "c", "*"]

    class Named(io.BytesIO):
        name = "sheet.txt"

    with pytest.raises(tt.ExpressionError) as e:
        tt.parse(Named(b"a+"))
    assert str(e.value).startswith("sheet.txt:")

    class Odd(io.BytesIO):
        name = "a\x1b[31m.txt"  # a terminal's escape

    with pytest.raises(tt.ExpressionError) as e:
        tt.parse(Odd(b"a+"))
    assert "\x1b" not in str(e.value) and str(e.value).startswith("'a'$'\\033''[31m.txt':")


def test_a_files_failure_reaches_the_caller():
    class Failing(io.RawIOBase):
        def read(self, n=-1):
            raise OSError(5, "Input/output error")

    with pytest.raises(OSError):
        tt.parse(Failing())

    with pytest.raises(TypeError):
        tt.parse(io.StringIO("ab+"))  # text mode


@pytest.mark.parametrize(
    "arguments, error",
    [
        ((42,), TypeError),
        (("ab+", "reverse"), ValueError),
        (("ab+", "postfix", "all"), ValueError),
        (("\ud800",), UnicodeEncodeError),
    ],
)
def test_bad_arguments(arguments, error):
    with pytest.raises(error):
        tt.parse(*arguments)


def test_nodes_walked_by_hand():
    tree = tt.parse("a~b*")
    root = tree.root
    assert root.token == "*"
    minus = root.left
    # As the listings write it: the unary minus is '~', without a left child.
    assert minus.token == "~" and minus.left is None and minus.right.token == "a"
    assert tree.postorder() == ["a", "~", "b", "*"]
    assert root.right.left is None and root.right.right is None

    def postorder(node):
        if node is None:
            return []
        return postorder(node.left) + postorder(node.right) + [node.token]

    assert postorder(tt.parse("ab+c*").root) == tt.parse("ab+c*").postorder()


def test_a_node_keeps_its_tree_alive():
    node = tt.parse("ab+c*").root.left
    import gc

    gc.collect()
    assert (node.token, node.left.token, node.right.token) == ("+", "a", "b")


@pytest.mark.parametrize(
    "shape",
    [
        tt.Node("*", tt.Node("+", tt.Node("a"), tt.Node("b")), tt.Node("c")),
        ("*", ("+", "a", "b"), "c"),
        "(a+b)*c",
    ],
)
def test_trees_built_by_hand(shape):
    tree = tt.Tree(shape)
    assert tree == tt.parse("ab+c*")
    assert repr(tree) == "Tree('(a+b)*c')"
    assert tt.Tree(repr(tree)[6:-2]) == tree


def test_the_unary_minus_by_hand():
    assert tt.Tree(("*", ("~", "a"), "b")) == tt.parse("a~b*")
    assert tt.Tree(tt.Node("~", tt.Node("a"))) == tt.parse("a~")
    assert tt.Tree(tt.Node("-", None, tt.Node("a"))) == tt.parse("a~")
    assert tt.Tree(tt.Node("-", tt.Node("a"))) == tt.parse("a~")
    assert tt.Tree(("~", "x")).value(x=3) == -3


@pytest.mark.parametrize(
    "shape, error",
    [
        (("+", "a"), ValueError),
        (("~", "a", "b"), ValueError),
        (("a b",), TypeError),
        (("+", "a b", "c"), ValueError),
        (("+", "", "c"), ValueError),
        ((1, "a", "b"), TypeError),
        ([], TypeError),
    ],
)
def test_trees_that_cannot_be_built(shape, error):
    with pytest.raises(error):
        tt.Tree(shape)


def test_a_deep_tree_by_hand_needs_no_recursion():
    node = tt.Node("a")
    for _ in range(100_000):
        node = tt.Node("+", node, tt.Node("b"))
    tree = tt.Tree(node)
    assert tree.figures.height == 100_001
    assert len(tree.postorder()) == 200_001


def test_equality_compares_shape_and_tokens():
    assert tt.parse("ab+c*") == tt.parse("(a+b)*c", "infix")
    assert tt.parse("ab+c*") != tt.parse("abc*+")
    assert tt.parse("ab+c*") != tt.parse("ab-c*")
    assert tt.parse("ab+c*").root == tt.Node("*", tt.Node("+", tt.Node("a"), tt.Node("b")),
                                            tt.Node("c"))
    assert tt.parse("ab+") != "ab+"


def test_repr_is_short():
    assert repr(tt.parse("a-+", operators="program")) == "Tree('a+-', operators='program')"
    long = tt.parse(" ".join(["a"] * 100) + " +" * 99)
    assert len(repr(long)) < 80


@pytest.mark.parametrize(
    "answer, view, verdict, score",
    [
        ("a b + c *", "post", "right", 1.0),
        (["a", "b", "+", "c", "*"], "post", "right", 1.0),
        ("* + a b c", "pre", "right", 1.0),
        ("(a+b)*c", "infix", "right", 1.0),
        ("((a+b))*c", "infix", "right", 1.0),
        ("ab+c*", "postfix", "right", 1.0),
        ("a b c + *", "post", "wrong", 0.6),
        ("?", "post", "skipped", 0.0),
        ("", "pre", "skipped", 0.0),
        ("-", "infix", "skipped", 0.0),
    ],
)
def test_grades(answer, view, verdict, score):
    g = tt.grade(tt.parse("ab+c*"), answer, view=view)
    assert (g.verdict, g.score) == (verdict, score)
    assert (g.verdict == "wrong") == bool(g.mistakes)


def test_mistakes_name_places_and_tokens():
    g = tt.grade(tt.parse("ab+c*"), "a b + c")
    assert g.mistakes == (tt.Mistake(kind="missing", node=5, expected="*", found=None,
                                     place="node 5", message=g.mistakes[0].message),)
    assert g.score == 0.8 and g.in_place == 4 and g.out_of == 5
    assert g.says.startswith("wrong, score 0.8: node 5:")


def test_an_infix_answer_is_read_in_the_keys_operators():
    assert tt.grade(tt.parse("ab-c/"), "(a-b)/c", view="infix").verdict == "right"
    with pytest.raises(tt.ExpressionError):
        tt.grade(tt.parse("ab+"), "a+", view="infix")
    with pytest.raises(ValueError):
        tt.grade(tt.parse("ab+"), "a b +", view="sideways")
    with pytest.raises(TypeError):
        tt.grade("ab+", "a b +")


def test_traces_as_data():
    tree = tt.parse("ab+c*")
    steps = tree.trace("post")
    written = [n.token for s in steps for n in s.wrote]
    assert written == tree.postorder()
    assert all(isinstance(s, tt.Step) and s.line for s in steps)
    assert None in steps[0].stack  # the marker
    level = tree.trace("level")
    assert [s.current.token for s in level] == tree.levelorder()
    assert [s.index for s in level] == [0, 1, 2, 3, 4]
    reading = tree.trace("build")
    assert reading[-1].line.startswith("end")
    value = tt.parse("2 3 *").trace("value")
    assert "6" in value[-1].line
    with pytest.raises(ValueError):
        tree.trace("sideways")
    for by in ("post:two-stacks", "post:last-visited"):
        assert [n.token for s in tree.trace(by) for n in s.wrote] == tree.postorder()
    table = tt.parse("(a+b)*c", notation="infix").trace("convert")
    assert table[-1].line.split() == ["end", "popped", "'*'", "ab+c*"]
    with pytest.raises(ValueError):
        tree.trace("convert")  # read as postfix


def test_random_exercises_are_reproducible():
    first = tt.random_exercises(5, seed=7)
    again = tt.random_exercises(5, seed=7)
    assert first == again and len(first) == 5
    assert all(t.figures.operators == 4 for t in first)
    program = tt.random_exercises(3, seed=7, size=2, operators="program")
    assert all(set(t.postfix()) <= set("abcdefghijklmnopqrstuvwxyz+*") for t in program)
    with pytest.raises(ValueError):
        tt.random_exercises(1, seed=-1)
    sheet = tt.random_exercises(10, seed=3, size=5, operators="+-*/", operands="digits")
    assert all(set(t.postfix()) <= set("123456789+-*/") for t in sheet)
    assert all(t.value() is not None for t in sheet)
    for bad in ({"operators": "+x"}, {"operands": "roman"},
                {"operators": "^", "operands": "digits", "size": 300}):
        with pytest.raises(ValueError):
            tt.random_exercises(1, seed=1, **bad)


def test_help_shows_the_docstrings():
    assert "Read an expression" in tt.parse.__doc__
    assert "postorder" in tt.Tree.postorder.__doc__
    assert tt.ExpressionError.__doc__
