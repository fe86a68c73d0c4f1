#!/usr/bin/env python3
"""Times subrook-cli side by side with other tools on the same files and prints one table.

    compare.py BUILD_DIR [--runs N]

Inputs come from BUILD_DIR/inputs (peers_make_inputs writes them). Each row runs its commands
alternately, N times each (median reported, default 5); peak memory is the largest resident set
of the child over those runs, read from os.wait4. Ratios are ours ÷ peer: below 1 means faster.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def run_once(cmd, cwd):
    """Wall time in seconds and peak resident memory in bytes of one run of cmd."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # wait4 gives this child's own rusage (RUSAGE_CHILDREN would keep the maximum of all runs).
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{' '.join(map(str, cmd))} exited with {code}: {err.strip()[:400]}")
    return seconds, usage.ru_maxrss * 1024


def measure(commands, runs, cwd):
    """commands: {name: argv}. Runs them alternately; returns {name: (median s, peak bytes)}."""
    times = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    for _ in range(runs):
        for name, cmd in commands.items():
            seconds, peak = run_once(cmd, cwd)
            times[name].append(seconds)
            peaks[name] = max(peaks[name], peak)
    return {name: (statistics.median(times[name]), peaks[name]) for name in commands}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = Path(args.build).resolve()
    inputs = build / "inputs"
    cli = build / "src" / "cli" / "subrook-cli"
    expat = build / "bench" / "fcpxml" / "bench_expat_baseline"
    ffmpeg = shutil.which("ffmpeg")
    normalise = shutil.which("srt-normalise")

    rows = []  # (job, input, MB, tool, median s, peak bytes, ratio vs first tool or None)
    checks = []
    work = Path(tempfile.mkdtemp(prefix="subrook-peers-"))
    try:
        for name, label in [("srt_1k.srt", "1 000 cues"), ("srt_100k.srt", "100 000 cues"),
                            ("srt_1m.srt", "1 000 000 cues")]:
            src = inputs / name
            if not src.exists():
                print(f"missing input {src}", file=sys.stderr)
                continue
            mb = src.stat().st_size / 1e6
            commands = {"subrook-cli correct": [str(cli), "correct", str(src), "-o",
                                                str(work / "ours.srt"), "--fps", "23.976:25",
                                                "--offset", "1.5", "--dci", "flat"]}
            if ffmpeg:
                commands["ffmpeg SRT copy"] = [ffmpeg, "-v", "error", "-y", "-i", str(src),
                                               str(work / "ffmpeg.srt")]
            if normalise:
                commands["srt-normalise"] = [normalise, "-i", str(src), "-o",
                                             str(work / "normalised.srt")]
            result = measure(commands, args.runs, work)
            ours_s, ours_peak = result["subrook-cli correct"]
            for tool, (seconds, peak) in result.items():
                ratio = None if tool.startswith("subrook") else ours_s / seconds
                rows.append(("correct", label, mb, tool, seconds, peak, ratio))
            if ffmpeg and name != "srt_1k.srt":
                speedup = result["ffmpeg SRT copy"][0] / ours_s
                checks.append((f"correct {label}: ≥ 5× faster than ffmpeg copy",
                               speedup >= 5, f"{speedup:.1f}×"))
            checks.append((f"correct {label}: peak memory < 10× input", ours_peak < 10 * mb * 1e6,
                           f"{ours_peak / (mb * 1e6):.1f}×"))

        for name, label in [("event_10mb.fcpxml", "event export ~10 MB"),
                            ("event_200mb.fcpxml", "event export ~200 MB")]:
            src = inputs / name
            if not src.exists():
                print(f"missing input {src}", file=sys.stderr)
                continue
            mb = src.stat().st_size / 1e6
            out = work / "extract"
            out.mkdir(exist_ok=True)
            commands = {"subrook-cli extract": [str(cli), "extract", str(src), "-d", str(out)],
                        "bare expat reader": [str(expat), str(src)]}
            result = measure(commands, args.runs, work)
            ours_s = result["subrook-cli extract"][0]
            for tool, (seconds, peak) in result.items():
                ratio = None if tool.startswith("subrook") else ours_s / seconds
                rows.append(("extract", label, mb, tool, seconds, peak, ratio))
            share = result["bare expat reader"][0] / ours_s
            checks.append((f"extract {label}: ≥ 80 % of bare expat throughput", share >= 0.8,
                           f"{share * 100:.0f} %"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    print(f"Peer comparison: median of {args.runs} alternating runs per tool; peak = max RSS.")
    header = f"{'job':8} {'input':22} {'MB':>7} {'tool':22} {'median s':>9} {'MB/s':>8} " \
             f"{'peak MB':>8} {'peak/in':>8} {'ours÷peer':>10}"
    print(header)
    print("-" * len(header))
    for job, label, mb, tool, seconds, peak, ratio in rows:
        print(f"{job:8} {label:22} {mb:7.1f} {tool:22} {seconds:9.3f} {mb / seconds:8.1f} "
              f"{peak / 1e6:8.1f} {peak / (mb * 1e6):8.2f} "
              f"{'' if ratio is None else f'{ratio:10.3f}'}")
    print()
    for what, ok, value in checks:
        print(f"{'met   ' if ok else 'MISSED'} {what}: {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
