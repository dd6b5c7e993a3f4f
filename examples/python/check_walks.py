"""A student's walks, checked against the library's on random trees.

    python3 examples/python/check_walks.py
"""

from typing import List, Optional

import tree_traversal as tt


def postorder(node: Optional[tt.Node]) -> List[str]:
    """Left subtree, right subtree, then the node."""
    if node is None:
        return []
    return postorder(node.left) + postorder(node.right) + [node.token]


def preorder(node: Optional[tt.Node]) -> List[str]:
    """The node, then its left subtree, then its right subtree."""
    if node is None:
        return []
    return [node.token] + preorder(node.left) + preorder(node.right)


def main() -> None:
    for tree in tt.random_exercises(20, seed=2027, size=6):
        assert postorder(tree.root) == tree.postorder(), tree
        assert preorder(tree.root) == tree.preorder(), tree
        g: tt.Grade = tt.grade(tree, postorder(tree.root))
        assert g.verdict == "right"
    value = tt.parse("x y /").value(x=3, y="1/2")
    print("20 trees walked right; x/y =", value)


if __name__ == "__main__":
    main()
