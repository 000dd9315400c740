#!/usr/bin/env bash
# The README's example trace is a real start of the examples: the built
# program is started on them under Xvfb, quit at once with the right mouse
# button, and its trace must equal the README's block, dates and times aside.
# Usage: readme_trace_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER README
readme=$(realpath "$4")
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The block is the first one after the line that names this test.
awk '/e2e\.readme_trace/ {armed = 1; next}
     armed && /^```/ {if (inside) exit; inside = 1; next}
     inside {print}' "$readme" >"$work/readme-trace.txt"
[ -s "$work/readme-trace.txt" ] || fail "no example trace in $readme after a line naming e2e.readme_trace"

cp "$examples/web.idx" "$examples/email.idx" "$work/"
start_program $'^message\tEMAIL.IDX contains 8 items!'
wait_for $'^toolbar\t'
quit_with_right_button
cp "$trace" "$artifacts/e2e-readme-trace.txt"

# Clock times and the date as the status strip and printed headers write them.
timeless() {
  sed -E 's/\b[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?\b/<time>/g;
          s/\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [A-Z][a-z]{2} [0-9]{1,2}\/[0-9]{2}\b/<date>/g' "$1"
}
timeless "$work/readme-trace.txt" >"$work/expected"
timeless "$trace" >"$work/actual"
diff -u --label README --label 'a real start' "$work/expected" "$work/actual" ||
  fail "the README's example trace is not what a start of the examples writes (the diff above)"
echo "e2e: the README's trace is a real start's"
