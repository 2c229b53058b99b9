# bash completion for albumhound-cli
_albumhound_cli() {
  local cur prev command i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="show dump pack export search help"

  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  command=${COMP_WORDS[1]}
  # After "--" every word is a file name or a search word.
  for ((i = 2; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      [[ $command != search ]] && COMPREPLY=($(compgen -f -- "$cur"))
      return
    fi
  done

  case $command in
    help)
      [[ $COMP_CWORD -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      return
      ;;
    show | dump)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -X '!*.cqm' -- "$cur") $(compgen -d -- "$cur"))
      fi
      return
      ;;
    pack)
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--help --" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))
      fi
      return
      ;;
    export)
      case $prev in
        --format) COMPREPLY=($(compgen -W "json csv" -- "$cur")); return ;;
        -o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
      esac
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--format -o --help --" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -X '!*.cqm' -- "$cur") $(compgen -d -- "$cur"))
      fi
      return
      ;;
    search)
      case $prev in
        --source) COMPREPLY=($(compgen -W "musicbrainz freedb" -- "$cur")); return ;;
        -o) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --limit | --proxy | --musicbrainz-url | --rate | --contact) return ;;
      esac
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--title --limit --no-limit --filter --proxy
          --source --musicbrainz-url --rate --contact -o --help --" -- "$cur"))
      fi
      return
      ;;
  esac
}
complete -o filenames -F _albumhound_cli albumhound-cli
