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

# The first and last UTC day of the logs already on the line, "YYYY-MM-DD" each, as the program
# itself reads them (its summary of all of them); nothing where none is a log. A wildcard on the
# line names the files the shell would expand it to, at most 1000 of them, and the program has
# 2 seconds for its summary.
_pacsat_logtools_days()
{
    local program=$1 word match summary
    shift
    local logs=()
    for word in "$@"; do
        [[ $word == -* ]] && continue
        if [[ -f $word ]]; then
            logs+=("$word")
        elif [[ $word == *[\*\?\[]* ]]; then
            while IFS= read -r match && [[ ${#logs[@]} -lt 1000 ]]; do
                [[ -f $match ]] && logs+=("$match")
            done < <(compgen -G "$word")
        fi
    done
    [[ ${#logs[@]} -gt 0 ]] || return 0
    if command -v timeout >/dev/null; then
        summary=$(timeout 2 "$program" --summary=total --json -- "${logs[@]}" 2>/dev/null)
    else
        summary=$(command "$program" --summary=total --json -- "${logs[@]}" 2>/dev/null)
    fi
    [[ $summary =~ \"first_time\":\"([0-9-]{10}).*\"last_time\":\"([0-9-]{10}) ]] &&
        printf '%s\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
}

# File names as bash's own completion gives them: readline completes the name behind the last
# word break ("=" as a rule), quoting it as needed (a blank, a tab, a newline, a *) and taking a
# name typed in quotes or with backslashes. Where the name itself holds a word break (a:b.csv)
# or "=" breaks no word, the names are offered here instead, one per line of compgen (never
# split at blanks or expanded), quoted by bash.
_pacsat_logtools_files()
{
    local name=$1 value=$2 text
    COMPREPLY=()
    local breaks=${COMP_WORDBREAKS//=/}
    if [[ ($COMP_WORDBREAKS == *=* || -z $name) && $value != *["$breaks"]* ]] ||
        [[ $value == *[\'\"\\]* ]]; then
        compopt -o default 2>/dev/null
        return 0
    fi
    local texts=() word=$value
    [[ -n $name ]] && word="$name=$value"
    while IFS= read -r text; do
        [[ -d $text ]] && text+=/  # a folder, to go on into
        texts+=("${name:+$name=}$text")
    done < <(compgen -f -- "$value")
    _pacsat_logtools_offer "$word" "${texts[@]}"
    compopt -o filenames 2>/dev/null
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == */ ]] && compopt -o nospace 2>/dev/null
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
    # An option whose value is the next word: the value is completed as behind its "=".
    local before=""
    [[ $COMP_CWORD -gt 0 ]] && before=${COMP_WORDS[COMP_CWORD - 1]}
    [[ $word == *[\'\"\\]* ]] && before=""  # a quoted name is a file name
    case $before in
        --view | --type | --since | --until | --export | --label | --call)
            [[ $word != -* ]] && word="$before=$word" && before="two words"
            ;;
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
            ;;
        --summary=*)
            for text in hour day week month year total hour,total day,total week,total \
                month,total year,total; do
                texts+=("$name=$text")
            done
            ;;
        --type=*)
            [[ $program == sessview ]] || return 0
            # A list: the names before the last comma stay as they are, and more may follow.
            local done_names=""
            [[ $value == *,* ]] && done_names=${value%,*},
            for text in $_pacsat_logtools_types; do
                texts+=("$name=$done_names$text")
            done
            ;;
        --since=* | --until=*)
            for text in now today yesterday \
                $(_pacsat_logtools_days "${COMP_WORDS[0]}" "${COMP_WORDS[@]:1}"); do
                texts+=("$name=$text")
            done
            ;;
        --export=* | --label=*)
            [[ $before == "two words" ]] && name=""
            _pacsat_logtools_files "$name" "$value"
            return 0
            ;;
        --call=*)
            COMPREPLY=()
            return 0
            ;;
        -*)
            # castview's views after a log: a short option is one of them.
            [[ $program == castview && $word != --* ]] && options="-b -c -d"
            COMPREPLY=($(compgen -W "$options" -- "$word"))
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            return 0
            ;;
        *)
            _pacsat_logtools_files "" "$word"
            return 0
            ;;
    esac
    # A value of the next word is offered without its option in front.
    if [[ $before == "two words" ]]; then
        local i
        for i in "${!texts[@]}"; do
            texts[i]=${texts[i]#*=}
        done
        word=$value
    fi
    _pacsat_logtools_offer "$word" "${texts[@]}"
    [[ $word == --type=* || $before == "two words" && ${COMP_WORDS[COMP_CWORD - 1]} == --type ]] &&
        compopt -o nospace 2>/dev/null
    return 0
}

complete -F _pacsat_logtools castview sessview washview
