#!/usr/bin/env python3
"""Median and range of benchmarks and of their ratios, round by round.

    bench/round_ratios.py RUN.json [RUN.json ...] -- 'LABEL=EXPRESSION' ...

Each RUN.json is one benchmark run written with --benchmark_out=RUN.json
--benchmark_out_format=json --benchmark_enable_random_interleaving=true
--benchmark_repetitions=N. With random interleaving, repetition i of every
benchmark runs in round i, in a shuffled order, so a ratio is taken within
each round (the machine's speed drifts less within a round than across the
run) and then summed up over all rounds of all runs. An expression names
benchmarks as the run names them and may use + - * / and parentheses, e.g.
'find/bare=(findNoMatch - searchPromptOnly) / bareByteScan'.
"""
import ast
import json
import operator
import re
import statistics
import sys

OPERATORS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul,
             ast.Div: operator.truediv}
MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def evaluate(node, values):
    if isinstance(node, ast.Expression):
        return evaluate(node.body, values)
    if isinstance(node, ast.BinOp) and type(node.op) in OPERATORS:
        return OPERATORS[type(node.op)](evaluate(node.left, values), evaluate(node.right, values))
    if isinstance(node, ast.Name):
        return values[node.id]
    if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
        return node.value
    raise ValueError("only benchmark names, numbers, + - * / and parentheses")


def show(label, values, unit):
    print(f"  {label:36s} median {statistics.median(values):10.3f}{unit}"
          f"  range {min(values):10.3f} - {max(values):10.3f}  ({len(values)} rounds)")


def main(argv):
    if "--" not in argv:
        sys.exit(__doc__)
    split = argv.index("--")
    files, figures = argv[:split], argv[split + 1:]
    rounds = {}  # (file, repetition) -> {benchmark: microseconds}
    for k, path in enumerate(files):
        with open(path) as f:
            data = json.load(f)
        print(f"{path}: load average {data['context'].get('load_avg')}, "
              f"{data['context'].get('num_cpus')} cpus")
        for b in data["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            time = b["real_time"] * MICROSECONDS[b.get("time_unit", "ns")]
            rounds.setdefault((k, b.get("repetition_index", 0)), {})[b["run_name"]] = time
    names = sorted({n for r in rounds.values() for n in r})
    for name in names:
        show(name + " (us)", [r[name] for r in rounds.values() if name in r], "")
    for figure in figures:
        label, expression = figure.split("=", 1)
        # Benchmark names may hold '/', so each is swapped for a plain
        # identifier, the longest first.
        ids = {}
        for n in sorted(names, key=len, reverse=True):
            pattern = r"(?<!\w)" + re.escape(n) + r"(?!\w)"
            if re.search(pattern, expression):
                ids[n] = f"b{len(ids)}"
                expression = re.sub(pattern, ids[n], expression)
        tree = ast.parse(expression, mode="eval")
        ratios = [evaluate(tree, {ids[n]: r[n] for n in ids}) for r in rounds.values()
                  if all(n in r for n in ids)]
        show(label, ratios, "x")


if __name__ == "__main__":
    main(sys.argv[1:])
