# Shared by the install and package checks: what an install holds, and the
# checks of its desktop files. Source it; it defines functions only.

# The files an install holds, relative to its prefix, one a line, sorted.
# $1: 1 when linkdex-cli is built, $2: the desktop id.
expected_files() {
  local cli=$1 id=$2 size
  {
    echo bin/linkdex
    [ "$cli" = 1 ] && echo bin/linkdex-cli
    echo libexec/linkdex/linkdex-start
    echo "share/applications/$id.desktop"
    [ "$cli" = 1 ] && echo share/bash-completion/completions/linkdex-cli
    [ "$cli" = 1 ] && echo share/fish/vendor_completions.d/linkdex-cli.fish
    [ "$cli" = 1 ] && echo share/zsh/vendor-completions/_linkdex-cli
    echo share/doc/linkdex/changelog.Debian.gz
    echo share/doc/linkdex/copyright
    for size in 16 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x$size/apps/linkdex.png"
    done
    echo share/icons/hicolor/scalable/apps/linkdex.svg
    echo share/linkdex/LINKDEX.HLP
    echo share/linkdex/examples/email.idx
    echo share/linkdex/examples/web.idx
    echo share/man/man1/linkdex.1.gz
    [ "$cli" = 1 ] && echo share/man/man1/linkdex-cli.1.gz
    echo "share/metainfo/$id.metainfo.xml"
  } | LC_ALL=C sort
}

# The one desktop entry's id under the prefix $1.
desktop_id() {
  local entries=("$1"/share/applications/*.desktop)
  [ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || return 1
  basename "${entries[0]}" .desktop
}

# Checks the desktop files of the install at prefix $1 (the prefix the
# files were installed for is $2, where the menu entry's paths point),
# printing what is wrong; returns 1 when anything is.
check_desktop_files() {
  local root=$1 prefix=$2 id bad=0 size png
  id=$(desktop_id "$root") || { echo "not one desktop entry"; return 1; }
  local entry=$root/share/applications/$id.desktop
  desktop-file-validate "$entry" || bad=1
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null || {
    appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"
    bad=1
  }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/share/metainfo/$id.metainfo.xml" || { echo "metainfo does not launch $id.desktop"; bad=1; }
  # The programs it says the install provides are the ones in bin/.
  [ "$(sed -n 's|^ *<binary>\(.*\)</binary>$|\1|p' "$root/share/metainfo/$id.metainfo.xml" | sort)" = \
    "$(ls "$root/bin" | sort)" ] || { echo "metainfo names other programs than bin/ holds"; bad=1; }
  grep -qx "Exec=$prefix/libexec/linkdex/linkdex-start" "$entry" ||
    { echo "menu entry does not start $prefix/libexec/linkdex/linkdex-start"; bad=1; }
  [ -x "$root/libexec/linkdex/linkdex-start" ] || { echo "launcher not executable"; bad=1; }
  grep -qx "Icon=linkdex" "$entry" || { echo "menu entry names another icon"; bad=1; }
  for size in 16 32 48 64 128 256; do
    png=$root/share/icons/hicolor/${size}x$size/apps/linkdex.png
    file -b "$png" | grep -q "^PNG image data, $size x $size," ||
      { echo "$png is not a $size px PNG: $(file -b "$png")"; bad=1; }
  done
  file -b "$root/share/icons/hicolor/scalable/apps/linkdex.svg" | grep -q '^SVG' ||
    { echo "the scalable icon is not SVG"; bad=1; }
  local page warnings
  for page in "$root"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; bad=1; }
    zcat "$page" | grep -q '^\.SH EXIT STATUS' || { echo "$page: no exit status"; bad=1; }
  done
  return $bad
}
