#!/usr/bin/env bash
# The Debian package installed on this machine, used and removed again:
# dpkg -i (then apt-get -f install when something it needs is missing),
# linkdex-cli --version, the program started from its menu entry under Xvfb,
# dpkg -r. The machine is left as it was: the package and whatever apt-get
# brought for it are removed, also when a step fails.
# Needs root. Skipped (exit 77) without root, when a linkdex package or
# program is already on the machine, or while another round trip runs.
# Usage: deb_roundtrip.sh PACKAGE.deb|PACKAGE_DIR CLI_BUILT(0|1) [ARTIFACT_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
deb=$1 cli=${2:-0} artifacts=${3:-/tmp/linkdex-deb-artifacts}
SKIP=77
skip() { echo "deb roundtrip: skipped: $*"; exit $SKIP; }
fail() { echo "deb roundtrip: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
if [ -d "$deb" ]; then
  debs=("$deb"/linkdex_*.deb)
  deb=${debs[0]}
fi
[ -f "$deb" ] || fail "no package at $deb"
deb=$(realpath "$deb")

# One round trip at a time on this machine.
lock_dir=/run/lock
[ -w "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/linkdex-deb-roundtrip.lock"
flock -w 120 9 || skip "another round trip held the lock for two minutes"

status=$(dpkg-query -W -f='${db:Status-Status}' linkdex 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || skip "a linkdex package is already here ($status)"
for program in /usr/bin/linkdex /usr/bin/linkdex-cli; do
  [ ! -e "$program" ] || skip "$program is already on this machine"
done

work=$(mktemp -d /tmp/linkdex-roundtrip-XXXXXX)
installed=0 brought=()
export DEBIAN_FRONTEND=noninteractive

# dpkg and apt-get wait for a lock another run of them holds, up to two minutes.
locked() {
  local log=$work/locked.log
  for _ in $(seq 1 60); do
    if "$@" >"$log" 2>&1; then cat "$log"; return 0; fi
    grep -qi 'lock' "$log" || { cat "$log"; return 1; }
    sleep 2
  done
  cat "$log"
  return 1
}

restore() {
  local code=$?
  set +e
  if [ "$installed" = 1 ]; then
    locked dpkg -r linkdex >/dev/null
    if [ "$(dpkg-query -W -f='${db:Status-Status}' linkdex 2>/dev/null)" = config-files ]; then
      locked dpkg --purge linkdex >/dev/null
    fi
  fi
  if [ ${#brought[@]} -gt 0 ]; then
    locked apt-get -y -q -o DPkg::Lock::Timeout=120 purge "${brought[@]}" >/dev/null
  fi
  rm -rf "$work"
  exit "$code"
}
trap restore EXIT

echo "deb roundtrip: dpkg -i $(basename "$deb")"
installed=1
if ! locked dpkg -i "$deb" >"$work/dpkg.log"; then
  grep -q 'dependency problems' "$work/dpkg.log" || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
  # What apt-get will bring, so that it goes again at the end.
  mapfile -t brought < <(apt-get -s -f install 2>/dev/null | awk '$1 == "Inst" {print $2}')
  echo "deb roundtrip: apt-get -f install brings ${brought[*]:-nothing}"
  locked apt-get -y -q -o DPkg::Lock::Timeout=120 -f install >"$work/apt.log" ||
    { cat "$work/apt.log"; fail "apt-get -f install failed"; }
fi
[ "$(dpkg-query -W -f='${db:Status-Status}' linkdex)" = installed ] || fail "linkdex is not installed"

# A machine whose dpkg leaves manual pages out (as slimmed images do) gets none.
man_pages=1
if grep -Eqs '^path-exclude[= ]/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  man_pages=0
  echo "deb roundtrip: dpkg here leaves out /usr/share/man; the manual pages are not looked for"
fi
man_page() { [ "$man_pages" = 0 ] || [ "$(man -w "$1")" = "/usr/share/man/man1/$1.1.gz" ]; }

if [ "$cli" = 1 ]; then
  version=$(linkdex-cli --version) || fail "linkdex-cli --version failed"
  echo "deb roundtrip: linkdex-cli --version: $version"
  [[ "$version" == *"$(dpkg-query -W -f='${Version}' linkdex | cut -d- -f1)"* ]] ||
    fail "linkdex-cli --version does not say the package's version"
  man_page linkdex-cli || fail "man linkdex-cli finds no page"
else
  echo "deb roundtrip: linkdex-cli is not built here"
fi
man_page linkdex || fail "man linkdex finds no page"
"$here/menu_start_under_xvfb.sh" /usr "$artifacts" || fail "the installed program did not start from its menu entry"

echo "deb roundtrip: dpkg -r linkdex"
locked dpkg -r linkdex >/dev/null || fail "dpkg -r failed"
installed=0
status=$(dpkg-query -W -f='${db:Status-Status}' linkdex 2>/dev/null || true)
# With no configuration files of its own, dpkg forgets the package at once.
[ -z "$status" ] || [ "$status" = not-installed ] || fail "linkdex is $status after dpkg -r"
for left in /usr/bin/linkdex /usr/bin/linkdex-cli /usr/libexec/linkdex /usr/share/linkdex \
  /usr/share/doc/linkdex /usr/share/man/man1/linkdex.1.gz /usr/share/icons/hicolor/scalable/apps/linkdex.svg; do
  [ ! -e "$left" ] || fail "$left is still there after dpkg -r"
done
! grep -qs linkdex-start /usr/share/applications/*.desktop || fail "a menu entry is left"
echo "deb roundtrip: installed, started and removed"
