#!/usr/bin/env bash
# Builds in Release and writes the two downloads into dist/ (or $ZORLUP_DIST_DIR):
#   zorlup-fx_<version>_amd64.deb                the Debian package (CPack)
#   zorlup-fx-<version>-linux-x86_64.tar.gz     bundles, programs, docs and an
#                                                install.sh for the home folder
#
# It reuses the Release build in ./build (or $ZORLUP_BUILD_DIR) when there is
# one; a fresh build leaves the tests out. Installing the packages it needs
# takes root once (sudo); the rest does not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORLUP_BUILD_DIR:-$root/build}"
dist_dir="${ZORLUP_DIST_DIR:-$root/dist}"

bash "$root/scripts/setup.sh" package
# Started with sudo, only the line above runs as root.
source "$root/scripts/invoking-user.sh"
if [ "$invoking_user" != "$(id -un)" ]; then
  hand_back_to_invoking_user "$build_dir" "$dist_dir"
  exec runuser -u "$invoking_user" -- bash "${BASH_SOURCE[0]}" "$@"
fi

configure_options=()
[ -f "$build_dir/CMakeCache.txt" ] || configure_options=(-DZORLUP_BUILD_TESTS=OFF)
bash "$root/scripts/build.sh" "${configure_options[@]}"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
mkdir -p "$dist_dir"
dist_dir="$(cd "$dist_dir" && pwd)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The Debian package.
(cd "$build_dir" && cpack -G DEB -B "$scratch/cpack" > "$scratch/cpack.log") \
  || { cat "$scratch/cpack.log" >&2; exit 1; }
deb="zorlup-fx_${version}_amd64.deb"
cp "$scratch/cpack/$deb" "$dist_dir/$deb"
echo "wrote $dist_dir/$deb"

# The archive: the same install without the Debian-only files, under one
# folder, plus the home-folder installer.
name="zorlup-fx-${version}-linux-x86_64"
cmake --install "$build_dir" --prefix "$scratch/$name" --component Unspecified --strip > /dev/null
install -m 755 "$root/packaging/install.sh" "$scratch/$name/install.sh"
# Owned by nobody in particular: unpacking as root must not hand the files to
# whichever user id built them.
tar -C "$scratch" --sort=name --owner=0 --group=0 --numeric-owner -cf - "$name" \
  | gzip -9n > "$dist_dir/$name.tar.gz"
echo "wrote $dist_dir/$name.tar.gz"
