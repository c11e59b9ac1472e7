# bash completion for metatag-compose: its options, JSON files for its input,
# folders for --out-dir, --into-dir and --audit, HTML pages for --into and
# --report.

_metatag_compose()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
    --out-dir | --into-dir | --audit)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --into | --report)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -X '!*.html' -- "$cur"; compgen -f -X '!*.htm' -- "$cur"; compgen -d -- "$cur")
        return
        ;;
    --help | --version | --base-url | --title-px | --description-px | --title-chars | --description-chars)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--out-dir --force --into --into-dir --check --lf --audit --json --report --base-url --title-px --description-px --title-chars --description-chars --help --version' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -X '!*.json' -- "$cur"; compgen -d -- "$cur")
}
complete -F _metatag_compose metatag-compose
