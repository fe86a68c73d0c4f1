#!/usr/bin/env python3
"""Times subrook-cli side by side with other tools on the same files and prints one table.

    compare.py BUILD_DIR [--runs N]

Inputs come from BUILD_DIR/inputs (peers_make_inputs writes them). Each row runs its commands
alternately, N times each (median reported, default 5); peak memory is the largest resident set
of the child over those runs, as GNU time reports it. Ratios are ours ÷ peer: below 1 means faster.
"""
import argparse
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TIME = "/usr/bin/time"


def run_once(cmd, cwd):
    """Wall time and CPU time (user + system) in seconds, and peak resident memory in bytes, of
    one run of cmd. GNU time reports them: the rusage of a child forked from this interpreter
    would count the interpreter's own pages in its peak."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.perf_counter()  # GNU time's own clock has only centiseconds
        proc = subprocess.run([TIME, "-f", "%U %S %M", "-o", report.name, *map(str, cmd)],
                              cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if proc.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, cmd))} exited with {proc.returncode}: "
                               f"{proc.stderr.decode(errors='replace').strip()[:400]}")
        user, system, peak_kib = report.read().split()[-3:]
    return wall, float(user) + float(system), int(peak_kib) * 1024


def measure(commands, runs, cwd):
    """commands: {name: argv}. Runs them alternately; returns
    {name: (median wall s, median CPU s, peak bytes)}."""
    times = {name: [] for name in commands}
    cpus = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    for _ in range(runs):
        for name, cmd in commands.items():
            seconds, cpu, peak = run_once(cmd, cwd)
            times[name].append(seconds)
            cpus[name].append(cpu)
            peaks[name] = max(peaks[name], peak)
    return {name: (statistics.median(times[name]), statistics.median(cpus[name]), peaks[name])
            for name in commands}


def add_rows(rows, job, label, mb, result, ours_s, ours_cpu):
    for tool, (seconds, cpu, peak) in result.items():
        ours = tool.startswith("subrook")
        rows.append((job, label, mb, tool, seconds, cpu, peak,
                     None if ours else ours_s / seconds,
                     # GNU time counts CPU in centiseconds: no ratio from a few ticks.
                     None if ours or min(cpu, ours_cpu) < 0.05 else ours_cpu / cpu))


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

    # (job, input, MB, tool, wall s, CPU s, peak bytes, wall ratio, CPU ratio; ratios None for ours)
    rows = []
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
            ours_s, ours_cpu, ours_peak = result["subrook-cli correct"]
            add_rows(rows, "correct", label, mb, result, ours_s, ours_cpu)
            if ffmpeg and name != "srt_1k.srt":
                speedup = result["ffmpeg SRT copy"][0] / ours_s
                cpu_speedup = result["ffmpeg SRT copy"][1] / ours_cpu
                checks.append((f"correct {label}: ≥ 5× faster than ffmpeg copy",
                               speedup >= 5, f"{speedup:.1f}× wall, {cpu_speedup:.1f}× CPU"))
            if name != "srt_1k.srt":  # a fixed start-up footprint dwarfs an 87 KB file
                checks.append((f"correct {label}: peak memory < 10× input",
                               ours_peak < 10 * mb * 1e6, f"{ours_peak / (mb * 1e6):.1f}×"))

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
            ours_s, ours_cpu, _ = result["subrook-cli extract"]
            add_rows(rows, "extract", label, mb, result, ours_s, ours_cpu)
            share = result["bare expat reader"][0] / ours_s
            cpu_share = result["bare expat reader"][1] / ours_cpu
            checks.append((f"extract {label}: ≥ 80 % of bare expat throughput", share >= 0.8,
                           f"{share * 100:.0f} % wall, {cpu_share * 100:.0f} % CPU"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    print(f"Peer comparison: medians of {args.runs} alternating runs per tool (wall clock and "
          f"user+system CPU); peak = largest resident set; ratios are ours ÷ peer.")
    header = f"{'job':8} {'input':22} {'MB':>6} {'tool':20} {'wall s':>8} {'MB/s':>7} " \
             f"{'CPU s':>7} {'peak MB':>8} {'peak/in':>7} {'÷ wall':>7} {'÷ CPU':>7}"
    print(header)
    print("-" * len(header))
    for job, label, mb, tool, seconds, cpu, peak, ratio, cpu_ratio in rows:
        print(f"{job:8} {label:22} {mb:6.1f} {tool:20} {seconds:8.3f} {mb / seconds:7.1f} "
              f"{cpu:7.3f} {peak / 1e6:8.1f} {peak / (mb * 1e6):7.2f} "
              f"{'' if ratio is None else f'{ratio:7.3f}'} "
              f"{'' if cpu_ratio is None else f'{cpu_ratio:7.3f}'}")
    print()
    for what, ok, value in checks:
        print(f"{'met   ' if ok else 'MISSED'} {what}: {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
