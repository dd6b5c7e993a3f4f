#!/usr/bin/env bash
# tree-walk's completion, asked as bash asks it: the options, the notations
# of --from whether or not bash splits the word at '=', and files for the
# operand, after -- too.
#   bash completion_check.bash COMPLETION_FILE SCRATCH_DIR
set -u
source "$1"
mkdir -p "$2" && cd "$2" || exit 1
touch -- --lines.txt sheet.txt
mkdir -p feedback
failures=0
expect() {
  local want="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tree_walk
  if [[ "${COMPREPLY[*]}" != "$want" ]]; then
    echo "completing [$*]: [${COMPREPLY[*]}], not [$want]" >&2
    failures=$((failures + 1))
  fi
}
expect '--lines --level --levels --let' tree-walk --l
expect '--post --pre --postfix --prefix' tree-walk --p
expect '--from=' tree-walk --fr
expect 'infix' tree-walk --from i
expect 'infix' tree-walk --from = i
expect 'infix' tree-walk --from=i
expect 'postfix prefix' tree-walk --from p
expect '' tree-walk -e ab
expect 'post,post:two-stacks post,post:last-visited post,pre' tree-walk --trace post,p
expect 'post:two-stacks' tree-walk --trace post:t
expect 'build' tree-walk --trace b
expect 'value' tree-walk --trace=v
expect '+*' tree-walk --operators=+
expect '' tree-walk --let x
expect 'sheet.txt' tree-walk --answers she
expect 'feedback' tree-walk --feedback f
expect 'feedback' tree-walk --feedback=f
expect 'csv csv-files csv-exercises' tree-walk --report=c
expect 'perfect' tree-walk --figure=pe
expect 'digits' tree-walk --operands=d
expect '--reveal --report=' tree-walk --re
expect '--svg --stats --sheet --seed= --size=' tree-walk --s
expect 'sheet.txt' tree-walk she
expect '--lines.txt' tree-walk -- --l
exit $((failures > 0))
