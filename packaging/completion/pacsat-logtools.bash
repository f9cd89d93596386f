# SPDX-License-Identifier: MIT
# bash completion of castview, sessview and washview: their options, the values of those that
# take one (castview's views, sessview's event types, the summaries, file names), and file
# names. Installed under each program's name; needs bash alone, with or without the
# bash-completion package.

_pacsat_logtools_types="startup shutdown login logout blowoff refused bcst-on bcst-off
free-disk delete download upload shut open dir select adel-ok adel-fail dl-done ul-done
dir-done sel-done"

# Offers each of the texts (after the word) that begins with the word typed. bash replaces only the end of the
# word behind its last word break ("=" among them, as a rule): each reply is a text without
# the part in front of that, which the command line keeps.
_pacsat_logtools_offer()
{
    local word=$1 text
    shift
    local replaced=${word##*["$COMP_WORDBREAKS"]}
    local kept=${word:0:${#word}-${#replaced}}
    COMPREPLY=()
    for text in "$@"; do
        [[ $text == "$word"* ]] && COMPREPLY+=("${text#"$kept"}")
    done
}

_pacsat_logtools()
{
    # The word up to the cursor as typed, whatever bash's own words make of its "=".
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}
    local program=${COMP_WORDS[0]##*/}
    local options="--text --json --csv --svg --since= --until= --label= --summary --summary= --unique
--help --version"
    case $program in
        castview) options="$options --view= --export= -b -c -d" ;;
        sessview) options="$options --call= --server --type=" ;;
    esac
    local name=${word%%=*}
    local value=${word#*=}
    local texts=() text
    case $word in
        --view=*)
            [[ $program == castview ]] || return 0
            for text in bytes commands directories none; do
                texts+=("$name=$text")
            done
            _pacsat_logtools_offer "$word" "${texts[@]}"
            ;;
        --summary=*)
            for text in day total day,total; do
                texts+=("$name=$text")
            done
            _pacsat_logtools_offer "$word" "${texts[@]}"
            ;;
        --type=*)
            [[ $program == sessview ]] || return 0
            # A list: the names before the last comma stay as they are, and more may follow.
            local done_names=""
            [[ $value == *,* ]] && done_names=${value%,*},
            for text in $_pacsat_logtools_types; do
                texts+=("$name=$done_names$text")
            done
            _pacsat_logtools_offer "$word" "${texts[@]}"
            compopt -o nospace 2>/dev/null
            ;;
        --export=* | --label=*)
            while IFS= read -r text; do
                texts+=("$name=$text")
            done < <(compgen -f -- "$value")
            _pacsat_logtools_offer "$word" "${texts[@]}"
            # File names are quoted and a folder gets its "/" where the reply is a name alone.
            [[ $COMP_WORDBREAKS == *=* ]] && compopt -o filenames 2>/dev/null
            ;;
        --since=* | --until=* | --call=*)
            COMPREPLY=()
            ;;
        -*)
            COMPREPLY=($(compgen -W "$options" -- "$word"))
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            COMPREPLY=($(compgen -f -- "$word"))
            compopt -o filenames 2>/dev/null
            ;;
    esac
    return 0
}

complete -F _pacsat_logtools castview sessview washview
