#!/usr/bin/env python3
"""The saver on Wayland, under a headless sway of one output, for one or more builds of the
Linux program taken in turn, each figure beside a reference in the same run:

- the peak resident set (VmHWM) of the saver at each output (--outputs, default 1920x1080 at
  scale 1 and 3840x2160 at scale 2) beside bench/bare_window full screen on the same output,
  with the image's 4 bytes a device pixel and the grids' bytes of that maze;
- the saver's CPU (every thread's, from schedstat) over --walk seconds of the walk at each
  delay (--delays, default 150 and 10) on the first output; the builds given stand beside
  each other, run after run, as each other's reference.

sway refuses to run as root: run as root, sway and the programs run as the tests' user
(halvick-maze-test, which the Wayland tests make), from a folder of their own. A benchmark,
not a test.

Usage: wayland_bench.py PROGRAM [PROGRAM ...] --bare BARE_WINDOW [--rounds N] [--walk SECONDS]
                        [--delays 150,10] [--outputs 1920x1080@1,3840x2160@2] [--hall N]
"""

import argparse
import os
import pwd
import shutil
import subprocess
import tempfile
import time

from saver_cpu import cpu_ns, peak_mib, stop

USER = "halvick-maze-test"


class Sway:
    """A headless sway of one output of that mode and scale, as the runner."""

    def __init__(self, mode, scale):
        self.root = tempfile.mkdtemp(prefix="halvick-wayland-bench-", dir="/tmp")
        os.chmod(self.root, 0o755)
        self.ids = None
        if os.geteuid() == 0:
            user = pwd.getpwnam(USER)
            self.ids = (user.pw_uid, user.pw_gid)
        for name in ("runtime", "home"):
            path = os.path.join(self.root, name)
            os.mkdir(path, 0o700)
            if self.ids:
                os.chown(path, *self.ids)
        config = os.path.join(self.root, "sway.config")
        with open(config, "w") as f:
            f.write(f"xwayland disable\noutput HEADLESS-1 resolution {mode} scale {scale}\n")
        os.chmod(config, 0o644)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(self.root, "home"),
                    "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime")}
        self.server = self.start(["/usr/bin/sway", "--config", config],
                                 {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                  "WLR_HEADLESS_OUTPUTS": "1", "WLR_RENDERER": "pixman"})
        runtime = self.env["XDG_RUNTIME_DIR"]
        for _ in range(100):
            sockets = [n for n in os.listdir(runtime) if n.startswith("wayland-")
                       and not n.endswith(".lock")]
            if sockets:
                self.env["WAYLAND_DISPLAY"] = sockets[0]
                break
            time.sleep(0.05)
        self.env["QT_QPA_PLATFORM"] = "wayland"
        time.sleep(0.5)

    def start(self, argv, extra=None):
        env = dict(self.env, **(extra or {}))
        prefix = []
        if self.ids:
            prefix = ["setpriv", f"--reuid={self.ids[0]}", f"--regid={self.ids[1]}",
                      "--clear-groups"]
        return subprocess.Popen(prefix + argv, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def copy(self, program, name):
        """The program where the runner can read it."""
        path = os.path.join(self.root, name)
        shutil.copy(program, path)
        os.chmod(path, 0o755)
        return path

    def close(self):
        stop(self.server)
        shutil.rmtree(self.root, ignore_errors=True)


def saver_args(hall, delay):
    return ["/S", "--seed", "7", "--static-colors", "--min-hall-width", str(hall),
            "--max-hall-width", str(hall), "--solution-delay", str(delay)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="+")
    parser.add_argument("--bare", required=True)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--walk", type=float, default=20)
    parser.add_argument("--delays", default="150,10")
    parser.add_argument("--outputs", default="1920x1080@1,3840x2160@2")
    parser.add_argument("--hall", type=int, default=10)
    args = parser.parse_args()
    if os.geteuid() == 0:
        try:
            pwd.getpwnam(USER)
        except KeyError:
            print(f"sway refuses to run as root, and there is no user {USER} to run it as (the "
                  "Wayland tests make it): nothing measured")
            return
    outputs = [o.split("@") for o in args.outputs.split(",") if o]
    delays = [int(d) for d in args.delays.split(",") if d]
    for rnd in range(args.rounds):
        for index, (mode, scale) in enumerate(outputs):
            sway = Sway(mode, scale)
            try:
                bare = sway.copy(args.bare, "bare_window")
                proc = sway.start([bare])
                time.sleep(2)
                reference = peak_mib(proc.pid)
                stop(proc)
                width, height = (int(v) for v in mode.split("x"))
                logical = (width // int(scale), height // int(scale))
                cells = (logical[0] // args.hall - 1) * (logical[1] // args.hall - 1)
                pixels = 4 * width * height / 2**20
                grids = 18 * cells / 2**20
                print(f"round {rnd + 1}, output {mode} at scale {scale}: reference, a bare Qt "
                      f"full-screen window {reference:.1f} MiB (+ 4 bytes a pixel {pixels:.1f} "
                      f"MiB + the grids {grids:.2f} MiB = {reference + pixels + grids:.1f} MiB)",
                      flush=True)
                for n, program in enumerate(args.program):
                    saver = sway.copy(program, f"saver-{n}")
                    proc = sway.start([saver] + saver_args(args.hall, 150))
                    time.sleep(4)
                    print(f"  {program}: VmHWM {peak_mib(proc.pid):.1f} MiB", flush=True)
                    stop(proc)
                    if index != 0:
                        continue
                    for delay in delays:
                        proc = sway.start([saver] + saver_args(args.hall, delay))
                        time.sleep(3)  # the first maze drawn, the walk begun
                        c0, t0 = cpu_ns(proc.pid), time.monotonic()
                        time.sleep(args.walk)
                        c1, t1 = cpu_ns(proc.pid), time.monotonic()
                        stop(proc)
                        print(f"    delay {delay}: CPU {100 * (c1 - c0) / 1e9 / (t1 - t0):.2f} % "
                              f"over {t1 - t0:.0f} s of the walk", flush=True)
            finally:
                sway.close()


if __name__ == "__main__":
    main()
