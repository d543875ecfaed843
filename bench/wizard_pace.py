"""The wizard's pace, run by bench/wizard_pace.sh (which sets up Wine, the
display and the environment of tests/e2e/harness.py).

The longest wait: during a one-click install of a package with one 256 MB
   file beside a thousand small ones, the wizard is asked every 50 ms to
   answer, as Windows' hang detection asks (WM_NULL through
   SendMessageTimeout, then its install phase); printed: the longest time an
   answer took, overall and per phase.
(The wizard's install time against the silent one is measured by
bench/install_vs_nsis.sh with bench/wizard_install_time.py.)
"""

import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import harness  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "3"))
WORK = os.path.join(harness.BUILD_DIR, "..", "bench-wizard")
MKPAYLOAD = os.path.join(harness.BUILD_DIR, "host-tools", "mkpayload")
WIZARD_CONFIG = b"[config]\r\nsetupmode=1\r\nareaid=160\r\n"


def small_files(folder, count, rng):
    """count files of 2 to 50 KB, half of them compressible text, in folders
    four to seven deep."""
    for i in range(count):
        depth = rng.randint(4, 7)
        parts = [f"d{rng.randint(0, 5)}" for _ in range(depth - 1)]
        path = os.path.join(folder, *parts)
        os.makedirs(path, exist_ok=True)
        size = rng.randint(2 << 10, 50 << 10)
        data = rng.randbytes(size) if i % 2 else (f"line {i} " * (size // 8 + 1)).encode()[:size]
        with open(os.path.join(path, f"f{i}.dat"), "wb") as f:
            f.write(data)


def package(name, make):
    """The package of a client folder made by make(folder), kept between runs."""
    out = os.path.join(WORK, name + ".bin")
    if os.path.exists(out):
        return out
    client = os.path.join(WORK, name)
    shutil.rmtree(client, ignore_errors=True)
    os.makedirs(client)
    for exe in ("zandor.exe", "zdtip.exe"):
        shutil.copyfile(os.path.join(harness.DEMO_DIR, exe), os.path.join(client, exe))
    make(client)
    subprocess.run([MKPAYLOAD, "-o", out + ".part", client], check=True, stdout=subprocess.DEVNULL)
    os.replace(out + ".part", out)
    shutil.rmtree(client)
    return out


def large(client):
    rng = random.Random(7)
    block = rng.randbytes(1 << 20).translate(bytes(65 + b % 16 for b in range(256)))
    with open(os.path.join(client, "large.dat"), "wb") as f:
        for _ in range(256):
            f.write(block)
    small_files(os.path.join(client, "small"), 1000, rng)


def installer(package_path, config, tag):
    exe = os.path.join(WORK, f"setup_{os.path.basename(package_path)}_{tag}.exe")
    if not os.path.exists(exe):
        shutil.copyfile(harness.INSTALLER, exe)
        ini = exe + ".ini"
        with open(ini, "wb") as f:
            f.write(config)
        harness.wintool("setres", harness.winpath(exe), "SETUP_CONFIG", harness.winpath(ini))
        harness.attach_package(exe, package_path)
    return exe


def clean():
    folder = os.path.join(harness.shell_folder("programfiles"), "zandor")
    shutil.rmtree(folder, ignore_errors=True)
    harness.reg_delete(harness.PRODUCT_KEY)
    harness.wine("taskkill", "/f", "/im", "zandor.exe", check=False)
    harness.wine("taskkill", "/f", "/im", "zdtip.exe", check=False)


def wizard_run(exe):
    """One one-click install by the wizard: [(ms the answer took, phase)] of
    the probes and the seconds from the key to the end of the sequence."""
    clean()
    process = subprocess.Popen([harness.WINE, exe], env=harness.wine_env({"ZANDOR_DEMO_QUIET": "1"}),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        harness.wait_until(lambda: (s := harness.window_state()) and s[0] == "visible", 60, what="the wizard")
        probe = subprocess.Popen([harness.WINE, harness.WINTOOL, "probe", "50", "60000"], stdout=subprocess.PIPE,
                                 env=harness.wine_env(), text=True)
        assert probe.stdout.readline().strip() == "ready"
        began = time.monotonic()
        harness.press_key(harness.WIZARD_TITLE, "Return")
        out, _ = probe.communicate(timeout=900)
        took = time.monotonic() - began
        harness.wintool("close", harness.WIZARD_CLASS)
        process.wait(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
    rows = [(int(ms), phase) for ms, phase in (line.split("\t") for line in out.splitlines())]
    return rows, took


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def main():
    os.makedirs(WORK, exist_ok=True)
    large_exe = installer(package("large", large), WIZARD_CONFIG, "wizard")
    print(f"longest wait of the wizard during a one-click install (256 MB file + 1000 small ones), "
          f"{RUNS} rounds, load {load()}")
    for round_number in range(RUNS):
        rows, took = wizard_run(large_exe)
        by_phase = {}
        for ms, phase in rows:
            by_phase[phase] = max(by_phase.get(phase, 0), ms)
        unanswered = sum(1 for ms, _ in rows if ms < 0)
        longest = max(ms for ms, _ in rows)
        print(f"   round {round_number + 1}: longest {longest} ms over {len(rows)} probes ({unanswered} not answered "
              f"within 60 s), install {took:.1f} s; per phase: " +
              ", ".join(f"{p} {ms} ms" for p, ms in by_phase.items()))
    clean()


if __name__ == "__main__":
    main()
