#!/usr/bin/env bash
# Fails when a folder of the program includes a folder above it. The order,
# bottom to top (README, "Layers"):
#   platform/                     the machine's stand-ins
#   store/                        the sample store
#   ui/                           screen, input, panel, menus, dialogs
#   sound/  files/  effects/      side by side: none includes another
#   shell/                        start-up, main loop, dispatcher, commands
#   frontends/                    the machine, and the editor through shell/;
#                                 inside it script/ below headless/ and sdl/,
#                                 which know nothing of each other
#   app/                          main: everything
# Every editor folder may include the editor's state (shell/editor.h) and the
# command code type (shell/command_codes.h). tests/, testing/, fuzz/ and
# bench/ put an editor and a front end together as app/ does: not checked.
# Usage: tools/check_layers.sh [ROOT]   (ROOT: the tree, by default this one)
set -u
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

declare -A allowed=(
  [platform]="platform"
  [store]="platform store"
  [ui]="platform store ui"
  [sound]="platform store ui sound"
  [files]="platform store ui files"
  [effects]="platform store ui effects"
  [shell]="platform store ui sound files effects shell"
  [frontends]="platform shell frontends"
  [app]="platform store ui sound files effects shell frontends app"
)
shared="shell/editor.h shell/command_codes.h"
editor="store ui sound files effects shell"

status=0
for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%\"*}
    to=${target%%/*}
    [ "$to" = "$target" ] && continue  # a file beside it, no folder named
    case " ${allowed[$folder]} " in *" $to "*) continue ;; esac
    case " $editor " in *" $folder "*)
      case " $shared " in *" $target "*) continue ;; esac ;;
    esac
    echo "${file#"$root"/}:$line: $folder/ may not include $target (allowed: ${allowed[$folder]})" >&2
    status=1
  done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder")
done
# Inside frontends/: the two front ends share the script player and know
# nothing of each other; the script player knows neither.
declare -A frontEndsAllowed=(
  [script]="script"
  [headless]="script headless"
  [sdl]="script sdl"
)
for sub in "${!frontEndsAllowed[@]}"; do
  [ -d "$root/frontends/$sub" ] || continue
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%\"*}
    rest=${target#frontends/}
    [ "$rest" = "$target" ] && continue  # not in frontends/
    to=${rest%%/*}
    [ "$to" = "$rest" ] && to="-"          # frontends/ itself: the program and the sound files
    case " ${frontEndsAllowed[$sub]} " in *" $to "*) continue ;; esac
    echo "${file#"$root"/}:$line: frontends/$sub/ may not include $target (allowed: $(printf 'frontends/%s/ ' ${frontEndsAllowed[$sub]}))" >&2
    status=1
  done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"frontends/' "$root/frontends/$sub")
done
[ $status -eq 0 ] || echo "wv: an include goes the wrong way between layers (see tools/check_layers.sh)" >&2
exit $status
