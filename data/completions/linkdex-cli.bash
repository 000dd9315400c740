# bash completion for linkdex-cli: its commands, each command's options, the
# values an option takes, and .idx files (and folders) where a FILE goes.

_linkdex_cli_options() {
  case $1 in
    verify | list | query) echo "--help --json --web --email -W -E" ;;
    find) echo "--help --field --words --json --web --email -W -E" ;;
    add) echo "--help --name --address --what --kind --strict --backup --json --web --email -W -E" ;;
    edit) echo "--help --name --address --what --backup --json --web --email -W -E" ;;
    delete) echo "--help --purge --backup --json --web --email -W -E" ;;
    sort) echo "--help --by --descending --backup --web --email -W -E" ;;
    export) echo "--help --format --web --email -W -E" ;;
    import) echo "--help --format --from --profile -o --output --rejects --tidy --kind --strict --backup --json --web --email -W -E" ;;
    open) echo "--help --kind --any-scheme --web --email -W -E" ;;
    check) echo "--help --jobs --timeout --json --web --email -W -E" ;;
    merge) echo "--help --base -o --output --kind --git --conflicts --json --backup" ;;
  esac
}

# Index files and folders to go into, one a line (run in a subshell: the
# caller says they are file names).
_linkdex_cli_idx_files() {
  compgen -d -- "$1"
  compgen -f -X '!*.[iI][dD][xX]' -- "$1"
}

_linkdex_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="verify list find add edit delete sort export import query open check merge"
  local command= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  local IFS=$'\n'
  COMPREPLY=()
  if [ -z "$command" ]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(IFS=' '; compgen -W "$commands" -- "$cur"))
    fi
    return 0
  fi
  case $prev in
    --format)
      COMPREPLY=($(compgen -W $'html\ncsv\nvcard\njson' -- "$cur"))
      return 0 ;;
    --from) COMPREPLY=($(compgen -W $'firefox\nchromium' -- "$cur")); return 0 ;;
    --kind) COMPREPLY=($(compgen -W $'web\nemail' -- "$cur")); return 0 ;;
    --by) COMPREPLY=($(compgen -W $'name\naddress' -- "$cur")); return 0 ;;
    --field) COMPREPLY=($(compgen -W $'name\naddress\nwhat' -- "$cur")); return 0 ;;
    --profile) COMPREPLY=($(compgen -d -- "$cur")); return 0 ;;
    -o | --output | --base | --rejects)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(_linkdex_cli_idx_files "$cur"))
      return 0 ;;
    --name | --address | --what | --jobs | --timeout) return 0 ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(IFS=' '; compgen -W "$(_linkdex_cli_options "$command")" -- "$cur"))
  elif [ "$command" = import ]; then
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(_linkdex_cli_idx_files "$cur"))
  fi
  return 0
}

complete -F _linkdex_cli linkdex-cli
