#!/usr/bin/env bash
# Makes the Debian package from the build with cpack and inspects it: its
# control fields (computed dependencies, description, section, maintainer),
# its files (dpkg-deb -c) against the install's list, the desktop files in
# it, and lintian with no errors.
# Usage: deb_package.sh BUILD_DIR PACKAGE_DIR CLI_BUILT(0|1)
set -euo pipefail
build=$1 out=$2 cli=$3
. "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"
work=$(mktemp -d /tmp/linkdex-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "deb: $*" >&2; exit 1; }

rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
rm -rf "$out/_CPack_Packages"
debs=("$out"/linkdex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $out"
deb=${debs[0]}

dpkg-deb -I "$deb" >"$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = linkdex ] || fail "package name $(field Package)"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+-[0-9]+$ ]] || fail "version $(field Version)"
[ "$(field Section)" = utils ] || fail "section $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "maintainer $(field Maintainer)"
for library in libc6 libqt6widgets6 libcanberra0 libstdc++6; do
  field Depends | grep -q "\b$library\b" || fail "Depends does not name $library: $(field Depends)"
done
if [ "$cli" = 1 ]; then
  field Depends | grep -q '\blibcurl4\b' || fail "Depends does not name libcurl4: $(field Depends)"
fi
# What no library names: the printing font, the desktop's opener, a printer.
field Depends | grep -q '\bfonts-liberation\b' || fail "Depends does not name fonts-liberation: $(field Depends)"
[ "$(field Recommends)" = xdg-utils ] || fail "Recommends is '$(field Recommends)', not xdg-utils"
field Suggests | tr -d ' ' | tr ',' '\n' | grep -qx cups || fail "Suggests does not name cups: $(field Suggests)"
if field Suggests | grep -q '\bxdg-utils\b'; then fail "xdg-utils is suggested as well as recommended"; fi
[ "$(field Description | wc -l)" -ge 4 ] || fail "no extended description"

# The files: the install's list under /usr, all owned by root.
dpkg-deb -c "$deb" >"$work/contents"
awk '$1 !~ /^d/ {print $6}' "$work/contents" | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/files"
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
id=$(desktop_id "$work/root/usr") || fail "not one desktop entry"
expected_files "$cli" "$id" >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the list above"
awk '$2 != "root/root" {print; bad=1} END {exit bad}' "$work/contents" || fail "files not owned by root"
check_desktop_files "$work/root/usr" /usr || fail "desktop files"
[ "$(stat -c %a "$work/root/usr/bin/linkdex")" = 755 ] || fail "linkdex is not mode 755"
file -b "$work/root/usr/bin/linkdex" | grep -q ', stripped' || fail "linkdex is not stripped"

if command -v lintian >/dev/null; then
  lintian --allow-root "$deb" >"$work/lintian" 2>&1 || true
  if grep -q '^E: ' "$work/lintian"; then
    cat "$work/lintian"
    fail "lintian reports errors"
  fi
  sed 's/^/deb: lintian: /' "$work/lintian"
fi
echo "deb: $(basename "$deb") inspected"
