#!/usr/bin/env bash
# The main job on a fresh machine: install only what the plug-in, the renderer
# and the demo renders need, build them in Release, install the plug-in bundles
# (VST3, LV2, CLAP) for the user and render the demo through every preset.
#
#   sudo bash scripts/run.sh     the first time (installs Debian packages)
#   bash scripts/run.sh          afterwards
#
# Started with sudo by a desktop user, only the package installation runs as
# root: the build, the bundles in that user's ~/.vst3, ~/.lv2 and ~/.clap and the renders
# all belong to that user (scripts/invoking-user.sh), so later runs need no
# root. Run as root without sudo, everything is root's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"
renders_dir="${ZORLUP_RENDERS_DIR:-$root/renders}"

bash "$root/scripts/setup.sh" run

source "$root/scripts/invoking-user.sh"
hand_back_to_invoking_user "$build_dir" "$renders_dir"

# A first build leaves the tests out: they need the test command's packages.
configure_options=()
[ -f "$build_dir/CMakeCache.txt" ] || configure_options=(-DZORLUP_BUILD_TESTS=OFF)
as_invoking_user bash "$root/scripts/build.sh" "${configure_options[@]}"

artefacts="$build_dir/source/ZorlupFX_artefacts/Release"
# Replaces any earlier copy, in the folders the user's hosts search.
install_bundles='
  for bundle in "$@"; do
    case "$bundle" in
      *.vst3) destination="$HOME/.vst3" ;;
      *.clap) destination="$HOME/.clap" ;;
      *) destination="$HOME/.lv2" ;;
    esac
    mkdir -p "$destination"
    rm -rf "$destination/${bundle##*/}"
    cp -r "$bundle" "$destination/"
    echo "installed $destination/${bundle##*/}"
  done
'
as_invoking_user bash -c "$install_bundles" install "$artefacts/VST3/Zorlup FX.vst3" "$artefacts/LV2/Zorlup FX.lv2" \
  "$artefacts/CLAP/Zorlup FX.clap"

as_invoking_user bash "$root/scripts/render-demos.sh" "$renders_dir" "$build_dir"
