"""Expression trees: read, walk, draw, evaluate and grade them.

Read an expression with :func:`parse`, then walk it, write it in another
notation, draw it, count it, evaluate it or grade an answer against it::

    >>> import tree_traversal as tt
    >>> tree = tt.parse("ab+c*")
    >>> tree.postorder()
    ['a', 'b', '+', 'c', '*']
    >>> tree.infix()
    '(a+b)*c'
    >>> tt.grade(tree, "a b + c *").verdict
    'right'

Every answer comes from the C++ library behind ``tree-walk``, so each is
what ``tree-walk`` writes for the same expression.
"""

from __future__ import annotations

import dataclasses
import fractions
import json
import numbers
import os
from typing import TYPE_CHECKING, Any, BinaryIO, Dict, List, Optional, Sequence, Tuple, Union

from . import _core

if TYPE_CHECKING:
    from ._player import Player

__version__: str = _core.__version__

__all__ = [
    "ExpressionError",
    "Figures",
    "Grade",
    "Mistake",
    "Node",
    "Step",
    "Tree",
    "UnboundNameError",
    "Report",
    "grade",
    "grade_class",
    "parse",
    "random_exercises",
]


class ExpressionError(ValueError):
    """An expression, or an infix answer, that cannot be read.

    ``str()`` of it is the message as ``tree-walk`` writes it: the place,
    the line with a caret under the fault, and a note on each usual
    mistake behind it.

    Attributes:
        line: the fault's line, from 1 (0 where no place helps, as for an
            input with nothing in it).
        column: the fault's column, from 1: in characters where the input
            was a ``str``, in bytes where it was ``bytes`` or a file.
        message: what is wrong, without the place.
        notes: the notes, each a string.
    """

    def __init__(self, text: str, line: int, column: int, message: str, notes: List[str]):
        super().__init__(text)
        self.line = line
        self.column = column
        self.message = message
        self.notes = list(notes)


class UnboundNameError(NameError):
    """A name in the expression that :meth:`Tree.value` was given no value for.

    It is a ``NameError``, as Python raises for a name that is not
    defined; ``.name`` is the name.
    """

    def __init__(self, message: str, name: str):
        super().__init__(message)
        self.name = name


Input = Union[str, bytes, bytearray, BinaryIO]
"""What :func:`parse` reads: text, its bytes, or a file opened in binary mode."""


def parse(text: Input, notation: str = "postfix", operators: str = "textbook") -> "Tree":
    """Read an expression and return its tree.

    Args:
        text: the expression, as a ``str``, as ``bytes``, or as a binary
            file object, which is read as a stream to its end.
        notation: ``"postfix"`` (``ab+c*``), ``"infix"`` (``(a+b)*c``) or
            ``"prefix"`` (``*+abc``).
        operators: ``"textbook"``: ``+ - * / % ^`` and the unary minus
            (``~`` in postfix and prefix), with numbers and names of
            several characters; or ``"program"``: ``+`` and ``*`` alone,
            every other byte an operand, as ``tree-traversal`` reads it.

    Raises:
        ExpressionError: the text is not one expression.
        ValueError: an unknown notation or operators.
        TypeError: ``text`` is none of the above.
        MemoryError: the tree does not fit in memory.
    """
    if isinstance(text, (str, bytes, bytearray)):
        name = "<string>"
    else:
        given = getattr(text, "name", None)
        name = os.fsdecode(given) if isinstance(given, (str, bytes)) else "<stream>"
    tree = Tree._of(_core.parse(text, notation, operators, name))
    if isinstance(text, (str, bytes)):
        # For the trace of the reading; immutable, so kept without a copy.
        tree._text, tree._notation = text, notation
    return tree


NodeLike = Union["Node", str, Tuple[Any, ...]]


class Node:
    """A node of a tree: its token, and its children, ``None`` where missing.

    A token is what the listings write: the unary minus is ``~``, as in
    postfix and prefix, with its one operand its ``right`` child and no
    ``left`` one. By hand it is ``Node("~", operand)`` or
    ``Node("-", None, operand)``.
    Nodes of a tree are read from :attr:`Tree.root`, and keep their tree
    alive. Nodes are built by hand too, and a :class:`Tree` made of them::

        >>> tt.Tree(tt.Node("*", tt.Node("+", tt.Node("a"), tt.Node("b")), tt.Node("c")))
        Tree('(a+b)*c')

    Two nodes are equal where their subtrees have the same shape and tokens.
    """

    __slots__ = ("_core", "_token", "_left", "_right")

    def __init__(self, token: str, left: Optional["Node"] = None, right: Optional["Node"] = None):
        if not isinstance(token, str):
            raise TypeError(f"a node's token is a str, not {type(token).__name__}")
        for child in (left, right):
            if child is not None and not isinstance(child, Node):
                raise TypeError(f"a node's child is a Node or None, not {type(child).__name__}")
        # The unary minus given its operand on the left, as Node("~", a).
        if token in ("~", "-") and right is None and left is not None:
            left, right = None, left
        self._core: Optional[_core.Node] = None
        self._token = token
        self._left = left
        self._right = right

    @classmethod
    def _of(cls, core: _core.Node) -> "Node":
        n = cls.__new__(cls)
        n._core = core
        n._token = core.token
        n._left = n._right = None
        return n

    @property
    def token(self) -> str:
        """The node's token, as the listings write it."""
        return self._token

    @property
    def left(self) -> Optional["Node"]:
        """The left child, or ``None``."""
        if self._core is not None:
            child = self._core.left
            return None if child is None else Node._of(child)
        return self._left

    @property
    def right(self) -> Optional["Node"]:
        """The right child, or ``None``."""
        if self._core is not None:
            child = self._core.right
            return None if child is None else Node._of(child)
        return self._right

    def _postorder(self) -> List[Tuple[str, int]]:
        # On a work list, so that a chain of any depth is built.
        items: List[Tuple[str, int]] = []
        work: List[Tuple[Node, bool]] = [(self, False)]
        while work:
            n, done = work.pop()
            left, right = n.left, n.right
            if done:
                items.append((n.token, (left is not None) + (right is not None)))
                continue
            work.append((n, True))
            for child in (right, left):
                if child is not None:
                    work.append((child, False))
        return items

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Node):
            return NotImplemented
        return Tree(self) == Tree(other)

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        left, right = self.left, self.right
        if left is None and right is None:
            return f"Node({self.token!r})"
        return f"Node({self.token!r}, {left!r}, {right!r})"


def _from_tuple(shape: NodeLike) -> Node:
    # A nested tuple (token, left, right), (token, operand) or a token.
    work: List[Tuple[NodeLike, Optional[List[Node]]]] = [(shape, None)]
    built: List[Node] = []
    while work:
        item, done = work.pop()
        if isinstance(item, Node):
            built.append(item)
        elif isinstance(item, str):
            built.append(Node(item))
        elif isinstance(item, tuple) and 2 <= len(item) <= 3 and isinstance(item[0], str):
            if done is None:
                work.append((item, []))
                for child in reversed(item[1:]):
                    work.append((child, None))
            else:
                count = len(item) - 1
                children = built[len(built) - count:]
                del built[len(built) - count:]
                if count == 1:
                    built.append(Node(item[0], None, children[0]))
                else:
                    built.append(Node(item[0], children[0], children[1]))
        else:
            raise TypeError(
                "a tree is a Node, a token, or a tuple (token, left, right) or (token, operand),"
                f" not {item!r:.60}")
    return built[0]


@dataclasses.dataclass(frozen=True)
class Figures:
    """A tree's figures, as exercises ask for them."""

    nodes: int
    operators: int
    """The nodes with children."""
    operands: int
    """The leaves."""
    height: int
    """The height in levels: a single leaf is 1."""
    height_edges: int
    """The height in edges: a single leaf is 0."""
    width: int
    """The most nodes on one level."""
    perfect: bool
    """Every level is full."""
    complete: bool
    """Every level is full but perhaps the last, whose nodes are as far left as they go."""
    balanced: bool
    """At every node the heights of the two subtrees differ by 1 at most."""


@dataclasses.dataclass(frozen=True)
class Step:
    """One step of a trace.

    ``line`` is the step's line as ``tree-walk --trace`` writes it. For a
    walk, ``current`` is the node that the step writes (or takes, pops or
    first pushes), ``wrote`` the nodes it wrote, and ``stack`` its work
    stack, bottom to top, or queue, first to last, with ``None`` for the
    postorder walk's marker ``z``. The steps of the reading and of the
    evaluation hold their line alone.
    """

    line: str
    current: Optional[Node] = None
    wrote: Tuple[Node, ...] = ()
    stack: Tuple[Optional[Node], ...] = ()
    index: Optional[int] = None
    """``current``'s number in level order, from 0, as the drawing's nodes come."""
    wrote_index: Tuple[int, ...] = ()
    """The numbers in level order of the nodes written."""


class Tree:
    """An expression's parse tree.

    Made by :func:`parse`, or by hand from a :class:`Node`, a nested tuple
    such as ``("*", ("+", "a", "b"), "c")`` (a unary minus is ``("~",
    operand)``), or an infix string, as ``repr()`` writes it.

    ``str(tree)`` is its picture; in a notebook it shows as its drawing.
    Two trees are equal where they have the same shape and tokens.
    """

    __slots__ = ("_core", "_text", "_notation")

    def __init__(self, root: Union[NodeLike, "Tree"], operators: str = "textbook"):
        self._text: Union[str, bytes, None] = None
        self._notation = "postfix"
        self._core: _core.Tree
        if isinstance(root, Tree):
            self._core = root._core
            self._text, self._notation = root._text, root._notation
        elif isinstance(root, str):
            self._core = _core.parse(root, "infix", operators, "<string>")
            self._text, self._notation = root, "infix"
        else:
            node = root if isinstance(root, Node) else _from_tuple(root)
            self._core = _core.build(node._postorder(), operators)

    @classmethod
    def _of(cls, core: _core.Tree) -> "Tree":
        t = cls.__new__(cls)
        t._core = core
        t._text = None
        t._notation = "postfix"
        return t

    @property
    def root(self) -> Node:
        """The root node, to walk by hand."""
        root = self._core.root()
        if root is None:
            raise ValueError("the tree is empty")  # no reader makes one
        return Node._of(root)

    @property
    def operators(self) -> str:
        """The operators it was read in: ``"textbook"`` or ``"program"``."""
        return self._core.operators

    # The walks, each a list of tokens.
    def postorder(self) -> List[str]:
        """The tokens in postorder: left subtree, right subtree, the node."""
        return self._core.walk("post")

    def preorder(self) -> List[str]:
        """The tokens in preorder: the node, left subtree, right subtree."""
        return self._core.walk("pre")

    def inorder(self) -> List[str]:
        """The tokens in order: left subtree, the node, right subtree."""
        return self._core.walk("in")

    def levelorder(self) -> List[str]:
        """The tokens breadth first, each level from left to right."""
        return self._core.walk("level")

    def levels(self) -> List[List[str]]:
        """The tokens of each level, from the root's down."""
        return self._core.levels()

    # The notations.
    def infix(self) -> str:
        """The expression in infix, with the fewest parentheses: ``(a+b)*c``."""
        return self._core.view("infix").rstrip("\n")

    def postfix(self) -> str:
        """The expression in postfix: ``ab+c*``."""
        return self._core.view("postfix").rstrip("\n")

    def prefix(self) -> str:
        """The expression in prefix: ``*+abc``."""
        return self._core.view("prefix").rstrip("\n")

    # The views, as tree-walk writes them.
    def picture(self) -> str:
        """The tree drawn in text, the root on top, as ``tree-walk --draw``."""
        return self._core.view("picture")

    def outline(self) -> str:
        """One node a line, children indented, as ``tree-walk --outline``."""
        return self._core.view("outline")

    def dot(self) -> str:
        """The tree as a Graphviz graph, as ``tree-walk --dot``."""
        return self._core.view("dot")

    def svg(self) -> str:
        """The tree as an SVG drawing, as ``tree-walk --svg``."""
        return self._core.view("svg")

    @property
    def figures(self) -> Figures:
        """The tree's figures: nodes, operands, height, width, shape."""
        return Figures(*self._core.figures())

    def value(self, **names: Union[int, fractions.Fraction, str]) -> fractions.Fraction:
        """The expression's value, exact, in lowest terms.

        Each name's value is an ``int``, a ``Fraction`` or a string such as
        ``"-1/2"`` or ``"2.5"``::

            >>> tt.parse("x y /").value(x=1, y="-1/2")
            Fraction(-2, 1)

        Raises:
            ZeroDivisionError: a division by zero, or zero to a negative power.
            UnboundNameError: a name without a value.
            OverflowError: a value beyond 64-bit terms, given or computed.
            ValueError: no value for another reason (``0^0``, a power that
                is not whole, ``%`` of a fraction, an operand that is
                neither a number nor a name).
        """
        given = []
        for name, v in names.items():
            if isinstance(v, bool):
                raise TypeError(f"the value of {name!r} is a number, not a bool")
            if isinstance(v, str):
                given.append((name, v))
            elif isinstance(v, numbers.Rational):
                f = fractions.Fraction(v)
                limit = 2**63 - 1
                if abs(f.numerator) > limit or f.denominator > limit:
                    raise OverflowError(f"the value of {name!r} is beyond 64-bit terms")
                given.append((name, f"{f.numerator}/{f.denominator}"))
            else:
                raise TypeError(
                    f"the value of {name!r} is an int, a Fraction or a str, not {type(v).__name__}")
        numerator, denominator = self._core.value(given)
        return fractions.Fraction(numerator, denominator)

    def trace(self, what: str = "post") -> List[Step]:
        """The steps of a trace, as data: ``"post"``, ``"pre"``, ``"in"``,
        ``"level"`` (the walks; the postorder walk also as
        ``"post:two-stacks"`` and ``"post:last-visited"``, whose steps'
        ``stack`` is the first stack, or the one stack, alone),
        ``"convert"`` (the reading of infix text that :func:`parse`
        read, as the table of its conversion to postfix), ``"build"`` (the
        reading of the text that
        :func:`parse` read, or of the postfix form of a tree made otherwise)
        or ``"value"`` (the evaluation; its steps end where a value fails).
        """
        nodes = [Node._of(n) for n in self._core.level_order()] if what != "build" else []

        def at(i: Optional[int]) -> Optional[Node]:
            return None if i is None else nodes[i]

        steps = []
        for line, current, wrote, stack in self._core.steps(what, self._text, self._notation):
            steps.append(
                Step(line=line, current=at(current), wrote=tuple(nodes[i] for i in wrote),
                     stack=tuple(at(i) for i in stack), index=current,
                     wrote_index=tuple(wrote)))
        return steps

    def animate(self, walk: str = "post") -> "Player":
        """A player of the walk for a notebook: the drawing, with Back, Next
        and Play, the step's line, and the current and written nodes marked.
        """
        from ._player import Player

        return Player(self, walk)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Tree):
            return NotImplemented
        return self._core.same(other._core)

    __hash__ = None  # type: ignore[assignment]

    def __str__(self) -> str:
        return self.picture()

    def __repr__(self) -> str:
        text = self.infix()
        shown = text if len(text) <= 60 else text[:57] + "..."
        operators = ", operators='program'" if self.operators == "program" else ""
        return f"Tree({shown!r}{operators})"

    def _repr_svg_(self) -> str:
        return self.svg()


@dataclasses.dataclass(frozen=True)
class Mistake:
    """One place where an answer differs from the key.

    ``kind`` is ``"wrong"`` (node ``node`` is ``found`` where ``expected``
    is due), ``"missing"``, ``"extra"`` or ``"grouping"`` (infix);
    ``expected`` and ``found`` are ``None`` where there is none. Nodes are
    numbered from 1 in the key's order.
    """

    kind: str
    node: int
    expected: Optional[str]
    found: Optional[str]
    place: str
    message: str


@dataclasses.dataclass(frozen=True)
class Grade:
    """An answer's grade.

    ``verdict`` is ``"right"``, ``"wrong"`` or ``"skipped"`` (empty,
    ``?`` or ``-``); ``score`` is ``in_place / out_of``, from 0 to 1, and
    1 only where the answer is right.
    """

    verdict: str
    score: float
    in_place: int
    out_of: int
    mistakes: Tuple[Mistake, ...]
    says: str
    """The grade in words, as ``tree-walk --check`` says it."""


def grade(key: Tree, answer: Union[str, Sequence[str]], view: str = "post") -> Grade:
    """Grade an answer against the tree ``key``.

    Args:
        key: the tree whose view the answer gives.
        answer: the answer, as a student writes it (``"a b + c *"``), or
            a list of its tokens.
        view: ``"post"``, ``"pre"``, ``"in"``, ``"level"``, ``"infix"``,
            ``"postfix"`` or ``"prefix"``.

    The key is read in the key's operators (:attr:`Tree.operators`), so an
    infix answer with ``-`` or ``/`` is read as the textbook's.

    Raises:
        ExpressionError: an infix answer that is not one expression.
    """
    if not isinstance(key, Tree):
        raise TypeError(f"the key is a Tree, not {type(key).__name__}")
    if not isinstance(answer, str):
        answer = " ".join(answer)
    right, skipped, in_place, out_of, says, mistakes = key._core.grade(view, answer)
    verdict = "right" if right else "skipped" if skipped else "wrong"
    score = 1.0 if right else (in_place / out_of if out_of else 0.0)
    return Grade(verdict=verdict, score=score, in_place=in_place, out_of=out_of,
                 mistakes=tuple(Mistake(*m) for m in mistakes), says=says)


def random_exercises(n: int, seed: Optional[int] = None, size: int = 4,
                     operators: str = "textbook", operands: str = "letters") -> List[Tree]:
    """``n`` random trees, the same as ``tree-walk --random=N --seed=S
    --size=N --operators=SET --operands=KIND`` writes.

    Each has ``size`` binary operators, drawn from ``operators``:
    ``"textbook"`` (all six), ``"program"`` (``+`` and ``*``) or a set
    such as ``"+-*/"``. ``operands`` is ``"letters"``, or ``"digits"``
    from 1 to 9, drawn so that every tree has a value. ``tree.postfix()``
    is the line that ``tree-walk`` writes. Without a seed, one is drawn
    from the system.

    Raises:
        ValueError: an unknown set or kind, or digits with which no tree
            of this size has a value (a tower of ``^`` too high).
    """
    if seed is None:
        seed = int.from_bytes(os.urandom(8), "little")
    if n < 0 or size < 0:
        raise ValueError("n and size are counts, 0 or more")
    if not 0 <= seed < 2**64:
        raise ValueError("the seed is from 0 to 2**64 - 1")
    return [Tree._of(t) for t in _core.random_trees(n, seed, size, operators, operands)]


class Report:
    """The grades of a class, as :func:`grade_class` gives them.

    ``records`` has a dict for each (file, expression, view), an answer
    not given included, ``files`` one for each answers file, out of the
    sheet, and ``exercises`` one for each (expression, view) over the
    class, with the keys of ``tree-walk --report=json``, so that
    ``pandas.DataFrame(report.records)`` is a table of the class.
    ``troubles`` says, in words, what could not be graded: a file that
    cannot be read, an expression or an answer that cannot be, a file
    whose count of answers is not the sheet's.
    """

    def __init__(self, json_text: str, csv_tables: Tuple[str, str, str], troubles: List[str]):
        self._json = json_text
        self._csv = dict(zip(("answers", "files", "exercises"), csv_tables))
        document = json.loads(json_text)
        self.records: List[Dict[str, Any]] = document["records"]
        self.files: List[Dict[str, Any]] = document["files"]
        self.exercises: List[Dict[str, Any]] = document["exercises"]
        self.right: int = document["right"]
        self.wrong: int = document["wrong"]
        self.skipped: int = document["skipped"]
        self.trouble: int = document["trouble"]
        self.graded: int = document["graded"]
        self.troubles: List[str] = list(troubles)

    def to_json(self) -> str:
        """The report as ``tree-walk --report=json`` writes it."""
        return self._json

    def to_csv(self, table: str = "answers") -> str:
        """A table as ``tree-walk`` writes it, its lines ended by CRLF:
        ``"answers"`` (``--report=csv``), ``"files"`` (``--report=csv-files``)
        or ``"exercises"`` (``--report=csv-exercises``)."""
        if table not in self._csv:
            raise ValueError(f"no table {table!r}: it is answers, files or exercises")
        return self._csv[table]

    def __repr__(self) -> str:
        return (f"<Report: {len(self.files)} answers files, {self.right} of {self.graded} "
                f"answers right, {self.skipped} skipped>")


PathLike = Union[str, "os.PathLike[str]"]


def grade_class(sheet: Union[PathLike, Sequence[Union[str, Tree]]],
                answers_files: Sequence[PathLike],
                views: Sequence[str] = ("post",),
                notation: str = "postfix",
                operators: str = "textbook") -> Report:
    """Grade a class's answers files against a worksheet, as
    ``tree-walk --lines --VIEW... --answers=FILE... --report=json SHEET``
    grades them.

    Args:
        sheet: the worksheet's file, an expression a line (blank lines and
            ``#`` comments passed over), or the expressions themselves, as
            strings in ``notation`` or as trees, numbered from 1.
        answers_files: the students' files, each a line for each view of
            each expression, labelled or not.
        views: the views graded, in the order of each expression's lines.
        notation, operators: how the worksheet is read, as :func:`parse`.

    Raises:
        OSError: the worksheet cannot be read. An answers file that cannot
            be read is one of the report's troubles.
    """
    expressions: List[str] = []
    path: Optional[str] = None
    if isinstance(sheet, (str, os.PathLike)):
        path = os.fspath(sheet)
    else:
        for item in sheet:
            if isinstance(item, Tree):
                expressions.append(item.postfix() if notation == "postfix" else
                                   item.infix() if notation == "infix" else item.prefix())
            elif isinstance(item, str):
                expressions.append(item)
            else:
                raise TypeError(f"an expression is a str or a Tree, not {type(item).__name__}")
    if isinstance(views, str):
        views = [views]
    files = [os.fspath(f) for f in answers_files]
    json_text, answers, by_file, by_exercise, troubles = _core.grade_class(
        path, expressions, files, list(views), notation, operators)
    return Report(json_text, (answers, by_file, by_exercise), troubles)

