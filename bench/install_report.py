"""The tables of bench/install_vs_nsis.sh, from the measurements of its
rounds (wall times in microseconds, processor times in seconds, peak working
sets in KiB, each a list of one value per round as one word-separated text).
    install_report.py table BASE OURS NSIS CPU_BASE CPU_OURS CPU_NSIS
        PEAK_BASE PEAK_OURS PEAK_NSIS OURS_SIZE NSIS_SIZE PACKAGE_SIZE
        INFLATED RUNS [FILES]
    install_report.py scale BASE BYTES OURS NSIS PEAK_OURS PEAK_NSIS
    install_report.py wizard BASE OURS WIZARD RUNS
    install_report.py floor BASE OURS FLOOR_MS
Own time is the wall time less the trivial program's start-up (the median of
this run's), for both installers: ours waits no settle time when nothing had
to be stopped, as here."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from stats import median, quantile  # noqa: E402



def numbers(text, scale=1.0):
    return [float(v) / scale for v in text.split()]


def table(base, ours, nsis, cpu_base, cpu_ours, cpu_nsis, peak_base, peak_ours, peak_nsis, ours_size, nsis_size,
          package_size, inflated, runs, files="0"):
    b, o, s = numbers(base, 1000), numbers(ours, 1000), numbers(nsis, 1000)
    files, inflated, runs = int(files), float(inflated), int(runs)
    # One start of the trivial program can take a second on a busy machine:
    # the median start-up of this run is subtracted, not that of the round.
    mb = median(b)
    own_o = [w - mb for w in o]
    own_s = [w - mb for w in s]
    ratio = [x / y for x, y in zip(own_o, own_s)]
    diff = [x - y for x, y in zip(own_o, own_s)]
    rounds = "".join(f" {x:.0f}/{y:.0f}" for x, y in zip(own_o, own_s))
    mo, ms, moo, mos = median(o), median(s), median(own_o), median(own_s)
    if files:
        print(f"\nSilent install of {files} files, {inflated / 1e6:.1f} MB ({runs} rounds, interleaved; ms)")
    else:
        print(f"\nSilent install of {inflated / 1e6:.1f} MB ({runs} rounds, interleaved; ms)")
    print(f"  {'':<34} {'median wall':>13} {'median own':>13}")
    print(f"  {'trivial GUI program (baseline)':<34} {mb:13.0f}")
    print(f"  {'ours (zandor_setup, setup mode 2)':<34} {mo:13.0f} {moo:13.0f}  (wall - baseline)")
    print(f"  {'NSIS 3 (amd64-unicode, zlib, /S)':<34} {ms:13.0f} {mos:13.0f}  (wall - baseline)")
    print(f"  best walls: baseline {min(b):.0f}, ours {min(o):.0f}, NSIS {min(s):.0f}: own ours / NSIS "
          f"{(min(o) - min(b)) / (min(s) - min(b)):.2f}")
    print(f"  own time ours / NSIS: ratio of medians {moo / mos:.2f}; median of per-round ratios {median(ratio):.2f}"
          f" (quartiles {quantile(ratio, 0.25):.2f}-{quantile(ratio, 0.75):.2f}, range {min(ratio):.2f}-"
          f"{max(ratio):.2f})")
    print(f"  own ours - NSIS per round: median {median(diff):+.0f} ms (quartiles {quantile(diff, 0.25):+.0f} to "
          f"{quantile(diff, 0.75):+.0f})")
    print(f"  own ms per round, ours/NSIS:{rounds}")
    if files:
        print(f"  own time per file (medians): ours {moo / files:.3f} ms, NSIS {mos / files:.3f} ms")
    cmb, cmo, cms = (median(numbers(c)) * 1000 for c in (cpu_base, cpu_ours, cpu_nsis))
    print(f"Processor time of the process itself (medians, ms; the Wine server not counted): baseline {cmb:.0f},")
    print(f"  ours {cmo:.0f} (own {cmo - cmb:.0f}), NSIS {cms:.0f} (own {cms - cmb:.0f}): own ours / NSIS "
          f"{(cmo - cmb) / (cms - cmb):.2f}")
    pmb, pmo, pms = (median(numbers(p)) / 1024 for p in (peak_base, peak_ours, peak_nsis))
    print(f"Peak working set (medians, MiB): baseline {pmb:.1f}, ours {pmo:.1f}, NSIS {pms:.1f}: ours - NSIS "
          f"{pmo - pms:+.1f} MiB (bound: NSIS + 16 MiB = {pms + 16:.1f})")
    ours_size, nsis_size, package_size = int(ours_size), int(nsis_size), int(package_size)
    print(f"File sizes: ours {ours_size} bytes (its package {package_size}), NSIS {nsis_size} bytes: ours "
          f"{ours_size / nsis_size:.3f} x NSIS")


def scale(base, size, ours, nsis, peak_ours, peak_nsis):
    """One size of the scale line: "SIZE MB: ours X ms/MB, Y MiB | NSIS X ms/MB, Y MiB"."""
    mb = float(size) / 1e6
    b = median(numbers(base, 1000))
    print(f"{mb:6.1f} MB: ours {(median(numbers(ours, 1000)) - b) / mb:5.1f} ms/MB, "
          f"{median(numbers(peak_ours, 1024)):6.1f} MiB | NSIS {(median(numbers(nsis, 1000)) - b) / mb:5.1f} ms/MB, "
          f"{median(numbers(peak_nsis, 1024)):6.1f} MiB")


def wizard(base, ours, wizard_walls, runs):
    b, o, w = numbers(base, 1000), numbers(ours, 1000), numbers(wizard_walls, 1000)
    mb = median(b)
    silent = [x - mb for x in o]
    ratio = [x / y for x, y in zip(w, silent)]
    rounds = "".join(f" {x:.0f}/{y:.0f}" for x, y in zip(w, silent))
    mw, msi = median(w), median(silent)
    print(f"\nWizard against silent install of the many-files set ({int(runs)} rounds, interleaved; ms, both with the "
          f"wait)")
    print(f"  wizard, click to finish page: median {mw:.0f}; silent, wall - baseline: median {msi:.0f}")
    print(f"  wizard / silent: ratio of medians {mw / msi:.2f}; median of per-round ratios {median(ratio):.2f} "
          f"(range {min(ratio):.2f}-{max(ratio):.2f})")
    print(f"  ms per round, wizard/silent:{rounds}")


def floor(base, ours, floor_ms):
    """Ours' own time against the platform's floor (bench/floor_write.cpp),
    and ours' wall time as it is."""
    b, o, f = numbers(base, 1000), numbers(ours, 1000), numbers(floor_ms)
    own = [w - median(b) for w in o]
    print(f"  platform floor (each folder once; one open, one write, one close a file, from memory): median "
          f"{median(f):.0f} ms (best {min(f):.0f}, {len(f)} runs)")
    print(f"  ours: median wall {median(o):.0f} ms, own {median(own):.0f} ms (wall - baseline): own / "
          f"floor {median(own) / median(f):.2f}; wall / floor {median(o) / median(f):.2f}")


if __name__ == "__main__":
    commands = {"table": table, "scale": scale, "wizard": wizard, "floor": floor}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])
