#!/usr/bin/env bash
# The main job on a fresh machine: install what is needed, build, install the
# VST3, LV2 and CLAP plug-ins for the current user and render the demo through
# every preset.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"
renders_dir="${ZORLUP_RENDERS_DIR:-$root/renders}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

artefacts="$build_dir/source/ZorlupFX_artefacts/Release"
install_bundle() {
  local bundle="$1" destination="$2"
  mkdir -p "$destination"
  rm -rf "$destination/$(basename "$bundle")"
  cp -r "$bundle" "$destination/"
  echo "installed $destination/$(basename "$bundle")"
}
install_bundle "$artefacts/VST3/Zorlup FX.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Zorlup FX.lv2" "$HOME/.lv2"
install_bundle "$artefacts/CLAP/Zorlup FX.clap" "$HOME/.clap"

bash "$root/scripts/render-demos.sh" "$renders_dir"
