#!/usr/bin/env bash
# The bash completion of subrook-cli, driven as bash drives it: COMP_LINE and COMP_POINT set to
# a line typed so far, the completion function called, COMPREPLY compared with what must be
# offered. With the program, every option its subcommands' help lists must be offered too.
#   completion_test.sh COMPLETION_FILE [SUBROOK_CLI]
set -uo pipefail
# shellcheck source=/dev/null
source "$1"
cli="${2:-}"

work="$(mktemp -d)"
config="$(mktemp -d)"
trap 'rm -rf "$work" "$config"' EXIT
cd "$work" || exit 1
mkdir -p Season1 Cut.fcpxmld
touch Film.srt Trailer.SRT notes.txt Cut.fcpxml loud.json

failures=0
# expect LINE EXPECTED...: the candidates for LINE, in any order, must be exactly EXPECTED.
expect() {
    local line="$1"
    shift
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _subrook_cli
    local got want
    got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
    want="$(printf '%s\n' "$@" | sort | tr '\n' ' ')"
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line': offered [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}
# offers LINE WORD...: the candidates for LINE include every WORD (for long lists).
offers() {
    local line="$1" word
    shift
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _subrook_cli
    # A lookup in the shell itself: `printf | grep -q` fails now and then under pipefail, when
    # grep stops reading at its match and printf is killed by the closed pipe.
    local -A offered=()
    local candidate
    for candidate in "${COMPREPLY[@]}"; do
        offered["$candidate"]=1
    done
    for word in "$@"; do
        if [[ -z ${offered["$word"]:-} ]]; then
            echo "FAIL: '$line': '$word' not offered (got: ${COMPREPLY[*]})"
            failures=$((failures + 1))
        fi
    done
}

# Subcommands and the program's own options.
expect "subrook-cli " correct extract
expect "subrook-cli ex" extract
expect "subrook-cli --v" --version
# The values of the options that take a fixed set.
expect "subrook-cli correct Film.srt --dci " none full flat scope
expect "subrook-cli correct Film.srt --dci f" full flat
expect "subrook-cli correct --language chin" chineseS chineseT
offers "subrook-cli correct --language " cyrillic central greek turkish hebrew arabic baltic \
    japanese korean chineseS chineseT western thai vietnamese
expect "subrook-cli correct --profile " standard dcp streaming loud.json Season1 Cut.fcpxmld
# The user's own profiles, by name, from the folder the program reads them from.
mkdir -p "$config/subrook/profiles"
touch "$config/subrook/profiles/festival.json"
XDG_CONFIG_HOME="$config" expect "subrook-cli correct --profile fe" festival
expect "subrook-cli correct --profile s" standard streaming
offers "subrook-cli correct --encoding win" windows-1250 windows-1251 windows-1252
# Frame-rate pairs: the source first, then (after the colon bash splits at) the target alone.
expect "subrook-cli correct --fps 2" 23.976: 24: 25: 29.97:
expect "subrook-cli correct --fps 23.976:5" 50 59.94
expect "subrook-cli correct --fps 25:" 23.976 24 25 29.97 30 48 50 59.94 60
# Options per subcommand: extract has no --dci, correct no --list.
expect "subrook-cli correct --no" --no-clean
offers "subrook-cli correct Film.srt -" -o --dci --fps --language --encoding --profile --report \
    --qc-csv -r -j --offset
offers "subrook-cli correct -j " 1
expect "subrook-cli extract --l" --list
expect "subrook-cli extract --d" --dir
expect "subrook-cli correct --l" --language
# Inputs: SRT files (any case) and folders for correct; FCPXML files and bundles for extract.
expect "subrook-cli correct " Film.srt Trailer.SRT Season1 Cut.fcpxmld
expect "subrook-cli extract " Cut.fcpxml Cut.fcpxmld Season1
expect "subrook-cli extract Cut.fcpxml -d " Season1 Cut.fcpxmld
expect "subrook-cli correct Film.srt --report -" -
expect "subrook-cli correct Film.srt --qc-csv -" -
expect "subrook-cli correct Film.srt --offset " 

# The completion keeps up with the program: every option of each subcommand's help is offered.
if [[ -n $cli ]]; then
    for command in correct extract; do
        mapfile -t listed < <("$cli" "$command" --help |
            grep -oE '^ +(-[A-Za-z],)?--[a-z][a-z-]*' | tr ',' '\n' | tr -d ' ')
        [[ ${#listed[@]} -gt 3 ]] || { echo "FAIL: no options read from $command --help"; exit 1; }
        offers "subrook-cli $command -" "${listed[@]}"
    done
fi

[[ $failures -eq 0 ]] || exit 1
echo "ok"
