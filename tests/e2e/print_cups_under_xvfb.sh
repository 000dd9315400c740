#!/usr/bin/env bash
# Print > Index through a real CUPS queue: a scheduler of our own on the
# loopback address, with its configuration, spool and logs in a private
# folder and a queue whose device is a file. The program sees that queue as
# its default printer (through its environment only), prints a 69-entry index
# on two pages, and the scheduler reports the job completed with 2 pages.
# With the queue stopped or refusing jobs the program says "Printer NOT ready!";
# a job the queue will not take gives "Printer Probs!!!". A scheduler that
# stops answering (SIGSTOP) before Print is "Printer NOT ready!", during the
# job "Printer Probs!!!", each after the program's few seconds of waiting,
# in which its window keeps painting.
# The machine's own CUPS configuration and scheduler are never used.
# Usage: print_cups_under_xvfb.sh LINKDEX_BINARY EXAMPLES_FOLDER ARTIFACT_FOLDER
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/lib.sh"

QUEUE=linkdex-test
for tool in cupsd lpadmin cupsdisable cupsenable cupsaccept cupsreject lpstat pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup installs cups-daemon, cups-client, cups-core-drivers and poppler-utils)"
done
export PATH=$PATH:/usr/sbin
[ -x /usr/lib/cups/filter/pdftopdf ] ||
  fail "the pdftopdf filter is not installed (scripts/setup installs cups-core-drivers)"

# The scheduler runs its filters as user lp: its folder must be open to it.
cups=$(mktemp -d /tmp/linkdex-cups-XXXXXX)
chmod 755 "$cups"
mkdir -p "$cups"/{conf,spool/tmp,cache,state,logs,out}
chmod 1777 "$cups/spool/tmp"
cupsd_pid=''
stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill -CONT "$cupsd_pid" 2>/dev/null || true
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 600); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=''
  fi
}
finish() {
  stop_cupsd
  rm -rf "$artifacts/e2e-print-cups-logs"
  [ -d "$cups/logs" ] && cp -r "$cups/logs" "$artifacts/e2e-print-cups-logs" 2>/dev/null || true
  rm -rf "$cups"
  cleanup
}
trap finish EXIT

cat >"$cups/conf/cups-files.conf" <<EOF
ServerRoot $cups/conf
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
Printcap $cups/state/printcap
AccessLog $cups/logs/access_log
ErrorLog $cups/logs/error_log
PageLog $cups/logs/page_log
FileDevice Yes
EOF

# Starts the scheduler on port; 0 when it listens, 2 when the port is taken.
start_cupsd() {
  cat >"$cups/conf/cupsd.conf" <<EOF
Listen 127.0.0.1:$1
ServerName 127.0.0.1
Browsing No
BrowseLocalProtocols none
WebInterface No
LogLevel info
MaxLogSize 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cupsd -t -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" >"$cups/logs/stdout" 2>&1 ||
    return 1
  : >"$cups/logs/error_log"
  cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" >"$cups/logs/stdout" 2>&1 &
  cupsd_pid=$!
  for _ in $(seq 1 600); do
    grep -q "Listening to 127.0.0.1:$1" "$cups/logs/error_log" 2>/dev/null && return 0
    # A port in use leaves the scheduler running without a listener.
    if grep -q "Unable to open listen socket for address 127.0.0.1:$1" "$cups/logs/error_log"; then
      stop_cupsd
      return 2
    fi
    if ! kill -0 "$cupsd_pid" 2>/dev/null; then
      wait "$cupsd_pid" 2>/dev/null || true
      cupsd_pid=''
      return 1
    fi
    sleep 0.05
  done
  return 1
}

port=''
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  start_cupsd "$candidate" && code=0 || code=$?
  if [ "$code" -eq 0 ]; then
    port=$candidate
    break
  fi
  [ "$code" -eq 2 ] && continue
  fail "cupsd could not start: $(cat "$cups/logs/stdout" "$cups/logs/error_log" 2>/dev/null | tail -20)"
done
[ -n "$port" ] || fail "cupsd found no free port on 127.0.0.1 in 20 tries"
server=127.0.0.1:$port

# The client tools and the program read only the private configuration.
export CUPS_SERVERROOT=$cups/conf CUPS_STATEDIR=$cups/state
unset LINKDEX_PRINTER_PDF PRINTER LPDEST
lpadmin -h "$server" -p "$QUEUE" -E -v "file://$cups/out/printed.pdf" -P "$here/file_printer.ppd" \
  >"$cups/logs/lpadmin" 2>&1 || fail "lpadmin could not add the queue: $(cat "$cups/logs/lpadmin")"

# The program's own environment: this server, and the queue as the default
# printer of a private home folder (its lpoptions) that holds no settings.
export CUPS_SERVER=$server HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME/.cups"
echo "Default $QUEUE" >"$HOME/.cups/lpoptions"
lpstat -d | grep -q "$QUEUE" || fail "the queue is not the default printer: $(lpstat -d 2>&1)"

for i in $(seq 1 69); do
  printf '%-60s%-60s%-120s\r\n' "Site $i" "http://www.example.org/$i" "Entry number $i"
done >"$work/web.idx"

# Print > Index from the menu: File, Print, Index.
print_index_from_menu() {
  xdotool key alt+f
  wait_popup
  xdotool key p
  wait_popup 2
  xdotool key x
}

start_program $'^message\tWEB.IDX contains 69 items!'
print_index_from_menu
wait_for $'^print\tdone\tPrint Index\t2\tcups:'"$QUEUE"$'\tjob '
wait_for $'^message\tPrinting ... WEB.IDX'
completed=''
for _ in $(seq 1 600); do
  if lpstat -W completed -o "$QUEUE" 2>/dev/null | grep -q "^$QUEUE-"; then
    completed=yes
    break
  fi
  sleep 0.05
done
[ -n "$completed" ] || fail "the job did not complete: $(lpstat -W all -l -o "$QUEUE" 2>&1)"
# The scheduler's own page count, then the pages its device received.
grep -q "^$QUEUE .* total 2 " "$cups/logs/page_log" ||
  fail "the scheduler did not count 2 pages: $(cat "$cups/logs/page_log" 2>&1)"
pages=$(pdfinfo "$cups/out/printed.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 2 ] || fail "the queue's device holds $pages pages, not 2"
pdftotext -layout "$cups/out/printed.pdf" "$work/printed.txt"
cp "$work/printed.txt" "$artifacts/e2e-print-cups.txt"
# pdftotext -layout keeps the order of the columns, not their widths.
awk 'BEGIN { RS = "\f" } NR == 2' "$work/printed.txt" >"$work/page2.txt"
grep -q '^WEB.IDX (69 files) *-2- ' "$work/page2.txt" || fail "page 2 has no header with -2-"
grep -q '^ *69 Site 69 *http://www.example.org/69$' "$work/page2.txt" ||
  fail "entry 69 is not on page 2"
if grep $'^message\tPrinter' "$trace"; then fail "a printer problem was reported"; fi
quit_with_right_button

# The queue stopped, then taking no jobs: the program refuses before it
# prints anything.
refuse_with() {
  : >"$trace"
  start_program $'^message\tWEB.IDX contains 69 items!'
  print_index_from_menu
  wait_for $'^message\tPrinter NOT ready!'
  import -window root "$artifacts/e2e-print-cups-$1.png"
  if grep $'^print\t' "$trace"; then fail "a job was started on the $1 queue"; fi
  quit_with_right_button
}
cupsdisable -h "$server" "$QUEUE" || fail "cupsdisable failed"
lpstat -p "$QUEUE" | grep -q disabled || fail "the queue is not stopped: $(lpstat -p "$QUEUE")"
refuse_with stopped
cupsenable -h "$server" "$QUEUE" && cupsreject -h "$server" "$QUEUE" || fail "cupsreject failed"
lpstat -a "$QUEUE" | grep -q "not accepting" || fail "the queue still accepts: $(lpstat -a "$QUEUE")"
refuse_with rejecting

# A queue that is ready but refuses this user's job: the job is not made, and
# the program says so instead of taking it for printed.
cupsaccept -h "$server" "$QUEUE" && lpadmin -h "$server" -p "$QUEUE" -u "deny:$(id -un)" ||
  fail "the queue's user list could not be set"
: >"$trace"
start_program $'^message\tWEB.IDX contains 69 items!'
print_index_from_menu
wait_for $'^print\tfailed\tPrint Index\t2\tcups:'"$QUEUE"$'\t'
wait_for $'^message\tPrinter Probs!!!'
cp "$trace" "$artifacts/e2e-print-cups-refused-trace.txt"
quit_with_right_button
[ "$(lpstat -W completed -o "$QUEUE" | wc -l)" = 1 ] || fail "the refusing queue took a job"

# A scheduler that takes connections but never answers: the program's wait on
# it is bounded, and its window paints meanwhile. The bound is a few seconds;
# the waits here are far longer, so a busy machine still passes.
lpadmin -h "$server" -p "$QUEUE" -u "allow:all" || fail "the queue's user list could not be reset"
wait_long() {
  for _ in $(seq 1 600); do
    grep -q -- "$1" "$trace" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "never saw, in 60 s: $1"
}
main_window() { xdotool search --onlyvisible --name '^LinkDex v3.3$' | head -1; }
# The upper part of the main window (toolbar and client area, above the
# message line) as a picture.
snapshot() {
  local window geometry
  window=$(main_window)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x$((HEIGHT * 6 / 10))+$X+$Y" +repage "$1"
}
# Hides and shows the main window: it must paint itself anew.
expose_window() {
  local window
  window=$(main_window)
  xdotool windowunmap --sync "$window"
  xdotool windowmap --sync "$window"
  sleep 0.5
}
# The share of pixels of two pictures that differ, in percent.
differing() {
  local pixels total
  pixels=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true)
  total=$(identify -format '%[fx:w*h]' "$1")
  awk -v p="${pixels%% *}" -v t="$total" 'BEGIN { printf "%d", 100 * p / t }'
}

: >"$trace"
start_program $'^message\tWEB.IDX contains 69 items!'
snapshot "$work/before.png"
kill -STOP "$cupsd_pid"
print_index_from_menu
wait_for $'^cups\tasking\tthe default queue'
expose_window
snapshot "$work/waiting.png"
cp "$work/waiting.png" "$artifacts/e2e-print-cups-stalled-waiting.png"
[ "$(differing "$work/before.png" "$work/waiting.png")" -lt 3 ] ||
  fail "the window did not paint itself while the program waited on the scheduler"
wait_long $'^message\tPrinter NOT ready!'
if grep $'^print\t' "$trace"; then fail "a job was started on the stalled scheduler"; fi
kill -CONT "$cupsd_pid"
quit_with_right_button

# Stopped during Print > Item, while the program asks which entries to print.
: >"$trace"
start_program $'^message\tWEB.IDX contains 69 items!'
xdotool key alt+f
sleep 0.3
xdotool key p
sleep 0.3
xdotool key i
wait_for 'Enter Starting Item #'
sleep 0.3
xdotool type 69
xdotool key Return
wait_for $'^shown\tbox\t.*File #69 is SITE 69! Print this one?'
sleep 0.3
kill -STOP "$cupsd_pid"
xdotool key Return
wait_long $'^message\tPrinter Probs!!!'
import -window root "$artifacts/e2e-print-cups-stalled-job.png"
if grep $'^print\tdone' "$trace"; then fail "a job was reported printed on the stalled scheduler"; fi
kill -CONT "$cupsd_pid"
quit_with_right_button
echo "e2e: 1 passed, 0 failed"
