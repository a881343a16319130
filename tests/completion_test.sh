#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion of both programs: what it offers for a command line
# typed so far. Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
# compopt works only inside a completion that bash itself started.
compopt() { :; }
# shellcheck source=/dev/null
source "$1" || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/season"
touch "$scratch/season/old.dat" "$scratch/season/new.dat"

failures=0
# expect "WORDS..." "OFFERED": the last word is the one being completed;
# COMP_WORDBREAKS splits at "=" as bash does.
expect() {
    local line=$1 want=$2
    local -a words
    read -r -a words <<<"${line//=/ = }"
    [[ $line == *" " ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMPREPLY=()
    _league_tools
    local got
    # In the order of bytes, whatever order the builder's locale gives.
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$want" ]]; then
        echo "completing '$line': got '$got', want '$want'" >&2
        failures=$((failures + 1))
    fi
}

for p in abbrtool nametool; do
    expect "$p " "add check create delete edit find history list redo repair undo"
    expect "$p l" "list"
    expect "$p -f x.dat d" "delete"
    expect "$p -f x.dat h" "history"
    expect "$p --file=x.dat --encoding=cp437 c" "check create"
    expect "$p --wait=5 r" "redo repair"
    expect "$p u" "undo"
    expect "$p history --" "--format= --help"
    expect "$p history --format=" "csv json text tsv"
    expect "$p undo --" "--help"
    expect "$p --wait 5 c" "check create"
    expect "$p --wait=" ""
    expect "$p --" "--encoding= --file= --help --version --wait="
    expect "$p --enc" "--encoding="
    expect "$p --encoding=" "bytes cp437 cp850"
    expect "$p --encoding=cp4" "cp437"
    expect "$p --encoding cp8" "cp850"
    expect "$p list --" "--bom --delimiter= --format= --help"
    expect "$p find -" "--delimiter= --format= --help --ignore-case -i"
    expect "$p add --input-encoding=cp" "cp1252 cp437 cp850"
    expect "$p add --format=csv --delimiter=t" "tab"
    expect "$p add --format=" "csv json lines tsv"
    expect "$p add --format=csv --column=" ""
    expect "$p list --format=" "csv json text tsv"
    expect "$p find Lion --format=j" "json"
    expect "$p find --format t" "text tsv"
    expect "$p -f x.dat edit 2 Bears --" "--expect= --help"
    expect "$p delete --ex" "--expect="
    expect "$p repair --" "--force --help"
    expect "$p add --" "--column= --delimiter= --format= --header --help --input-encoding="
    expect "$p add Lions " ""
    expect "$p -f $scratch/season/o" "$scratch/season/old.dat"
    expect "$p --file=$scratch/season/n" "$scratch/season/new.dat"
done
# The same function answers for both programs.
complete -p abbrtool | grep -q _league_tools || { echo "abbrtool: no completion" >&2; failures=$((failures + 1)); }
complete -p nametool | grep -q _league_tools || { echo "nametool: no completion" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
