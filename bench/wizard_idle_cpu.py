"""CPU used by the idle wizard start page while its background animation
plays: the installer's CPU time (from /proc) over 10 seconds, as a share of
one core. Runs the built installer under the caller's Wine and display
(see scripts/wine-env.sh); prints, asserts nothing.

    python3 bench/wizard_idle_cpu.py [build/win64/zandor_setup.exe]
"""

import os
import subprocess
import sys
import time

SECONDS = 10.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def installer_pid(name):
    """The Wine process running the installer (its command line names it)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and argv[0].decode(errors="replace").endswith(name):
            return int(entry)
    return None


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "win64", "zandor_setup.exe")
    wine = subprocess.Popen(["wine", exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        pid = None
        while pid is None and time.monotonic() < deadline:
            time.sleep(0.5)
            pid = installer_pid(os.path.basename(exe))
        if pid is None:
            sys.exit("the installer did not start")
        time.sleep(3)  # past start-up: the start page is up and animating
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(SECONDS)
        used, elapsed = cpu_seconds(pid) - before, time.monotonic() - start
        print(f"idle start page with animation: {used:.2f} s CPU in {elapsed:.1f} s = "
              f"{100 * used / elapsed:.1f} % of one core")
    finally:
        subprocess.run(["wine", os.path.join(os.path.dirname(exe), "e2e-tools", "wintool.exe"), "close",
                        "TMain_Frm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wine.wait(timeout=30)
        except subprocess.TimeoutExpired:
            wine.kill()


if __name__ == "__main__":
    main()
