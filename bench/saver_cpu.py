#!/usr/bin/env python3
"""The saver ("/S") on an Xvfb display of 1920 x 1080 without a window manager, with the
default settings: the CPU it takes over the show pause and over 60 s of the walk, beside a
spinning loop measured over the same time, then a key typed through X (xdotool) to the end
of the process. With --floor, bench/wake_floor runs beside it on the same display, waking 20
times a second (the least wait of 50 ms) with a small put each: what any program that shows
a change at that rate takes on this machine. The Linux program runs with a configuration
folder of its own; the Win32 saver runs under Wine in the prefix given, and is measured
alone and with Wine's own processes of that prefix (wineserver and the rest, found by their
WINEPREFIX). CPU time is every thread's, from /proc/PID/task/*/schedstat. A benchmark, not a
test.

Usage: saver_cpu.py [--wine PREFIX] PROGRAM [PROGRAM ...] [--runs N] [--walk SECONDS]
                    [--hidpi [--hidpi-prefix PREFIX]] [--two-monitors] [--seed N]
                    [--floor WAKE_FLOOR]
Several programs are run in turn, run after run, so that each is measured beside the others
on the same machine at the same time. With --hidpi each is also measured on a display of
3840 x 2160 with Xft.dpi 192 (a device pixel ratio of 2 on the same 1920 x 1080 logical
pixels), right after its run at 1920 x 1080; --seed gives both the same mazes. Under Wine the
resolution is the prefix's own (its LogPixels): --hidpi-prefix names a copy of the prefix set
to 192 dpi for the run at 3840 x 2160. With --two-monitors each is also measured on a screen
of 3840 x 1080 made two RandR monitors of 1920 x 1080 side by side (xrandr --setmonitor, the
first bound to the output), where the saver animates a maze on each."""

import argparse
import os
import subprocess
import tempfile
import time

TITLE = "Halvick Maze Screen Saver n"


def cpu_ns(pid):
    """The CPU time of every thread of the process so far, in nanoseconds (schedstat)."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        pass
    return total


def prefix_processes(prefix):
    """Every process whose environment names the Wine prefix."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if b"WINEPREFIX=" + prefix.encode() in env:
            found.append(int(entry))
    return found


def stop(proc):
    """Ends a process started for a measurement: SIGTERM, then SIGKILL after 5 s."""
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def peak_mib(pid):
    """The process's peak resident set (VmHWM) so far, in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def cpu(pids):
    return sum(cpu_ns(p) for p in pids) / 1e9


def start_xvfb(size="1920x1080", dpi=None):
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp",
         "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 100).decode().strip()
    os.close(r)
    if dpi:
        subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n".encode(), check=True,
                       env=dict(os.environ, DISPLAY=display))
    return xvfb, display


def split_monitors(display, width, height, count):
    """Makes count RandR monitors of width x height side by side on the display's screen."""
    env = dict(os.environ, DISPLAY=display)
    for i in range(count):
        mm_w, mm_h = width * 254 // 960, height * 254 // 960
        subprocess.run(["xrandr", "--setmonitor", f"bench-{i}",
                        f"{width}/{mm_w}x{height}/{mm_h}+{i * width}+0",
                        "screen" if i == 0 else "none"], env=env, check=True,
                       stdout=subprocess.DEVNULL)


def measure(env, prefix, program, walk, seed, floor):
    extra = ["--seed", str(seed)] if seed is not None else []
    # Started with the saver, so that its own start is over before the spans.
    bare = subprocess.Popen([floor, "20"], env=env) if floor else None
    if prefix:
        # Wine starts afresh on this display: the prefix's server of a run on another display
        # would keep that display's monitors.
        subprocess.run(["wineserver", "-w"], env=env)
        subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Halvick\MazeScreenSaver",
                        "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        saver = subprocess.Popen(["wine", program, "/S"] + extra, env=env)
    else:
        saver = subprocess.Popen([program, "/S"] + extra, env=env)
    for _ in range(400):
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            break
        time.sleep(0.02)
    shown = time.monotonic()

    def span(seconds):
        others = [p for p in prefix_processes(prefix) if p != saver.pid] if prefix else []
        spinner = subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"])
        floor_pids = [bare.pid] if bare else []
        s0, w0, r0, f0, t0 = (cpu([saver.pid]), cpu(others), cpu([spinner.pid]),
                              cpu(floor_pids), time.monotonic())
        time.sleep(seconds)
        s1, w1, r1, f1, t1 = (cpu([saver.pid]), cpu(others), cpu([spinner.pid]),
                              cpu(floor_pids), time.monotonic())
        spinner.kill()
        spinner.wait()
        secs = t1 - t0
        return (100 * (s1 - s0) / secs, 100 * (w1 - w0) / secs, 100 * (r1 - r0) / secs,
                100 * (f1 - f0) / secs)

    # The show pause: from half a second after the window (the maze is carved and shown by
    # then) to 4.5 s; then the walk from 6 s on.
    time.sleep(max(0.0, shown + 0.5 - time.monotonic()))
    show = span(4.0)
    time.sleep(max(0.0, shown + 6.0 - time.monotonic()))
    walk_figures = span(walk)
    if bare:
        bare.kill()
        bare.wait()

    t0 = time.perf_counter()
    subprocess.run(["xdotool", "key", "--delay", "0", "space"], env=env)
    t1 = time.perf_counter()
    try:
        saver.wait(timeout=10)
        key = 1000 * (time.perf_counter() - t1)
    except subprocess.TimeoutExpired:
        saver.kill()
        saver.wait()
        key = float("inf")
    return show, walk_figures, key, 1000 * (t1 - t0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", metavar="PREFIX")
    parser.add_argument("program", nargs="+")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--walk", type=float, default=60)
    parser.add_argument("--hidpi", action="store_true")
    parser.add_argument("--hidpi-prefix", metavar="PREFIX")
    parser.add_argument("--two-monitors", action="store_true")
    parser.add_argument("--seed", type=int)
    parser.add_argument("--floor", metavar="WAKE_FLOOR")
    args = parser.parse_args()
    screens = [("1920 x 1080", *start_xvfb(), args.wine)]
    if args.hidpi:
        screens.append(("3840 x 2160 at 192 dpi", *start_xvfb("3840x2160", 192),
                         args.hidpi_prefix or args.wine))
    if args.two_monitors:
        xvfb, display = start_xvfb("3840x1080")
        split_monitors(display, 1920, 1080, 2)
        screens.append(("two monitors of 1920 x 1080", xvfb, display, args.wine))
    home = tempfile.TemporaryDirectory()
    env = dict(os.environ)
    if args.wine:
        env.update(WINEPREFIX=args.wine, WINEARCH="win32", WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
    else:
        env.update(HOME=home.name, XDG_CONFIG_HOME=home.name, XDG_RUNTIME_DIR=home.name,
                   QT_QPA_PLATFORM="xcb")

    def with_wine(own, more):
        return f", with Wine's processes {own + more:.3f} %" if args.wine else ""

    try:
        for run in range(args.runs):
            for program in args.program:
                for screen, _, display, prefix in screens:
                    run_env = dict(env, DISPLAY=display)
                    if prefix:
                        run_env["WINEPREFIX"] = prefix
                    (s_saver, s_wine, s_spin, _), (w_saver, w_wine, w_spin, w_floor), key, tool = \
                        measure(run_env, prefix, program, args.walk, args.seed, args.floor)
                    floor = (f"; reference, bench/wake_floor at 20 wake-ups a second {w_floor:.3f} %"
                             if args.floor else "")
                    several = args.hidpi or args.two_monitors
                    print(f"run {run + 1}, {program}" + (f", {screen}" if several else ""))
                    print(f"  show pause (4 s): saver {s_saver:.3f} %{with_wine(s_saver, s_wine)}; "
                          f"reference, a spinning loop {s_spin:.1f} %")
                    print(f"  walk ({args.walk:.0f} s): saver {w_saver:.3f} %{with_wine(w_saver, w_wine)}; "
                          f"reference, a spinning loop {w_spin:.1f} %{floor}")
                    print(f"  key to the end of the process: {key:.1f} ms after xdotool's run "
                          f"(reference, xdotool's own run: {tool:.1f} ms)", flush=True)
    finally:
        for _, _, _, prefix in screens:
            if prefix:
                subprocess.run(["wineserver", "-k"], env=dict(env, WINEPREFIX=prefix))
        for _, xvfb, _, _ in screens:
            xvfb.kill()
            xvfb.wait()
        home.cleanup()


if __name__ == "__main__":
    main()
