#!/usr/bin/env python3
"""Whole-process timings of linkdex-cli against the tools people use instead.

    bench/cli_bench.py path/to/linkdex-cli [--runs N] [--check-runs N] [--only NAMES]

Makes its data in a temporary folder (a bookmark file of 5001 links in a
browser's export shape, imported into a 5001-entry index by the program
itself), then times each pair of commands in turn, A B A B ..., after one
warm-up of each, and prints per command the median wall time with its range,
the median CPU time (user + sys of the child), its peak memory (GNU time, one
run more), and per
pair the ratio A/B taken run by run (median and range), so a drift in the
machine's speed touches both sides alike:

  find    linkdex-cli find web.idx KEY      vs  grep -i KEY web.idx
  import  linkdex-cli import --format html  vs  grep -ci '<a href' on the same file
  verify  linkdex-cli verify web.idx        vs  wc -l web.idx
  check   linkdex-cli check (default jobs) of 5001 links to a server on
          127.0.0.1 that answers each after 100 ms, against the ideal
          ceil(5001 / 64) x 100 ms; and of 501 links, to show that memory
          does not grow with the number of links.

The server is tests/cli/http_server.py, started here on 127.0.0.1 with its
own port and stopped at the end; nothing else is asked.
"""
import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
ENTRIES = 5001
DEFAULT_JOBS = 64
DELAY = 0.1
TOPICS = ["garden", "music", "travel", "cooking", "science", "history", "sport", "books",
          "films", "games"]


def bookmark_file(path):
    """5001 links in nested folders, as a browser exports them: ADD_DATE and
    ICON attributes, entities, some descriptions and some non-Latin titles."""
    lines = ['<!DOCTYPE NETSCAPE-Bookmark-file-1>',
             '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">',
             '<TITLE>Bookmarks</TITLE>', '<H1>Bookmarks</H1>', '<DL><p>']
    icon = 'data:image/png;base64,' + 'iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ' * 8
    n = 0
    for top in range(10):
        lines.append(f'  <DT><H3 ADD_DATE="1700000000">Folder {top} &amp; more</H3>')
        lines.append('  <DL><p>')
        for sub in range(10):
            lines.append(f'    <DT><H3>Sub {top}.{sub}</H3>')
            lines.append('    <DL><p>')
            for _ in range(50 if (top, sub) != (9, 9) else 51):
                n += 1
                topic = TOPICS[n % len(TOPICS)]
                title = f'Site {n} about {topic} &amp; friends'
                if n % 97 == 0:
                    title = f'Сайт {n} 站点'
                attrs = f'HREF="https://www.site{n}.example/{topic}/page{n}.html" ' \
                        f'ADD_DATE="{1700000000 + n}"'
                if n % 5 == 0:
                    attrs += f' ICON="{icon}"'
                lines.append(f'      <DT><A {attrs}>{title}</A>')
                if n % 3 == 0:
                    lines.append(f'      <DD>Notes on {topic}, number {n}')
            lines.append('    </DL><p>')
        lines.append('  </DL><p>')
    lines.append('</DL><p>')
    assert n == ENTRIES
    Path(path).write_text('\n'.join(lines) + '\n', encoding='utf-8')


def run_once(argv):
    """One whole process: wall seconds, user + sys seconds, exit code."""
    start = time.perf_counter()
    # Output goes to a pipe that is read and thrown away: GNU grep stops at its
    # first match when its output is /dev/null.
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    while child.stdout.read(1 << 16):
        pass
    child.stdout.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def peak_mib(argv):
    """The command's peak resident memory in MiB, from GNU time in a run of its own (a
    child of this interpreter would start with the interpreter's own pages counted)."""
    if not os.path.exists('/usr/bin/time'):
        return float('nan')
    with tempfile.NamedTemporaryFile('r') as report:
        subprocess.run(['/usr/bin/time', '-f', '%M', '-o', report.name] + argv,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1]) / 1024


def spread(values, scale=1.0, digits=1):
    values = [v * scale for v in values]
    return (f'{statistics.median(values):.{digits}f} '
            f'({min(values):.{digits}f}-{max(values):.{digits}f})')


def pair(name, a, b, runs, before=None):
    """Times A and B in turn; before() runs untimed ahead of each run of A."""
    results = {'a': [], 'b': []}
    for i in range(runs + 1):
        for side, argv in (('a', a), ('b', b)):
            if side == 'a' and before:
                before()
            got = run_once(argv)
            if i > 0:
                results[side].append(got)
    ra, rb = results['a'], results['b']
    codes = sorted({r[2] for r in ra}), sorted({r[2] for r in rb})
    print(f'\n{name}: {runs} runs each, interleaved; exit codes A {codes[0]}, B {codes[1]}')
    for label, argv, rs in (('A', a, ra), ('B', b, rb)):
        if label == 'A' and before:
            before()
        print(f'  {label} {" ".join(os.path.basename(x) if "/" in x else x for x in argv)}')
        print(f'    wall ms {spread([r[0] for r in rs], 1000, 2)}   cpu ms '
              f'{spread([r[1] for r in rs], 1000, 2)}   peak MiB {peak_mib(argv):.1f}')
    print(f'  A/B wall {spread([x[0] / y[0] for x, y in zip(ra, rb)], 1, 2)}   '
          f'cpu {spread([x[1] / max(y[1], 1e-6) for x, y in zip(ra, rb)], 1, 2)}')
    return ra, rb


def start_server():
    server = subprocess.Popen([sys.executable, str(REPO / 'tests/cli/http_server.py'),
                               '--delay', str(DELAY)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline())
    return server, port


def link_index(cli, folder, port, count):
    csv = folder / f'links{count}.csv'
    with open(csv, 'w', encoding='utf-8') as f:
        f.write('name,address,what\n')
        for n in range(1, count + 1):
            f.write(f'Link {n},http://127.0.0.1:{port}/slow/{n},checked\n')
    idx = folder / f'links{count}.idx'
    subprocess.run([cli, 'import', '--format', 'csv', str(csv), '-o', str(idx)], check=True,
                   stderr=subprocess.DEVNULL)
    return idx


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('cli')
    parser.add_argument('--runs', type=int, default=11)
    parser.add_argument('--check-runs', type=int, default=3)
    parser.add_argument('--only', default='find,import,verify,check')
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    only = set(args.only.split(','))

    with tempfile.TemporaryDirectory(prefix='linkdex-cli-bench-') as tmp:
        folder = Path(tmp)
        html = folder / 'bookmarks.html'
        bookmark_file(html)
        web = folder / 'web.idx'
        subprocess.run([cli, 'import', '--format', 'html', str(html), '-o', str(web)], check=True,
                       stderr=subprocess.DEVNULL)
        verdict = subprocess.run([cli, 'verify', str(web)], capture_output=True, text=True)
        print(f'data: {html.stat().st_size} bytes of bookmark HTML; {verdict.stdout.strip()}, '
              f'{web.stat().st_size} bytes')
        if 'find' in only:
            pair('find (name holds "garden", 500 of 5001)', [cli, 'find', str(web), 'garden'],
                 ['grep', '-i', 'garden', str(web)], args.runs)
            pair('find (no match)', [cli, 'find', str(web), 'no such name'],
                 ['grep', '-i', 'no such name', str(web)], args.runs)
        if 'import' in only:
            out = folder / 'imported.idx'
            ra, _ = pair('import --format html of 5001 bookmarks into a new index',
                         [cli, 'import', '--format', 'html', str(html), '-o', str(out)],
                         ['grep', '-ci', '<a href', str(html)], args.runs,
                         before=lambda: out.unlink(missing_ok=True))
            walls = [r[0] for r in ra]
            print(f'  A / 100 ms goal: {spread([w / 0.1 for w in walls], 1, 2)}')
        if 'verify' in only:
            pair('verify of 5001 entries', [cli, 'verify', str(web)], ['wc', '-l', str(web)],
                 args.runs)
        if 'check' in only:
            server, port = start_server()
            try:
                many = link_index(cli, folder, port, ENTRIES)
                few = link_index(cli, folder, port, 501)
                for label, idx, count in (('5001', many, ENTRIES), ('501', few, 501)):
                    rs = [run_once([cli, 'check', str(idx)]) for _ in range(args.check_runs)]
                    ideal = math.ceil(count / DEFAULT_JOBS) * DELAY
                    print(f'\ncheck of {label} links, each answered after {DELAY * 1000:.0f} ms, '
                          f'default jobs: {len(rs)} runs, exit codes {sorted({r[2] for r in rs})}')
                    print(f'  wall s {spread([r[0] for r in rs], 1, 2)}   cpu s '
                          f'{spread([r[1] for r in rs], 1, 2)}   peak MiB '
                          f'{peak_mib([cli, "check", str(idx)]):.1f}')
                    print(f'  / ideal {ideal:.1f} s: {spread([r[0] / ideal for r in rs], 1, 2)}'
                          f'   / 15 s goal: {spread([r[0] / 15 for r in rs], 1, 2)}')
            finally:
                server.stdin.close()
                server.wait(timeout=30)


if __name__ == '__main__':
    main()
