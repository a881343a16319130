# SPDX-License-Identifier: MIT
# bash completion for abbrtool and nametool: the program's options, the
# commands, each command's options, the values of --format (add's own),
# --encoding, --input-encoding and --delimiter, and file names for --file.

_league_tools() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local option=
    # "=" breaks words: --format=cs arrives as --format, =, cs.
    if [[ $cur == = ]]; then
        option=$prev
        cur=
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    else
        option=$prev
    fi
    local i=1 command=
    while ((i < COMP_CWORD)); do
        case ${COMP_WORDS[i]} in
            -f | --file | --encoding | --wait)
                if [[ ${COMP_WORDS[i + 1]} == = ]]; then ((i += 3)); else ((i += 2)); fi
                ;;
            -*) ((i += 1)) ;;
            *)
                command=${COMP_WORDS[i]}
                break
                ;;
        esac
    done

    case $option in
        -f | --file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --encoding)
            mapfile -t COMPREPLY < <(compgen -W "bytes cp437 cp850" -- "$cur")
            return
            ;;
        --format)
            # add reads lines where list, find and history write text.
            local formats="text tsv csv json"
            [[ $command == add ]] && formats="lines tsv csv json"
            mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
            return
            ;;
        --input-encoding)
            mapfile -t COMPREPLY < <(compgen -W "utf-8 utf-16le utf-16be cp1252 latin1 cp437 cp850 bytes" -- "$cur")
            return
            ;;
        --delimiter)
            mapfile -t COMPREPLY < <(compgen -W "tab ';' '|' ," -- "$cur")
            return
            ;;
        --expect | --column | --wait) return ;;
    esac

    local words
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            words="-f --file= --encoding= --wait= -h --help --version"
        else
            words="list add edit delete find check create repair undo redo history"
        fi
    else
        [[ $cur == -* ]] || return
        case $command in
            list) words="--format= --bom --delimiter= --help" ;;
            find) words="--format= -i --ignore-case --delimiter= --help" ;;
            add) words="--format= --header --column= --delimiter= --input-encoding= --help" ;;
            edit | delete) words="--expect= --help" ;;
            repair) words="--force --help" ;;
            history) words="--format= --help" ;;
            *) words="--help" ;;
        esac
    fi
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

complete -F _league_tools abbrtool nametool
