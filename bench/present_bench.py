#!/usr/bin/env python3
"""The saver's presents measured from outside, each figure beside a reference in the same run,
for one or more builds of the Linux program taken in turn, round after round. On an Xvfb
display without a window manager whose RandR mode reports a refresh rate (60 Hz unless
--refresh says otherwise), with a configuration folder of its own, static colours and a fixed
hall width, so that a move of the solver's marker is one cell of a known size:

- the walk at each delay (--delays, default 150, 30 and 10): the presents as the X server sees
  them (bench/present_watch: X DAMAGE on the root window, with the server's timestamps):
  presents a second, the gaps' median and 99th percentile, and the cells a present carries
  ((width + height) / hall width - 1 of its rectangle: the length of a walk that the rectangle
  bounds, at least one); and the saver's CPU (every thread's, from schedstat) beside
  bench/wake_floor waking at the saver's own present rate, measured in the same span;
- the start: from the program's start to its window mapped and to the first complete maze on
  the screen (the last full-screen change before the walk), beside bench/bare_window, a bare Qt
  full-screen window, from its start to its window mapped and painted;
- with --memory, the peak resident set (VmHWM) of the saver at 1920 x 1080 and 3840 x 2160
  beside bench/bare_window of the same size, with the grids' bytes of that maze.

A benchmark, not a test.

Usage: present_bench.py PROGRAM [PROGRAM ...] --tools BENCH_BIN [--rounds N] [--walk SECONDS]
                        [--delays 150,30,10] [--hall N] [--refresh HZ] [--seed N] [--memory]
                        [--core N]
--core N runs the saver and bench/wake_floor of each walk on that one core.
BENCH_BIN is the folder that holds present_watch, bare_window and wake_floor.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import threading
import time

from saver_cpu import cpu, peak_mib, start_xvfb, stop


def set_refresh(display, width, height, hertz):
    """Gives the screen's output a mode of that refresh rate (Xvfb's own reports none)."""
    env = dict(os.environ, DISPLAY=display)
    h_total, v_total = width + 160, height + 40
    clock = h_total * v_total * hertz / 1e6
    name = f"{width}x{height}_{hertz}"
    subprocess.run(["xrandr", "--newmode", name, f"{clock:.3f}", str(width), str(width + 48),
                    str(width + 80), str(h_total), str(height), str(height + 3),
                    str(height + 8), str(v_total), "-hsync", "+vsync"], env=env, check=True)
    subprocess.run(["xrandr", "--addmode", "screen", name], env=env, check=True)
    subprocess.run(["xrandr", "--output", "screen", "--mode", name], env=env, check=True)


class Watch:
    """bench/present_watch on the display: its events as they come, times in server ms."""

    def __init__(self, tool, env):
        self.proc = subprocess.Popen([tool], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.events = []
        self.lock = threading.Lock()
        self.stamps = threading.Condition(self.lock)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.stamp()  # up once it answers

    def _read(self):
        for line in self.proc.stdout:
            parts = line.split()
            with self.lock:
                self.events.append((parts[0], int(parts[1]), parts[2:]))
                if parts[0] == "stamp":
                    self.stamps.notify_all()

    def stamp(self):
        """The server's time now."""
        with self.lock:
            count = sum(1 for e in self.events if e[0] == "stamp")
            self.proc.stdin.write("\n")
            self.proc.stdin.flush()
            self.stamps.wait_for(lambda: sum(1 for e in self.events if e[0] == "stamp") > count)
            return [e for e in self.events if e[0] == "stamp"][-1][1]

    def since(self, start, end=None):
        with self.lock:
            return [e for e in self.events if e[1] >= start and (end is None or e[1] <= end)]

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def presents(events):
    """The damage events as presents: those at the same server time are one."""
    shown = {}
    for kind, at, args in events:
        if kind != "damage":
            continue
        x, y, w, h = map(int, args)
        if at in shown:
            ox, oy, ow, oh = shown[at]
            x0, y0 = min(x, ox), min(y, oy)
            shown[at] = (x0, y0, max(x + w, ox + ow) - x0, max(y + h, oy + oh) - y0)
        else:
            shown[at] = (x, y, w, h)
    return sorted(shown.items())


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def start(program, args, env):
    return subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def saver_args(args, delay):
    return ["/S", "--seed", str(args.seed), "--static-colors", "--min-hall-width",
            str(args.hall), "--max-hall-width", str(args.hall), "--solution-delay", str(delay)]


def first_window(watch, since):
    maps = [e for e in watch.since(since) if e[0] == "map"]
    return maps[0][1] if maps else None


def full_pictures(events, size):
    """The times at which the whole screen had been changed anew: a full-screen rectangle, or
    full-width bands that cover every row within 10 ms of the first (a put through the
    connection is cut into requests of a few rows)."""
    done, rows, began = [], set(), None
    for kind, at, args in events:
        if kind != "damage":
            continue
        x, y, w, h = map(int, args)
        if x != 0 or w != size[0]:
            continue
        if began is None or at - began > 10:
            rows, began = set(), at
        rows.update(range(y, y + h))
        if len(rows) >= size[1]:
            done.append(at)
            rows, began = set(), None
    return done


def measure_start(program, argv, watch, env, size, settle):
    """Server times from the start to the window mapped and to the last time the whole
    screen was changed within settle seconds (the first complete picture: the saver's show
    pause lasts 5 s)."""
    t0 = watch.stamp()
    proc = start(program, argv, env)
    time.sleep(settle)
    t1 = watch.stamp()
    stop(proc)
    mapped = first_window(watch, t0)
    full = full_pictures(watch.since(t0, t1), size)
    if mapped is None or not full:
        return None, None
    return mapped - t0, full[-1] - t0


def measure_walk(program, args, delay, watch, env, tools):
    """The walk at the delay: presents from outside and CPU beside the floor at their rate."""
    # With --core both run on that one core, so that neither gains from the state of another
    # (unpinned, the ratio moves by half from one span to the next on a shared machine).
    pin = ["taskset", "-c", str(args.core)] if args.core is not None else []
    proc = subprocess.Popen(pin + [program] + saver_args(args, delay), env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(6.0)  # the show pause (5 s) is over
    t0 = watch.stamp()
    time.sleep(3.0)
    rate = max(1, round(len(presents(watch.since(t0))) / 3.0))
    floor = subprocess.Popen(pin + [os.path.join(tools, "wake_floor"), str(rate)], env=env)
    time.sleep(1.0)
    s0, f0, c0 = cpu([proc.pid]), cpu([floor.pid]), time.monotonic()
    w0 = watch.stamp()
    time.sleep(args.walk)
    w1 = watch.stamp()
    s1, f1, c1 = cpu([proc.pid]), cpu([floor.pid]), time.monotonic()
    floor.kill()
    floor.wait()
    stop(proc)
    shown = presents(watch.since(w0, w1))
    span = (w1 - w0) / 1000
    gaps = [b[0] - a[0] for a, b in zip(shown, shown[1:])]
    cells = [max(1, round((w + h) / args.hall) - 1) for _, (x, y, w, h) in shown]
    secs = c1 - c0
    return {
        "presents": len(shown) / span,
        "gap50": percentile(gaps, 0.5) if gaps else 0,
        "gap99": percentile(gaps, 0.99) if gaps else 0,
        "cells": statistics.mean(cells) if cells else 0,
        "cells99": percentile(cells, 0.99) if cells else 0,
        "cpu": 100 * (s1 - s0) / secs,
        "floor": 100 * (f1 - f0) / secs,
        "rate": rate,
    }


def peak_memory(program, argv, env, settle):
    proc = start(program, argv, env)
    time.sleep(settle)
    peak = peak_mib(proc.pid)
    stop(proc)
    return peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="+")
    parser.add_argument("--tools", required=True)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--walk", type=float, default=20)
    parser.add_argument("--delays", default="150,30,10")
    parser.add_argument("--hall", type=int, default=10)
    parser.add_argument("--refresh", type=int, default=60)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--memory", action="store_true")
    parser.add_argument("--core", type=int)
    args = parser.parse_args()
    delays = [int(d) for d in args.delays.split(",") if d]
    bare = os.path.join(args.tools, "bare_window")
    home = tempfile.TemporaryDirectory()
    env = dict(os.environ, HOME=home.name, XDG_CONFIG_HOME=home.name,
               XDG_RUNTIME_DIR=home.name, QT_QPA_PLATFORM="xcb")
    xvfb, display = start_xvfb()
    set_refresh(display, 1920, 1080, args.refresh)
    env["DISPLAY"] = display
    watch = Watch(os.path.join(args.tools, "present_watch"), env)
    print(f"Xvfb 1920 x 1080 at {args.refresh} Hz, hall width {args.hall}, seed {args.seed}, "
          f"{args.walk:.0f} s of the walk at each delay", flush=True)
    try:
        for rnd in range(args.rounds):
            for program in args.program:
                print(f"round {rnd + 1}, {program}")
                mapped, maze = measure_start(program, saver_args(args, 150), watch, env,
                                             (1920, 1080), 1.5)
                bare_mapped, bare_painted = measure_start(bare, [], watch, env, (1920, 1080), 1.0)
                if mapped is not None and bare_mapped is not None:
                    print(f"  start: window mapped {mapped} ms, first complete maze {maze} ms "
                          f"({maze - mapped} ms after the window); reference, a bare Qt "
                          f"full-screen window: mapped {bare_mapped} ms, painted {bare_painted} ms")
                else:
                    print("  start: no window or no full-screen picture seen")
                for delay in delays:
                    w = measure_walk(program, args, delay, watch, env, args.tools)
                    print(f"  delay {delay}: {w['presents']:.1f} presents a second, gaps "
                          f"{w['gap50']} ms (median) and {w['gap99']} ms (p99), "
                          f"{w['cells']:.2f} cells a present (p99 {w['cells99']}); CPU "
                          f"{w['cpu']:.3f} %, {w['cpu'] / w['floor']:.2f} times the reference; "
                          f"reference, bench/wake_floor at {w['rate']} wake-ups a second "
                          f"{w['floor']:.3f} %", flush=True)
                if args.memory:
                    for width, height in ((1920, 1080), (3840, 2160)):
                        big, big_display = start_xvfb(f"{width}x{height}")
                        big_env = dict(env, DISPLAY=big_display)
                        saver = peak_memory(program, saver_args(args, 150), big_env, 4.0)
                        reference = peak_memory(bare, [], big_env, 2.0)
                        big.kill()
                        big.wait()
                        cells = (width // args.hall - 1) * (height // args.hall - 1)
                        pixels = 4 * width * height / 2**20
                        grids = 18 * cells / 2**20
                        print(f"  VmHWM at {width} x {height}: {saver:.1f} MiB; reference, a bare "
                              f"Qt full-screen window {reference:.1f} MiB (+ 4 bytes a pixel "
                              f"{pixels:.1f} MiB + the grids {grids:.1f} MiB = "
                              f"{reference + pixels + grids:.1f} MiB)", flush=True)
    finally:
        watch.close()
        xvfb.kill()
        xvfb.wait()
        home.cleanup()


if __name__ == "__main__":
    main()
