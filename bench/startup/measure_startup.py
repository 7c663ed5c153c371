#!/usr/bin/env python3
"""Time from process start to the first frame drawn, and resident memory after it.

Runs each program several times (offscreen, software scene graph unless a display is
given) and prints the medians side by side.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def one_run(exe, env):
    start = time.monotonic()
    proc = subprocess.Popen([exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
    try:
        for line in proc.stdout:
            if line.startswith("first-frame"):
                elapsed_ms = (time.monotonic() - start) * 1000.0
                rss_kb = int(line.split("rss_kb=")[1])
                proc.wait(timeout=30)
                return elapsed_ms, rss_kb
    finally:
        if proc.poll() is None:
            proc.kill()
    raise RuntimeError(f"{exe} ended without drawing a frame")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", default="build/release/bin")
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()

    env = dict(os.environ, OSTREL_FIRST_FRAME_EXIT="1")
    if not env.get("DISPLAY"):
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env.setdefault("QT_QUICK_BACKEND", "software")

    print(f"{'program':<20} {'first frame (ms)':>18} {'RSS after (MiB)':>16}   median of {args.runs}")
    for name in ("bare_quick_window", "ostrel"):
        exe = os.path.join(args.bin_dir, name)
        one_run(exe, env)  # warm the page cache
        runs = [one_run(exe, env) for _ in range(args.runs)]
        ms = statistics.median(r[0] for r in runs)
        mib = statistics.median(r[1] for r in runs) / 1024.0
        print(f"{name:<20} {ms:>18.1f} {mib:>16.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
