#!/usr/bin/env python3
"""Splits a profile of tabs_bench's profiled visits by phase.

    VELTO_BENCH_TAB=TAGIHAN VELTO_BENCH_PROFILE=60 QT_NO_GLIB=1 QT_QPA_PLATFORM=offscreen \
        perf record -F 4000 --call-graph dwarf,48000 -o tab.data build/bench/tabs_bench --benchmark_filter=BM_OpenTab/1000
    perf script -i tab.data | bench/perf_phases.py [lines]

For each phase (building the tab, settling, the final paint) it prints the
functions by inclusive share of the whole visit, then the leaves.
"""
import collections
import re
import sys

PHASES = ['visitBuild', 'visitSettle', 'visitGrab']


def stacks(lines):
    stack = []
    for line in lines:
        line = line.rstrip('\n')
        if not line:
            if stack:
                yield stack
            stack = []
            continue
        if line[0] in ' \t':
            parts = line.strip().split(' ', 1)
            if len(parts) == 2:
                sym = re.sub(r' \([^()]*\)$', '', parts[1])
                sym = re.sub(r'\+0x[0-9a-f]+$', '', sym)
                sym = sym.replace('(anonymous namespace)::', '').replace(' (inlined)', '')
                stack.append(re.sub(r'\(.*', '', sym))
    if stack:
        yield stack


def main():
    shown = int(sys.argv[1]) if len(sys.argv) > 1 else 60
    inclusive = {p: collections.Counter() for p in PHASES}
    leaves = {p: collections.Counter() for p in PHASES}
    totals = collections.Counter()
    for stack in stacks(sys.stdin):
        phase = next((p for fn in stack for p in PHASES if p in fn), None)
        if not phase:
            continue
        totals[phase] += 1
        seen = set()
        for fn in stack:
            if any(p in fn for p in PHASES):
                break
            if fn not in seen:
                seen.add(fn)
                inclusive[phase][fn] += 1
        leaves[phase][stack[0]] += 1
    whole = max(sum(totals.values()), 1)
    for p in PHASES:
        print(f'=== {p}: {totals[p]} samples, {100 * totals[p] / whole:.1f}% of the visit')
        for fn, n in inclusive[p].most_common(shown):
            print(f'{100 * n / whole:6.1f} {fn[:140]}')
        print('  -- leaves')
        for fn, n in leaves[p].most_common(15):
            print(f'{100 * n / whole:6.1f} {fn[:140]}')


if __name__ == '__main__':
    main()
