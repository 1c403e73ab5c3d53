#!/usr/bin/env bash
# The main job on a fresh machine: install only what the plug-in, the renderer
# and the demo renders need, build them in Release, install the plug-in bundles
# for the user and render the demo through every preset.
#
#   sudo bash scripts/run.sh     the first time (installs Debian packages)
#   bash scripts/run.sh          afterwards
#
# Started with sudo by a desktop user, only the package installation runs as
# root: the build, the bundles in that user's ~/.vst3 and ~/.lv2 and the renders
# all belong to that user, so later runs need no root. Run as root without sudo,
# everything is root's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"
renders_dir="${ZORLUP_RENDERS_DIR:-$root/renders}"

bash "$root/scripts/setup.sh" run

# The user the build is for: whoever called sudo, else whoever runs this.
user="$(id -un)"
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  user="$SUDO_USER"
fi
user_home="$(getent passwd "$user" | cut -d: -f6)"

as_user() {
  if [ "$user" = "$(id -un)" ]; then
    "$@"
  else
    runuser -u "$user" -- env HOME="$user_home" ZORLUP_BUILD_DIR="$build_dir" ZORLUP_RENDERS_DIR="$renders_dir" "$@"
  fi
}

if [ "$user" != "$(id -un)" ]; then
  # An earlier run as root may have left these to root; hand them back.
  for dir in "$build_dir" "$renders_dir"; do
    if [ -d "$dir" ]; then chown -R "$user:" "$dir"; fi
  done
  if ! as_user test -w "$(dirname "$build_dir")"; then
    echo "run.sh: $user cannot write to $(dirname "$build_dir"); check out the sources as $user" >&2
    exit 1
  fi
fi

# A first build leaves the tests out: they need the test command's packages.
configure_options=()
[ -f "$build_dir/CMakeCache.txt" ] || configure_options=(-DZORLUP_BUILD_TESTS=OFF)
as_user bash "$root/scripts/build.sh" "${configure_options[@]}"

artefacts="$build_dir/source/ZorlupFX_artefacts/Release"
# Replaces any earlier copy, in the folders the user's hosts search.
install_bundles='
  for bundle in "$@"; do
    case "$bundle" in *.vst3) destination="$HOME/.vst3" ;; *) destination="$HOME/.lv2" ;; esac
    mkdir -p "$destination"
    rm -rf "$destination/${bundle##*/}"
    cp -r "$bundle" "$destination/"
    echo "installed $destination/${bundle##*/}"
  done
'
as_user bash -c "$install_bundles" install "$artefacts/VST3/Zorlup FX.vst3" "$artefacts/LV2/Zorlup FX.lv2"

as_user bash "$root/scripts/render-demos.sh" "$renders_dir" "$build_dir"
