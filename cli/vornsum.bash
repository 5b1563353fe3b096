# bash completion for vornsum: algorithm names after -a (any letter case,
# also after a comma), the options, and file names.
_vornsum() {
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        -a | --algorithm)
            # The names come from the program itself: the first column of
            # --list and, after the sizes and the path, the other names it accepts.
            local head="" word=$cur name
            if [[ $cur == *,* ]]; then
                head=${cur%,*},
                word=${cur##*,}
            fi
            local -a names
            while read -r name; do
                [[ ${name,,} == "${word,,}"* ]] && names+=("$head$name")
            done < <("$1" --list 2>/dev/null |
                awk 'NR > 1 && $2 ~ /^[0-9]+$/ { print $1; for (i = 5; i <= NF; i++) { sub(/,$/, "", $i); print $i } }')
            COMPREPLY=("${names[@]}")
            compopt -o nospace
            [[ ${#COMPREPLY[@]} -eq 1 ]] && compopt +o nospace
            return
            ;;
        -j | --jobs | --expect | --identify)
            return
            ;;
        --keyring)
            _filedir '@(gpg|asc|pgp|key|kbx)'
            return
            ;;
    esac
    [[ $was_split ]] && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
}
complete -F _vornsum vornsum
