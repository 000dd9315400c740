#!/usr/bin/env bash
# cmake --install into a temporary prefix: every file where it should be and
# nothing else, the desktop entry and AppStream file valid, and the menu's
# launcher making the user's index folder with the examples, once.
# With Xvfb and xdotool there, the installed program is then started from
# its menu entry as well (menu_start_under_xvfb.sh).
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR CLI_BUILT(0|1) [ARTIFACT_FOLDER]
set -euo pipefail
build=$1 source=$2 cli=$3 artifacts=${4:-}
. "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"
work=$(mktemp -d /tmp/linkdex-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
id=$(desktop_id "$prefix") || fail "not one desktop entry in share/applications"
(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
expected_files "$cli" "$id" >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the installed files differ from the list above"
check_desktop_files "$prefix" "$prefix" || fail "desktop files"
for name in LINKDEX.HLP examples/web.idx examples/email.idx; do
  cmp -s "$source/examples/$(basename "$name")" "$prefix/share/linkdex/$name" || fail "$name differs"
done

# The launcher without a display: the program refuses to run, but only
# after it was started in the index folder the launcher made.
launcher=$prefix/libexec/linkdex/linkdex-start
run_launcher() {
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$@" "$launcher" >"$work/out" 2>&1 && code=0 || code=$?
  [ "$code" -eq 1 ] || { cat "$work/out"; fail "the program did not run through the launcher (code $code)"; }
}
run_launcher HOME="$work/home" XDG_DATA_HOME="$work/data"
folder=$work/data/linkdex
cmp -s "$source/examples/web.idx" "$folder/web.idx" && cmp -s "$source/examples/email.idx" "$folder/email.idx" ||
  fail "the first start did not copy the examples into $folder"
# It says where the indexes are, and that it made the folder only once.
grep -qx "linkdex-start: LinkDex starts in $folder, made now with the example indexes in it" "$work/out" ||
  { cat "$work/out"; fail "the first start did not say which folder it made"; }
[ ! -e "$folder/LINKDEX.HLP" ] || fail "the help file was copied; the program finds it in the install"
# A later start keeps the user's files and does not bring back a deleted one.
echo changed >"$folder/web.idx"
rm "$folder/email.idx"
run_launcher HOME="$work/home" XDG_DATA_HOME="$work/data"
[ "$(cat "$folder/web.idx")" = changed ] || fail "a later start overwrote web.idx"
[ ! -e "$folder/email.idx" ] || fail "a later start copied email.idx again"
grep -qx "linkdex-start: LinkDex starts in $folder" "$work/out" ||
  { cat "$work/out"; fail "a later start did not say its folder"; }
# A relative XDG_DATA_HOME is ignored for the home folder's default.
run_launcher HOME="$work/home" XDG_DATA_HOME=relative
[ -f "$work/home/.local/share/linkdex/web.idx" ] || fail "no folder under ~/.local/share"
# A copy that fails half way (here a missing example) leaves no folder,
# so a later start copies both again; the program is not started.
mv "$prefix/share/linkdex/examples/email.idx" "$work/email.idx"
env HOME="$work/home" XDG_DATA_HOME="$work/broken" "$launcher" >"$work/out" 2>&1 && fail "started without its folder" || true
grep -q 'cannot make the folder' "$work/out" || { cat "$work/out"; fail "no clear refusal when the copy fails"; }
[ -z "$(ls -A "$work/broken")" ] || fail "a failed first start left $(ls -A "$work/broken")"
mv "$work/email.idx" "$prefix/share/linkdex/examples/email.idx"
# No home and no XDG_DATA_HOME: a plain refusal, nothing made.
env -u HOME -u XDG_DATA_HOME "$launcher" >"$work/out" 2>&1 && fail "started without a home folder" || true
grep -q 'HOME is not set' "$work/out" || { cat "$work/out"; fail "no clear refusal without HOME"; }
echo "install: all files in place, desktop files valid, launcher ok"

if [ -n "$artifacts" ] && command -v Xvfb xdotool import >/dev/null; then
  "$(dirname "${BASH_SOURCE[0]}")/menu_start_under_xvfb.sh" "$prefix" "$artifacts" ||
    fail "the installed program did not start from its menu entry"
fi
