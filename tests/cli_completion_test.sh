#!/usr/bin/env bash
# Sources the bash completion of albumhound-cli and asks it for the words of
# a few command lines, as bash does on Tab.
#   cli_completion_test.sh COMPLETION_FILE
set -uo pipefail
source "$1"
failures=0

# expect "WORDS BEFORE THE CURSOR" "CURRENT WORD" "EXPECTED COMPLETIONS"
expect() {
  local -a before
  read -r -a before <<<"$1"
  COMP_WORDS=("${before[@]}" "$2")
  COMP_CWORD=${#before[@]}
  COMPREPLY=()
  _albumhound_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [[ "$got" != "$3 " ]]; then
    echo "FAILED: '$1 $2<Tab>' gave '$got', not '$3 '"
    failures=$((failures + 1))
  fi
}

[[ $(complete -p albumhound-cli) == *"-F _albumhound_cli"* ]] ||
  { echo "FAILED: no completion registered"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch pf.cqm notes.txt
mkdir albums

expect "albumhound-cli" "" "--help --version dump export help pack search show"
expect "albumhound-cli" "s" "search show"
expect "albumhound-cli help" "e" "export"
expect "albumhound-cli show" "" "albums pf.cqm"
expect "albumhound-cli pack" "n" "notes.txt"
expect "albumhound-cli export pf.cqm --format" "" "csv json"
expect "albumhound-cli export pf.cqm" "--f" "--format"
expect "albumhound-cli search --source" "" "freedb musicbrainz"
expect "albumhound-cli search --no" "" ""
expect "albumhound-cli search" "--no" "--no-limit"
expect "albumhound-cli show --" "" "albums notes.txt pf.cqm"

if [[ $failures -ne 0 ]]; then exit 1; fi
echo passed
