#!/usr/bin/env bash
# Installs Zorlup FX from this unpacked archive into your home folder, without
# root:
#   the VST3 bundle                into ~/.vst3
#   the LV2 bundle                 into ~/.lv2
#   the CLAP plug-in               into ~/.clap
#   zorlup-fx and zorlup-render    into ~/.local/bin
#
#   ./install.sh              install (run again to replace an earlier install)
#   ./install.sh --uninstall  remove exactly what the install put there
#
# The install notes what it created in ~/.local/share/zorlup-fx/installed.
# --uninstall removes only paths noted there that this archive can create, and
# a folder only if the install made it and it is empty again, so an ~/.vst3 or
# ~/.local/bin you had before stays.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
  echo "install.sh: HOME is not set to an existing folder" >&2
  exit 1
fi
home="$(cd "$HOME" && pwd)"
record_dir="$home/.local/share/zorlup-fx"
record="$record_dir/installed"

# What this archive holds and where each piece goes, relative to the archive
# and to the home folder.
layout() {
  cat <<'EOF'
lib/vst3/Zorlup FX.vst3|.vst3/Zorlup FX.vst3
lib/lv2/Zorlup FX.lv2|.lv2/Zorlup FX.lv2
lib/clap/Zorlup FX.clap|.clap/Zorlup FX.clap
bin/zorlup-fx|.local/bin/zorlup-fx
bin/zorlup-render|.local/bin/zorlup-render
EOF
}

# The home-folder paths of the pieces this archive holds, one per line.
targets() {
  local source destination
  while IFS='|' read -r source destination; do
    if [ -e "$here/$source" ]; then printf '%s\n' "$home/$destination"; fi
  done < <(layout)
}

# The folders an install may create: those between the home folder and each
# target, and the folder of the record.
creatable_folders() {
  local path
  { targets; printf '%s\n' "$record"; } | while IFS= read -r path; do
    path="$(dirname "$path")"
    while [ "$path" != "$home" ]; do
      printf '%s\n' "$path"
      path="$(dirname "$path")"
    done
  done | sort -u
}

created=()
make_folder() {
  if [ ! -d "$1" ]; then
    make_folder "$(dirname "$1")"
    mkdir -- "$1"
    created+=("$1")
  fi
}

install_all() {
  local source destination target
  [ -n "$(targets)" ] || { echo "install.sh: no plug-in or program found next to this script" >&2; exit 1; }

  # Folders an earlier install made stay noted as ours.
  local earlier_folders=""
  if [ -f "$record" ]; then earlier_folders="$(grep '^folder ' "$record" || true)"; fi

  make_folder "$record_dir"
  while IFS='|' read -r source destination; do
    [ -e "$here/$source" ] || continue
    target="$home/$destination"
    make_folder "$(dirname "$target")"
  done < <(layout)

  {
    if [ -n "$earlier_folders" ]; then printf '%s\n' "$earlier_folders"; fi
    if [ ${#created[@]} -gt 0 ]; then printf 'folder %s\n' "${created[@]}"; fi
  } > "$record"

  while IFS='|' read -r source destination; do
    [ -e "$here/$source" ] || continue
    target="$home/$destination"
    rm -rf -- "$target"
    cp -R -- "$here/$source" "$target"
    printf 'item %s\n' "$target" >> "$record"
    echo "installed $target"
  done < <(layout)
  echo "Rescan plug-ins in your host. For zorlup-fx and zorlup-render, ~/.local/bin must be on your PATH."
}

uninstall_all() {
  if [ ! -f "$record" ]; then
    echo "install.sh: no install of Zorlup FX found in $home (no $record)" >&2
    exit 1
  fi
  local kind path
  local allowed_items allowed_folders
  allowed_items="$(targets)"
  allowed_folders="$(creatable_folders)"

  while read -r kind path; do
    if [ "$kind" = item ] && grep -qxF -- "$path" <<< "$allowed_items"; then
      rm -rf -- "$path"
      echo "removed $path"
    fi
  done < "$record"

  local folders
  folders="$(sed -n 's/^folder //p' "$record")"
  rm -f -- "$record"
  # Innermost first, so a folder is empty by the time its turn comes.
  while IFS= read -r path; do
    if [ -n "$path" ] && grep -qxF -- "$path" <<< "$allowed_folders" && rmdir -- "$path" 2> /dev/null; then
      echo "removed $path"
    fi
  done < <(sort -r <<< "$folders")
}

case "${1:-}" in
  "") install_all ;;
  --uninstall) uninstall_all ;;
  -h|--help) sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' ;;
  *) echo "usage: install.sh [--uninstall]" >&2; exit 2 ;;
esac
