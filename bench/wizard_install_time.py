#!/usr/bin/env python3
"""Times one interactive install: starts the installer EXE (setup mode 1) under
Wine, waits for its start page, clicks the one-click install button the way
the end-to-end tests do (xdotool on the Xvfb display) and prints the
microseconds from the click to the finish page, as the wizard's state
message reports it (wintool waitpage, asked every 20 ms). Then closes the
wizard and waits for the installer to end. Fails when a step does not happen
within its bound. Usage: wizard_install_time.py EXE TIMEOUT_S

Runs with the environment of the end-to-end tests (ZANDOR_BUILD_DIR,
ZANDOR_SOURCE_DIR, ZANDOR_DEMO_DIR, WINEPREFIX, DISPLAY) and their helpers."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
from test_wizard import FINISH_PAGE, ONE_CLICK, START_PAGE, click, wizard  # noqa: E402


def main():
    exe, timeout = sys.argv[1], float(sys.argv[2])
    installer = harness.Installer(exe, {"ZANDOR_DEMO_QUIET": "1"})
    try:
        harness.wait_until(lambda: harness.x_windows(harness.WIZARD_TITLE, viewable=True), 60,
                           what="the wizard on the screen")
        harness.wait_until(lambda: isinstance(s := wizard(), tuple) and s.page == START_PAGE, 60,
                           what="the wizard's start page")
        # The waiter starts before the click, so its own start is not timed
        # (the install takes far longer than that start).
        waiter = subprocess.Popen([harness.WINE, harness.WINTOOL, "waitpage", str(FINISH_PAGE), str(int(timeout))],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=harness.wine_env())
        start = time.monotonic_ns()
        click(ONE_CLICK)
        code = waiter.wait(timeout=timeout + 60)
        elapsed_us = (time.monotonic_ns() - start) // 1000
        if code != 0:
            raise AssertionError(f"no finish page within {timeout} s (wizard: {wizard()})")
        state = wizard()
        if not isinstance(state, tuple) or state.phase != "done":
            raise AssertionError(f"the finish page came without a finished install: {state}")
        harness.wintool("close", harness.WIZARD_CLASS)
        if installer.wait(60) != 0:
            raise AssertionError(f"the installer ended with {installer.process.returncode}")
        print(elapsed_us)
    finally:
        installer.kill()


main()
