#!/usr/bin/env bash
# The module built and installed as a user does from a checkout, in a copy
# of the sources so that the checkout stays as it is:
#   pip install --no-build-isolation .   into a virtual environment
#   python3 -m build --wheel --no-isolation
# then the README's line run by the installed module.
#   install_check.sh SOURCE_DIR PYTHON
set -euo pipefail
source_dir="$1"
python="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The files that git tracks and those not yet added, or where there is no
# repository, every file but the builds.
src="$work/src"
mkdir -p "$src"
if git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z |
    while IFS= read -r -d '' f; do [ ! -e "$f" ] || printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$src")
else
  cp -r "$source_dir"/. "$src"
  rm -rf "$src/build"
fi

"$python" -m venv --system-site-packages "$work/venv"
(cd "$src" && "$work/venv/bin/pip" install --no-build-isolation --no-index . > "$work/pip.log" 2>&1) ||
  { cat "$work/pip.log"; exit 1; }
got="$(cd "$work" && "$work/venv/bin/python" -c \
  "import tree_traversal as tt; print(tt.parse('ab+c*').postorder())")"
if [ "$got" != "['a', 'b', '+', 'c', '*']" ]; then
  echo "the installed module printed: $got" >&2
  exit 1
fi
# Installed where the environment's Python looks, with its stubs.
site="$(cd "$work" && "$work/venv/bin/python" -c 'import tree_traversal, os; print(os.path.dirname(tree_traversal.__file__))')"
case "$site" in
  "$work/venv/"*) ;;
  *) echo "imported from $site, not from the environment" >&2; exit 1 ;;
esac
for f in py.typed _core.pyi _player.py; do
  [ -f "$site/$f" ] || { echo "the installed package lacks $f" >&2; exit 1; }
done

(cd "$src" && "$python" -m build --wheel --no-isolation > "$work/build.log" 2>&1) ||
  { cat "$work/build.log"; exit 1; }
wheel="$(ls "$src"/dist/tree_traversal-*.whl)"
contents="$("$python" -m zipfile -l "$wheel")"
for f in tree_traversal/__init__.py tree_traversal/py.typed tree_traversal/_core.pyi \
  'tree_traversal/_core\.cpython-.*\.so'; do
  grep -q "$f" <<< "$contents" || { echo "the wheel lacks $f" >&2; echo "$contents" >&2; exit 1; }
done
echo "installed with pip and built as $(basename "$wheel")"
