"""The wizard keeps answering through the long phases of an install: a
package with a 256 MB file, a client program to stop, and a probe asking
the window to answer every 50 ms as the system's hang detection does. A file of its own: the package takes a while
to make."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_wizard import FINISH_PAGE, ONE_CLICK, WizardTestCase, click, large_package  # noqa: E402

class Responsiveness(WizardTestCase):
    # Far beyond what a window that answers takes, and far below the whole
    # phase a blocked one would keep it waiting.
    PROBE_LIMIT_MS = 5000

    def test_the_window_answers_through_every_long_phase(self):
        exe = self.make_installer()
        harness.attach_package(exe, large_package(self.sandbox, 256))
        # A client program to be stopped: the settle wait lasts until it has
        # ended, which is too short a phase to be sure of a probe in it.
        tip = harness.start_client_program("zdtip.exe", os.path.join(self.sandbox, "running"))
        self.addCleanup(tip.kill)

        self.open_wizard(exe)
        # Asks as the system's hang detection does, every 50 ms, from the
        # click to the end of the sequence.
        probe = subprocess.Popen([harness.WINE, harness.WINTOOL, "probe", "50", str(self.PROBE_LIMIT_MS)],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                 env=harness.wine_env(), text=True)
        self.addCleanup(lambda: probe.poll() is None and (probe.kill(), probe.wait()))
        self.assertEqual(probe.stdout.readline().strip(), "ready")
        click(ONE_CLICK)
        out, _ = probe.communicate(timeout=500)
        probes = [(int(took), phase) for took, phase in (line.split("\t") for line in out.splitlines())]

        self.assertEqual([p for p in probes if p[0] < 0], [],
                         f"probes not answered within {self.PROBE_LIMIT_MS} ms (longest answered wait "
                         f"{max(took for took, _ in probes)} ms)")
        answered_in = {phase for _, phase in probes}
        for phase in ("verifying", "extracting"):
            self.assertIn(phase, answered_in, f"the window answered in no probe during {phase}: {answered_in}")
        self.wait_for_state(FINISH_PAGE)
        self.assertEqual(os.path.getsize(os.path.join(self.install_dir, "large.dat")), 256 << 20)
        self.close_wizard()
        self.assertEqual(self.installer.wait(), 0)


if __name__ == "__main__":
    harness.main()
