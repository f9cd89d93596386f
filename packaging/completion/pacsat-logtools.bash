# SPDX-License-Identifier: MIT
# bash completion of castview, sessview and washview: their options, castview's views,
# sessview's event types, and file names. Installed under each program's name.

_pacsat_logtools_types="startup shutdown login logout blowoff refused bcst-on bcst-off
free-disk delete download upload shut open dir select adel-ok adel-fail dl-done ul-done
dir-done sel-done"

_pacsat_logtools()
{
    local line=${COMP_LINE:0:COMP_POINT}
    local word=${line##*[[:space:]]}
    local program=${COMP_WORDS[0]##*/}
    local options="--text --json --csv --since= --until= --label= --summary --summary= --help
--version"
    case $program in
        castview) options="$options --view= --export=" ;;
        sessview) options="$options --call= --server --type=" ;;
    esac
    # Where "=" breaks words, bash completes only what follows it.
    local value_prefix=""
    [[ $COMP_WORDBREAKS == *=* ]] || value_prefix=${word%%=*}=
    local value=${word#*=}
    case $word in
        --view=*)
            [[ $program == castview ]] || return 0
            COMPREPLY=($(compgen -P "$value_prefix" -W "bytes commands directories none" \
                -- "$value"))
            ;;
        --type=*)
            [[ $program == sessview ]] || return 0
            # A list: the names before the last comma stay as they are.
            local done_names=""
            [[ $value == *,* ]] && done_names=${value%,*},
            [[ $COMP_WORDBREAKS == *,* ]] && done_names=""
            COMPREPLY=($(compgen -P "$value_prefix$done_names" -W "$_pacsat_logtools_types" \
                -- "${value##*,}"))
            compopt -o nospace 2>/dev/null
            ;;
        --export=* | --label=*)
            COMPREPLY=($(compgen -P "$value_prefix" -f -- "$value"))
            ;;
        --summary=*)
            COMPREPLY=($(compgen -P "$value_prefix" -W "day total day,total" -- "$value"))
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
            ;;
    esac
    return 0
}

complete -o filenames -F _pacsat_logtools castview sessview washview
