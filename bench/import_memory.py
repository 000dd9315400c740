#!/usr/bin/env python3
"""Peak memory and time of linkdex-cli import against the size of its input.

    bench/import_memory.py path/to/linkdex-cli [--sizes MB,MB,...] [--runs N]

For each shape (bookmark HTML with icons as browsers export them, the same
without icons, HTML nested deep, CSV, vCard, a browser's Bookmarks JSON, a
JSON of empty arrays) and each size, makes the file in a temporary folder and
runs the import N times, printing the median and range of the child's peak
resident memory (wait4's ru_maxrss) and wall time, and its exit code. The
files are made here; nothing else is read or asked.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ICON = "data:image/png;base64," + "iVBORw0KGgo" * 180  # about 2 KB, as favicons are


def html(size, icons):
    head = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n"
    parts, total, i = [head], len(head), 0
    while total < size:
        if i % 50 == 0:
            line = f'<DT><H3>Folder {i}</H3>\n<DL><p>\n'
        elif i % 50 == 49:
            line = "</DL><p>\n"
        else:
            icon = f' ICON="{ICON}"' if icons else ""
            line = (f'<DT><A HREF="https://site{i}.example/page" ADD_DATE="1700000000"{icon}>'
                    f"Site number {i}</A>\n")
        parts.append(line)
        total += len(line)
        i += 1
    return "".join(parts) + "</DL><p>\n"


def deep(size):
    unit = "<DT><H3>f</H3><DL><p>"
    n = max(1, size // (len(unit) + 8))
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + unit * n + "</DL><p>" * n


def csv(size):
    lines, total, i = ["url,title,note,tags\n"], 0, 0
    while total < size:
        line = f"https://site{i}.example/page,Site {i},a note,tag{i % 7}\n"
        lines.append(line)
        total += len(line)
        i += 1
    return "".join(lines)


def vcard(size):
    cards, total, i = [], 0, 0
    while total < size:
        card = (f"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person {i}\r\nEMAIL:p{i}@example.org\r\n"
                f"TEL:+1 555 {i:07d}\r\nEND:VCARD\r\n")
        cards.append(card)
        total += len(card)
        i += 1
    return "".join(cards)


def chromium(size):
    item = '{"type":"url","name":"Site","url":"https://site.example/"},'
    n = max(1, size // len(item))
    return ('{"roots":{"bookmark_bar":{"type":"folder","name":"Bar","children":[' +
            item * n + '{"type":"url","name":"x","url":"https://x/"}]}}}')


def arrays(size):
    n = max(1, size // 3)
    return '{"roots":{"x":[' + "[]," * n + "[]]}}"


SHAPES = {"html-icons": lambda s: html(s, True), "html": lambda s: html(s, False),
          "html-deep": deep, "csv": csv, "vcard": vcard, "chromium-json": chromium,
          "json-arrays": arrays}


def run(cli, source, target):
    start = time.perf_counter()
    child = subprocess.Popen([cli, "import", str(source), "-o", str(target)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    message = child.stderr.read().decode(errors="replace").strip().splitlines()
    child.stderr.close()
    return usage.ru_maxrss / 1024, wall, os.waitstatus_to_exitcode(status), message[-1] if message else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?")
    parser.add_argument("--sizes", default="1,4,16,64,200")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--make", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.make:
        shape, mb, path = args.make
        Path(path).write_text(SHAPES[shape](int(float(mb) * 1024 * 1024)), encoding="utf-8")
        return 0
    print(f"load average: {os.getloadavg()}")
    print(f"{'shape':14} {'MB':>6} {'peak MiB (median, range)':>28} {'wall s (median, range)':>26}  exit")
    with tempfile.TemporaryDirectory() as tmp:
        for shape, make in SHAPES.items():
            if args.only and shape not in args.only.split(","):
                continue
            for mb in (float(s) for s in args.sizes.split(",")):
                source = Path(tmp) / f"in-{shape}"
                # Made by a child of its own, so that this process stays small:
                # a child's peak memory starts from its parent's at the fork.
                subprocess.run([sys.executable, __file__, "--make", shape, str(mb), str(source)],
                               check=True)
                peaks, walls = [], []
                for _ in range(args.runs):
                    target = Path(tmp) / "out" / "web.idx"
                    target.parent.mkdir(exist_ok=True)
                    for f in target.parent.iterdir():
                        f.unlink()
                    peak, wall, code, last = run(args.cli, source, target)
                    peaks.append(peak)
                    walls.append(wall)
                print(f"{shape:14} {source.stat().st_size / 2**20:6.1f} "
                      f"{statistics.median(peaks):10.1f} ({min(peaks):7.1f}-{max(peaks):7.1f}) "
                      f"{statistics.median(walls):10.2f} ({min(walls):5.2f}-{max(walls):5.2f})  "
                      f"{code}  {last[:90]}")
                source.unlink()


if __name__ == "__main__":
    sys.exit(main())
