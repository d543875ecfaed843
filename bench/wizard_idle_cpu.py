"""The idle wizard as a player meets it, ours against an NSIS MUI2 wizard of
the same files, in interleaved rounds under the caller's Wine, display and
Wine server (bench/wizard_vs_nsis.sh sets them up). Per program and round:

- time to the window on screen: from starting the process until its window
  is mapped (both paint their first frame as they are shown);
- idle CPU over S seconds (--seconds) on the start page, 3 s after it
  appeared, as a share of one core: the installer's process, the Wine
  server of the prefix and the X server of the display, each and together;
- working set: the resident set at the end of the idle time (steady) and
  its high-water mark (peak).

Prints medians, with the lowest and highest round of the time to the window
and of the total CPU; asserts nothing.

    python3 bench/wizard_idle_cpu.py [--rounds N] [--seconds S] OURS.exe [NSIS.exe]

The kernel counts CPU time in clock ticks (10 ms): over an idle time of S
seconds a process's figure moves in steps of 1/S % (0.03 % at the default
30 s), fine enough to tell a wizard at 0.9 % from one at 1.1 %.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

SECONDS = 30.0
OURS_TITLE = "Zandor  安装向导"
NSIS_TITLE = "Zandor NSIS"


def cpu_seconds(pid, thread=None):
    """User and system time of a process, or of one of its threads."""
    try:
        with open(f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def processes():
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
        except OSError:
            continue
        if argv:
            yield int(entry), argv


def program_pid(exe):
    """The Wine process running the program: its command line starts with the
    path it was started with. The name alone is not enough on a machine where
    others run copies of the same program."""
    for pid, argv in processes():
        if argv[0] == exe:
            return pid
    return None


def wineserver_pid():
    """The Wine server of $WINEPREFIX: its working folder is named after the
    prefix's device and inode."""
    st = os.stat(os.environ["WINEPREFIX"])
    folder = f"server-{st.st_dev:x}-{st.st_ino:x}"
    for pid, argv in processes():
        if not os.path.basename(argv[0]).startswith("wineserver"):
            continue
        try:
            if os.readlink(f"/proc/{pid}/cwd").endswith(folder):
                return pid
        except OSError:
            continue
    return None


def x_server_pid():
    # A Wine machine's Xvfb took its number itself (scripts/wine-session.sh).
    if os.environ.get("ZANDOR_DISPLAY_PID"):
        return int(os.environ["ZANDOR_DISPLAY_PID"])
    display = os.environ.get("DISPLAY", "")
    for pid, argv in processes():
        if os.path.basename(argv[0]) in ("Xvfb", "Xorg", "X") and display in argv[1:]:
            return pid
    return None


def window_shown(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip() != ""


def measure(exe, title, seconds):
    start = time.monotonic()
    wine = subprocess.Popen(["wine", exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    try:
        deadline = start + 60
        while not window_shown(title):
            if time.monotonic() > deadline:
                sys.exit(f"{exe}: no window captioned {title}")
            time.sleep(0.005)
        shown = time.monotonic() - start
        pid = program_pid(exe)
        server, x = wineserver_pid(), x_server_pid()
        time.sleep(3)  # past start-up: the start page is up and idle
        pids = {"installer": pid, "wineserver": server, "X server": x}
        before = {k: cpu_seconds(p) for k, p in pids.items() if p}
        t0 = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - t0
        cpu = {k: 100 * (cpu_seconds(pids[k]) - v) / elapsed for k, v in before.items()}
        cpu["total"] = sum(cpu.values())
        return {"shown_ms": shown * 1000, "cpu": cpu, "steady": memory_kib(pid, "VmRSS") / 1024,
                "peak": memory_kib(pid, "VmHWM") / 1024}
    finally:
        pid = program_pid(exe)
        if pid:
            os.kill(pid, signal.SIGKILL)
        try:
            wine.wait(timeout=30)
        except subprocess.TimeoutExpired:
            wine.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=SECONDS, help="idle time measured per round")
    parser.add_argument("ours")
    parser.add_argument("nsis", nargs="?")
    args = parser.parse_args()
    kinds = [("ours", args.ours, OURS_TITLE)] + ([("NSIS MUI2", args.nsis, NSIS_TITLE)] if args.nsis else [])
    results = {k[0]: [] for k in kinds}
    for r in range(args.rounds):
        order = kinds if r % 2 == 0 else kinds[::-1]
        for name, exe, title in order:
            results[name].append(measure(exe, title, args.seconds))
    print(f"{args.rounds} rounds, idle {args.seconds:.0f} s each; load average {os.getloadavg()[0]:.1f}")
    for name, rs in results.items():
        def med(f):
            return statistics.median(f(x) for x in rs)
        cpu = {k: med(lambda x, k=k: x["cpu"].get(k, 0.0)) for k in ("installer", "wineserver", "X server", "total")}
        def spread(f):
            values = [f(x) for x in rs]
            return min(values), max(values)
        shown_low, shown_high = spread(lambda x: x["shown_ms"])
        total_low, total_high = spread(lambda x: x["cpu"]["total"])
        print(f"{name:10} window on screen {med(lambda x: x['shown_ms']):6.0f} ms ({shown_low:.0f}-{shown_high:.0f}) | "
              f"idle CPU total {cpu['total']:.2f} % of a core ({total_low:.2f}-{total_high:.2f}; installer "
              f"{cpu['installer']:.2f}, Wine server "
              f"{cpu['wineserver']:.2f}, X server {cpu['X server']:.2f}) | working set steady "
              f"{med(lambda x: x['steady']):.1f} MiB, peak {med(lambda x: x['peak']):.1f} MiB")


if __name__ == "__main__":
    main()
