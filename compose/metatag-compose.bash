# bash completion for metatag-compose: its options, JSON files for its input,
# folders for --out-dir and --into-dir, HTML pages for --into.

_metatag_compose()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
    --out-dir | --into-dir)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --into)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -X '!*.html' -- "$cur"; compgen -f -X '!*.htm' -- "$cur"; compgen -d -- "$cur")
        return
        ;;
    --help | --version)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--out-dir --force --into --into-dir --check --lf --help --version' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.json' -- "$cur"; compgen -d -- "$cur")
}
complete -F _metatag_compose metatag-compose
