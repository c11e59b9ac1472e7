# bash completion for metatag-compose: its commands and each one's options;
# folders for ROOT and DIR, JSON files for a site or page (and a baseline or
# dates file), HTML pages for --page and --report. The older option forms (--into, --into-dir, --out-dir,
# --audit) still get their arguments completed, though not offered.

_metatag_compose_files()
{
    compopt -o filenames 2>/dev/null
    case $1 in
    folders) mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
    pages) mapfile -t COMPREPLY < <(compgen -f -X '!*.html' -- "$cur"; compgen -f -X '!*.htm' -- "$cur"; compgen -d -- "$cur") ;;
    json) mapfile -t COMPREPLY < <(compgen -f -X '!*.json' -- "$cur"; compgen -d -- "$cur") ;;
    esac
}

_metatag_compose()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands='extract apply check export audit sitemap'
    COMPREPLY=()
    case $prev in
    --out-dir | --into-dir | --audit)
        _metatag_compose_files folders
        return
        ;;
    --into | --page | --report)
        _metatag_compose_files pages
        return
        ;;
    --baseline | --write-baseline | --site | --dates | -o | --output)
        _metatag_compose_files json
        return
        ;;
    --fail-on)
        mapfile -t COMPREPLY < <(compgen -W 'error warning notice' -- "$cur")
        return
        ;;
    --help | --version | --base-url | --title-px | --description-px | --title-chars | --description-chars | --exclude)
        return
        ;;
    esac

    # The command, and how many of its arguments come before this word
    # (option values not counted).
    local command='' arguments=0 page='' i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -z $command ]]; then
            [[ " $commands " == *" $word "* ]] && command=$word
            continue
        fi
        case $word in
        --page) page=1; ((i++)) ;;
        --report | --base-url | --title-px | --description-px | --title-chars | --description-chars | --fail-on \
            | --exclude | --baseline | --write-baseline | --site | --dates | -o | --output) ((i++)) ;;
        -*) ;;
        *) ((arguments++)) ;;
        esac
    done

    local options
    case $command in
    apply | check) options='--page --lf --quiet --help' ;;
    export) options='--force --lf --help' ;;
    sitemap) options='--base-url --site --dates --check --help' ;;
    extract) options='--base-url --output --quiet --help' ;;
    audit) options='--json --report --base-url --site --title-px --description-px --title-chars --description-chars --fail-on --exclude --baseline --write-baseline --help' ;;
    *) options='--lf --help --version' ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    case $command in
    apply | check)
        # ROOT, then SITE; with --page, only FILE.
        if [[ -z $page && $arguments -eq 0 ]]; then _metatag_compose_files folders; else _metatag_compose_files json; fi
        ;;
    export)
        if [[ $arguments -eq 0 ]]; then _metatag_compose_files folders; else _metatag_compose_files json; fi
        ;;
    audit | sitemap | extract)
        _metatag_compose_files folders
        ;;
    *)
        _metatag_compose_files json
        [[ $COMP_CWORD -eq 1 ]] && mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "$commands" -- "$cur")
        ;;
    esac
}
complete -F _metatag_compose metatag-compose
