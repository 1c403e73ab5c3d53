#!/usr/bin/env bash
# Checks the two downloads of scripts/package.sh the way users get them:
#   the Debian package   its control fields and file list (dpkg-deb), lintian
#                        with no errors or warnings, then unpacked:
#                        lv2_validate on its LV2 metadata, the host tests load
#                        its VST3 and LV2 bundles and its zorlup-render lists
#                        the presets from the bundle installed beside it
#   the archive          its install.sh into a scratch home folder puts every
#                        piece where hosts look, the bundles load from there,
#                        and --uninstall leaves that home folder as it was
#
#   scripts/check-package.sh [BUILD_DIR]
#
# BUILD_DIR is the Release build to package and whose host tests to run
# (default: $ZORLUP_BUILD_DIR, else build); it is reused, not built again.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(cd "${1:-${ZORLUP_BUILD_DIR:-$repo/build}}" && pwd)"
host_tests="$build_dir/tests/ZorlupHostTests"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

[ -x "$host_tests" ] || { echo "check-package.sh: $host_tests missing; build with the tests first" >&2; exit 1; }

ZORLUP_BUILD_DIR="$build_dir" ZORLUP_DIST_DIR="$scratch/dist" bash "$repo/scripts/package.sh"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
deb="$scratch/dist/zorlup-fx_${version}_amd64.deb"
archive="$scratch/dist/zorlup-fx-${version}-linux-x86_64.tar.gz"
for file in "$deb" "$archive"; do
  if [ -f "$file" ]; then pass "wrote $(basename "$file")"; else fail "package.sh did not write $(basename "$file")"; fi
done
[ "$failures" -eq 0 ] || exit 1

# Runs the host tests on the given bundles, the way a DAW loads them.
load_bundles() { # what vst3_bundle lv2_bundle
  if ZORLUP_VST3_BUNDLE="$2" ZORLUP_LV2_BUNDLE="$3" \
     xvfb-run -a "$host_tests" --gtest_brief=1 > "$scratch/host.log" 2>&1; then
    pass "host tests load the VST3 and LV2 bundles $1"
  else
    cat "$scratch/host.log" >&2
    fail "host tests on the bundles $1"
  fi
}

expected_presets="$("$build_dir/tools/render/zorlup-render" --list-presets)"
list_presets() { # what renderer home
  local listed
  if listed="$(HOME="$3" "$2" --list-presets 2>&1)" && [ "$listed" = "$expected_presets" ]; then
    pass "zorlup-render $1 lists the $(grep -c . <<< "$listed") presets"
  else
    fail "zorlup-render $1 --list-presets: $listed"
  fi
}

# The files a package or an install of this build holds, below its prefix.
expected_files() {
  cat <<'EOF'
bin/zorlup-fx
bin/zorlup-render
lib/clap/Zorlup FX.clap
lib/lv2/Zorlup FX.lv2/dsp.ttl
lib/lv2/Zorlup FX.lv2/libZorlup FX.so
lib/lv2/Zorlup FX.lv2/manifest.ttl
lib/lv2/Zorlup FX.lv2/ui.ttl
lib/lv2/Zorlup FX.lv2/zorlup-fx.ttl
lib/vst3/Zorlup FX.vst3/Contents/x86_64-linux/Zorlup FX.so
share/applications/zorlup-fx.desktop
share/doc/zorlup-fx/LICENSE
share/doc/zorlup-fx/README.md
share/icons/hicolor/scalable/apps/zorlup-fx.svg
share/man/man1/zorlup-fx.1.gz
share/man/man1/zorlup-render.1.gz
EOF
}

echo "== Debian package"
field() { dpkg-deb --field "$deb" "$1"; }
check_field() { # name expected-pattern
  local value
  value="$(field "$1")"
  if grep -qE -- "$2" <<< "$value"; then pass "$1 matches /$2/"; else fail "$1 is '$value', expected /$2/"; fi
}
check_field Package '^zorlup-fx$'
check_field Version "^${version//./\\.}$"
check_field Architecture '^amd64$'
check_field Section '^sound$'
check_field Priority '^optional$'
check_field Maintainer '^[^<]+ <[^@ ]+@[^> ]+>$'
check_field Homepage '^https?://'
check_field Depends 'libc6 \(>= [0-9.]+\)'
check_field Depends 'libstdc\+\+6'
check_field Depends 'libasound2'
check_field Depends 'libx11-6'
if [ "$(field Description | wc -l)" -ge 3 ]; then pass "Description has a synopsis and a long text"; else fail "Description is too short"; fi

{ expected_files | sed 's|^|usr/|'; printf '%s\n' usr/share/doc/zorlup-fx/copyright \
    usr/share/doc/zorlup-fx/changelog.gz usr/share/lintian/overrides/zorlup-fx; } | sort > "$scratch/deb-expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort > "$scratch/deb-files"
if diff -u "$scratch/deb-expected" "$scratch/deb-files"; then
  pass "the package holds exactly the expected $(wc -l < "$scratch/deb-files") files, all under /usr"
else
  fail "the package's file list differs (above: - expected, + found)"
fi

# The package carries its own overrides, each explained in packaging/lintian-overrides.
if lintian --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1; then
  pass "lintian: no errors or warnings"
else
  cat "$scratch/lintian.log" >&2
  fail "lintian"
fi

extracted="$scratch/extracted"
dpkg-deb --extract "$deb" "$extracted"
load_bundles "from the package" "$extracted/usr/lib/vst3/Zorlup FX.vst3" "$extracted/usr/lib/lv2/Zorlup FX.lv2"
# lv2_validate cannot take paths with spaces, so it reads a copy of the Turtle
# files. Two errors are known and JUCE's own (see the README's format notes):
# ui:noUserResize listed as extension data and the options interface as a
# feature. Anything else is ours to fix.
mkdir "$scratch/ttl"
cp "$extracted/usr/lib/lv2/Zorlup FX.lv2/"*.ttl "$scratch/ttl/"
lv2_validate "$scratch/ttl/"*.ttl > "$scratch/lv2-validate.log" 2>&1 || true
if [ "$(grep -c '^error:' "$scratch/lv2-validate.log")" -eq 2 ] \
   && grep -q 'ui#noUserResize' "$scratch/lv2-validate.log" && grep -q 'options#interface' "$scratch/lv2-validate.log"; then
  pass "lv2_validate: only the two known errors of JUCE's ui.ttl"
else
  grep -v '^Skipping' "$scratch/lv2-validate.log" >&2
  fail "lv2_validate reports errors in the LV2 bundle's metadata"
fi

mkdir "$scratch/empty-home"
list_presets "from the package" "$extracted/usr/bin/zorlup-render" "$scratch/empty-home"
# Without the bundle beside it, the renderer says where it looked, starting there.
if [ ! -e "/usr/lib/vst3/Zorlup FX.vst3" ] && [ ! -e "/usr/local/lib/vst3/Zorlup FX.vst3" ]; then
  mv "$extracted/usr/lib/vst3/Zorlup FX.vst3" "$scratch/moved.vst3"
  message="$(HOME="$scratch/empty-home" "$extracted/usr/bin/zorlup-render" --list-presets 2>&1 || true)"
  if grep -qF "looked in $extracted/usr/lib/vst3/Zorlup FX.vst3" <<< "$message"; then
    pass "zorlup-render looks beside itself first"
  else
    fail "zorlup-render without its bundle: $message"
  fi
fi

echo "== Archive"
tar -C "$scratch" -xzf "$archive"
unpacked="$scratch/zorlup-fx-${version}-linux-x86_64"
( cd "$unpacked" && find . -type f ! -name install.sh | sed 's|^\./||' | sort ) > "$scratch/archive-files"
if diff -u <(expected_files | sort) "$scratch/archive-files"; then
  pass "the archive holds the expected files and install.sh"
else
  fail "the archive's file list differs (above: - expected, + found)"
fi

# A home folder with some plug-ins and settings of its own: they must survive.
home="$scratch/home"
mkdir -p "$home/.vst3/Other.vst3" "$home/.local/share/other-app"
echo other > "$home/.vst3/Other.vst3/marker"
echo settings > "$home/.local/share/other-app/settings"
snapshot() { (cd "$home" && find . \( -type f -printf '%p file %m %s\n' \) -o -printf '%p %y %m\n' | sort); }
snapshot > "$scratch/home-before"

HOME="$home" bash "$unpacked/install.sh" > "$scratch/install.log"
HOME="$home" bash "$unpacked/install.sh" > "$scratch/install.log"   # a second install replaces the first
for piece in ".vst3/Zorlup FX.vst3/Contents/x86_64-linux/Zorlup FX.so" ".lv2/Zorlup FX.lv2/manifest.ttl" \
             ".lv2/Zorlup FX.lv2/libZorlup FX.so" ".local/bin/zorlup-fx" ".local/bin/zorlup-render"; do
  if [ -f "$home/$piece" ]; then pass "install.sh put $piece"; else fail "install.sh did not put $piece"; fi
done
for program in zorlup-fx zorlup-render; do
  [ -x "$home/.local/bin/$program" ] || fail ".local/bin/$program is not executable"
done
load_bundles "from the home install" "$home/.vst3/Zorlup FX.vst3" "$home/.lv2/Zorlup FX.lv2"
list_presets "from ~/.local/bin" "$home/.local/bin/zorlup-render" "$home"

HOME="$home" bash "$unpacked/install.sh" --uninstall > "$scratch/uninstall.log"
if diff -u "$scratch/home-before" <(snapshot); then
  pass "install.sh --uninstall left the home folder as it was"
else
  fail "the home folder differs after --uninstall (above: - before, + after)"
fi

if [ "$failures" -ne 0 ]; then
  echo "check-package.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "The package and the archive passed every check."
