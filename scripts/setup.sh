#!/usr/bin/env bash
# Installs the Debian 12 packages a job needs. Safe to run again: once they are
# all there it does nothing and needs no root.
#
#   scripts/setup.sh run       the plug-in, the standalone, zorlup-render and
#                              the demo renders (the main command)
#   scripts/setup.sh package   that, plus what the Debian package and the
#                              archive are made with
#   scripts/setup.sh test      everything: also the test frameworks, the virtual
#                              display, clang for the sanitizers and fuzzers,
#                              the benchmark library and the package checks
#                              (the default)
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config patch
  juce-modules-source lv2-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
  libjpeg-dev libpng-dev zlib1g-dev libflac-dev libogg-dev libvorbis-dev
  fonts-dejavu-core
)
# dpkg-shlibdeps (dpkg-dev, part of build-essential) reads the binaries' needs;
# CPack finds the binaries with file; help2man writes zorlup-render's manual page.
package_packages=(file help2man)
# The build uses ccache when it is there, but nothing here installs it: a build
# folder configured before ccache appeared would compile everything again.
test_packages=(
  git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick
  lintian sordi
)

job="${1:-test}"
case "$job" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

installed="$(dpkg-query -W -f='${db:Status-Status}\n' "${packages[@]}" 2>/dev/null | grep -c '^installed$' || true)"
if [ "$installed" -eq "${#packages[@]}" ]; then
  echo "setup: all packages for '$job' present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: packages for '$job' are missing and installing them needs root (run with sudo)" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${packages[@]}"
