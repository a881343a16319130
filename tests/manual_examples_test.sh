#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The messages a manual page quotes as examples are what its own program
# says: both pages come from one source, and an example written for one
# program must not read wrong in the other's page.
# Usage: manual_examples_test.sh PROGRAM PAGE DATA_FILE WIDTH
set -uo pipefail
program=$1 page=$2 data_file=$3 width=$4
name=$(basename "$program")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
export LEAGUE_UNDO=off LC_ALL=C.UTF-8
failures=0
fail() {
    echo "$name.1: $*" >&2
    failures=$((failures + 1))
}
# The roff source with its quotes and hyphens as the program prints them.
text=$(sed -e "s/\\\\(aq/'/g" -e 's/\\-/-/g' "$page")

# A text too long, as the page words the example.
example=$(grep -o 'line [0-9]*: [0-9]* bytes, longer than [0-9]*' <<<"$text" | head -n 1)
if [[ -z $example ]]; then
    fail "no example of a text too long"
else
    line=${example#line } && line=${line%%:*}
    long=${example#*: } && long=${long%% *}
    rm -f "$data_file" && "$program" create || exit 1
    input=$(for ((i = 1; i < line; ++i)); do echo "T$i"; done; printf '%*s\n' "$long" '' | tr ' ' x)
    said=$("$program" add - <<<"$input" 2>&1 >/dev/null)
    [[ $said == "$name: add: $example" ]] || fail "says '$example', the program '$said'"
fi
while read -r n; do
    [[ $n == "$width" ]] || fail "'bytes, longer than $n' in a page of width $width"
done < <(grep -Eo 'bytes, longer than [0-9]+' <<<"$text" | sort -u | grep -Eo '[0-9]+$')

# An --expect that does not hold: both texts are ones this program stores.
example=$(grep -o "entry [0-9]* holds '[^']*', not '[^']*'" <<<"$text" | head -n 1)
if [[ -z $example ]]; then
    fail "no example of an --expect that does not hold"
else
    held=${example#*holds \'} && held=${held%%\'*}
    expected=${example#*not \'} && expected=${expected%\'}
    number=${example#entry } && number=${number%% *}
    rm -f "$data_file" && "$program" create || exit 1
    for ((i = 1; i < number; ++i)); do "$program" add "T$i" || exit 1; done
    if ! "$program" add "$held" 2>"$scratch/err"; then
        fail "'$held' of the example cannot be stored: $(cat "$scratch/err")"
    else
        said=$("$program" edit "$number" T --expect="$expected" 2>&1)
        [[ $said == "$name: edit: $example" ]] || fail "says \"$example\", the program \"$said\""
    fi
fi
exit $((failures > 0))
