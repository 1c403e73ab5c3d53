# shellcheck shell=bash
# Sourced by the commands a desktop user starts with sudo (run.sh, test.sh,
# package.sh). Only the package installation needs root; everything else runs
# as the user who called sudo, so the build folder, the installed bundles and
# the outputs are that user's and later runs need no root. Run as root without
# sudo, or as an ordinary user, everything stays with whoever runs it.

invoking_user="$(id -un)"
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  invoking_user="$SUDO_USER"
fi

# Runs a command as the invoking user, with that user's HOME.
as_invoking_user() {
  if [ "$invoking_user" = "$(id -un)" ]; then
    "$@"
  else
    runuser -u "$invoking_user" -- "$@"
  fi
}

# Gives folders that an earlier run as root left behind back to the invoking
# user, and stops with a clear message if that user cannot create them.
hand_back_to_invoking_user() {
  [ "$invoking_user" != "$(id -un)" ] || return 0
  local dir
  for dir in "$@"; do
    if [ -d "$dir" ]; then
      chown -R "$invoking_user:" "$dir"
    elif ! as_invoking_user test -w "$(dirname "$dir")"; then
      echo "$invoking_user cannot create $dir; check the sources out as $invoking_user" >&2
      exit 1
    fi
  done
}
