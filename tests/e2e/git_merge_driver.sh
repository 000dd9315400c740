#!/usr/bin/env bash
# An index kept in a real git repository, changed on two branches and merged
# by git through linkdex-cli as its merge driver and diff text conversion:
# changes on both sides all arrive; two sides editing one entry differently
# leave the merge conflicted with both versions recoverable.
# Usage: git_merge_driver.sh LINKDEX_CLI
set -uo pipefail
cli=$(realpath "$1")
work=$(mktemp -d /tmp/linkdex-git-merge-XXXXXX)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# Nothing of the user's or the system's git configuration takes part.
export HOME=$work/home GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.org
export GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.org
export GIT_MERGE_AUTOEDIT=no
mkdir -p "$HOME"

# record NAME ADDRESS WHAT [MARK]: one 240-character record and its CR LF;
# MARK 1 puts the deleted mark (character 251) over the name's first letter.
record() {
  local line
  line=$(printf '%-60.60s%-60.60s%-120.120s' "$1" "$2" "$3")
  if [ "${4:-0}" = 1 ]; then
    printf '\373%s\r\n' "${line:1}"
  else
    printf '%s\r\n' "$line"
  fi
}

git init -q -b main "$repo" && cd "$repo" || exit 1
git config merge.linkdex.driver "$cli merge --git %O %A %B %P"
git config diff.linkdex.textconv "$cli list"
echo '*.idx merge=linkdex diff=linkdex' >.gitattributes
{
  record Alpha a.org one
  record Beta b.org two
  record Gamma c.org three
} >web.idx
git add .gitattributes web.idx && git commit -qm base

# Left: an entry added, one edited. Right: an entry added, one deleted.
git checkout -qb left
{
  record Alpha a.org 'one, edited'
  record Beta b.org two
  record Gamma c.org three
  record Delta d.org four
} >web.idx
git commit -qam left
git checkout -q main && git checkout -qb right
{
  record Alpha a.org one
  record Beta b.org two 1
  record Gamma c.org three
  record Epsilon e.org five
} >web.idx
git commit -qam right

# The diff shows the changed entries as the listing's numbered lines.
diff_text=$(git diff main left -- web.idx)
grep -q '^+   4 Delta' <<<"$diff_text" || fail "git diff has no numbered line for the added entry"
grep -q '^-   1 Alpha .*one *$' <<<"$diff_text" || fail "git diff has no old line of the edit"
grep -q 'Binary files' <<<"$diff_text" && fail "git diff sees an index as binary"

git checkout -q left
if ! git merge -q --no-edit right >"$work/merge.out" 2>&1; then
  fail "the merge of separate changes did not complete: $(cat "$work/merge.out")"
fi
expected=$work/expected.idx
{
  record Alpha a.org 'one, edited'
  record Beta b.org two 1
  record Gamma c.org three
  record Delta d.org four
  record Epsilon e.org five
} >"$expected"
cmp -s web.idx "$expected" || fail "the merged index does not hold every change: $("$cli" list web.idx)"
[ -z "$(git status --porcelain)" ] || fail "the merge left files behind: $(git status --porcelain)"

# Two sides editing one entry differently: conflicted, both versions kept.
git checkout -q main && git checkout -qb ours
{
  record Alpha a.org 'ours'
  record Beta b.org two
  record Gamma c.org three
} >web.idx
git commit -qam ours
git checkout -q main && git checkout -qb theirs
{
  record Alpha a.org 'theirs'
  record Beta b.org 'two, theirs'
  record Gamma c.org three
} >web.idx
git commit -qam theirs
git checkout -q ours
if git merge -q --no-edit theirs >"$work/merge.out" 2>&1; then
  fail "a merge of differing edits of one entry completed"
fi
git status --porcelain | grep -q '^UU web.idx$' || fail "web.idx is not conflicted: $(git status --porcelain)"
{
  record Alpha a.org 'ours'
  record Beta b.org 'two, theirs'
  record Gamma c.org three
} >"$expected"
cmp -s web.idx "$expected" || fail "the conflicted index is not ours with theirs' other change: $("$cli" list web.idx)"
record Alpha a.org 'theirs' >"$expected"
cmp -s web-conflicts.idx "$expected" || fail "the conflicts file does not hold theirs' version"
git show :3:web.idx | grep -q '^Alpha.*theirs' || fail "git no longer has theirs' version"
git show :2:web.idx | grep -q '^Alpha.*ours' || fail "git no longer has ours' version"

[ "$failed" = 0 ] && echo "git merge driver: all passed"
exit "$failed"
