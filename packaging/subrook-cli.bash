# bash completion for subrook-cli                                    -*- shell-script -*-
# Installed as /usr/share/bash-completion/completions/subrook-cli, where bash-completion loads it
# the first time subrook-cli is completed.

_subrook_cli() {
    # The words are taken from the line itself rather than COMP_WORDS: bash splits a frame-rate
    # pair such as 23.976:25 at its colon, and the pair must be completed as one word.
    local line="${COMP_LINE:0:COMP_POINT}"
    local -a words
    read -ra words <<<"$line"
    local cur=""
    if [[ $line != *[[:space:]] && ${#words[@]} -gt 0 ]]; then
        cur="${words[${#words[@]} - 1]}"
        unset 'words[${#words[@]}-1]'
    fi
    local prev="${words[${#words[@]} - 1]}"

    local command="" word
    for word in "${words[@]:1}"; do
        case "$word" in
        correct | extract)
            command="$word"
            break
            ;;
        esac
    done

    local rates="23.976 24 25 29.97 30 48 50 59.94 60"
    local languages="cyrillic central greek turkish hebrew arabic baltic japanese korean chineseS
        chineseT western thai vietnamese"
    local encodings="UTF-8 UTF-16LE UTF-16BE windows-1250 windows-1251 windows-1252 windows-1253
        windows-1254 windows-1255 windows-1256 windows-1257 windows-1258 windows-874 ISO-8859-1
        ISO-8859-2 ISO-8859-4 ISO-8859-5 ISO-8859-7 ISO-8859-9 ISO-8859-15 IBM852 IBM866 KOI8-R
        KOI8-U Shift_JIS EUC-JP EUC-KR GB18030 Big5 TIS-620"

    COMPREPLY=()
    case "$prev" in
    --dci)
        mapfile -t COMPREPLY < <(compgen -W "none full flat scope" -- "$cur")
        return
        ;;
    --language)
        mapfile -t COMPREPLY < <(compgen -W "$languages" -- "$cur")
        return
        ;;
    --encoding)
        mapfile -t COMPREPLY < <(compgen -W "$encodings" -- "$cur")
        return
        ;;
    --fps)
        # SOURCE:TARGET. Bash hands over only the part after the last colon as the word being
        # completed, so the candidates lose the "SOURCE:" the line already holds.
        if [[ $cur == ?*:* ]]; then
            local target
            for target in $rates; do
                [[ $target == "${cur#*:}"* ]] && COMPREPLY+=("$target")
            done
        elif [[ $cur != *:* ]]; then
            local rate
            for rate in $rates; do
                [[ $rate == "$cur"* ]] && COMPREPLY+=("$rate:")
            done
            compopt -o nospace 2>/dev/null
        fi
        return
        ;;
    --profile)
        # A built-in profile or a profile file.
        mapfile -t COMPREPLY < <(compgen -W "standard dcp streaming" -- "$cur")
        _subrook_cli_files '*.json' "$cur"
        return
        ;;
    --report | --qc-csv | -o | --output)
        # A file to write ("-": standard output).
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        [[ $prev != --qc-csv && "-" == "$cur"* ]] && COMPREPLY+=("-")
        compopt -o filenames 2>/dev/null
        return
        ;;
    -d | --dir)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        compopt -o filenames 2>/dev/null
        return
        ;;
    -j)
        local cores
        cores="$(nproc 2>/dev/null || echo 4)"
        mapfile -t COMPREPLY < <(compgen -W "$(seq 1 "$cores")" -- "$cur")
        return
        ;;
    --offset)
        return # SECONDS: a number of the user's own
        ;;
    esac

    local options
    case "$command" in
    correct)
        options="-h --help -o --output --no-clean --offset --fps --dci --language --encoding
            --profile --report --qc-csv -r -j"
        ;;
    extract)
        options="-h --help -d --dir --list --report -r -j -o"
        ;;
    *)
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "-h --help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "correct extract" -- "$cur")
        fi
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ $command == correct ]]; then
        _subrook_cli_files '*.srt' "$cur"
    else
        _subrook_cli_files '*.fcpxml' "$cur"
        # A .fcpxmld bundle is a folder: offered with the other folders.
    fi
}

# _subrook_cli_files PATTERN CUR: adds the files matching PATTERN (any case) and every folder.
_subrook_cli_files() {
    local pattern="$1" cur="$2" file
    local nocase
    nocase="$(shopt -p nocasematch)"
    shopt -s nocasematch
    while IFS= read -r file; do
        if [[ -d $file || $file == $pattern ]]; then
            COMPREPLY+=("$file")
        fi
    done < <(compgen -f -- "$cur")
    eval "$nocase"
    compopt -o filenames 2>/dev/null
}

complete -F _subrook_cli subrook-cli
