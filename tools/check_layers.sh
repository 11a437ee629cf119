#!/usr/bin/env bash
# Fails when a file of the program reaches a folder above its own: through an
# include it names, or through any header those include in turn. The order,
# bottom to top (README, "Layers"):
#   host/                         what the real machine gives
#   machine/                      the old PC's stand-ins
#   document/                     the sample and its undo history
#   ui/                           view, screen, panel, menus, dialogs, input
#   sound/  files/  effects/      side by side: none reaches another
#   shell/                        the editor put together: start-up, main loop,
#                                 dispatcher
#   frontends/script/             the events-script player, over the machine
#   frontends/headless/ frontends/sdl/
#                                 the two front ends, over the machine and the
#                                 script player; they know nothing of each other
#   frontends/                    the program made whole (program.h) and the
#                                 machine's sound in files
#   app/                          main: everything
# tests/, testing/, fuzz/ and bench/ put an editor and a front end together
# as app/ does: not checked.
# Usage: tools/check_layers.sh [ROOT]   (ROOT: the tree, by default this one)
set -u
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

machine="host machine"
editor="$machine pitch document ui sound files effects shell"
declare -A allowed=(
  [pitch]="pitch"
  [host]="host"
  [machine]="$machine"
  [document]="$machine document"
  [ui]="$machine document ui"
  [sound]="$machine document ui sound"
  [files]="$machine pitch document ui files"
  [effects]="$machine document ui effects"
  [shell]="$editor"
  [frontends/script]="$machine frontends/script"
  [frontends/headless]="$machine frontends/script frontends/headless"
  [frontends/sdl]="$machine frontends/script frontends/sdl"
  [frontends]="$editor frontends/script frontends"
  [app]="$editor frontends/script frontends/headless frontends/sdl frontends app"
)

# The layer a path belongs to, in REPLY: its folder, or frontends/ and a
# subfolder ("-" for a name without a folder).
layer_of() {
  local path=$1
  case $path in
    frontends/*/*) local rest=${path#frontends/}; REPLY="frontends/${rest%%/*}" ;;
    */*) REPLY=${path%%/*} ;;
    *) REPLY="-" ;;
  esac
}

# The quoted includes of a file that name a folder of the program.
declare -A direct=()
includes_of() {
  local file=$1
  if [ -z "${direct[$file]+set}" ]; then
    local found="" target
    while IFS= read -r target; do
      layer_of "$target"
      [ -n "${allowed[$REPLY]+set}" ] && found+="$target "
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$root/$file")
    direct[$file]=$found
  fi
  REPLY=${direct[$file]}
}

status=0
for layer in "${!allowed[@]}"; do
  [ -d "$root/$layer" ] || continue
  while IFS= read -r -d '' path; do
    file=${path#"$root"/}
    layer_of "$file"
    [ "$REPLY" = "$layer" ] || continue
    # Every header the file reaches, each with the include that led to it.
    declare -A seen=()
    queue=("$file")
    while [ ${#queue[@]} -gt 0 ]; do
      current=${queue[0]}
      queue=("${queue[@]:1}")
      includes_of "$current"
      for target in $REPLY; do
        [ -n "${seen[$target]+set}" ] && continue
        seen[$target]=$current
        [ -f "$root/$target" ] && queue+=("$target")
        layer_of "$target"
        case " ${allowed[$layer]} " in *" $REPLY "*) continue ;; esac
        via=""
        [ "$current" != "$file" ] && via=" (through $current)"
        echo "$file: $layer/ may not reach $target$via (allowed: ${allowed[$layer]})" >&2
        status=1
      done
    done
    unset seen
  done < <(find "$root/$layer" \( -name '*.cpp' -o -name '*.h' \) -print0)
done
[ $status -eq 0 ] || echo "wv: an include goes the wrong way between layers (see tools/check_layers.sh)" >&2
exit $status
