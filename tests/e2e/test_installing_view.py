"""The installing views as the player and a screen reader see them: the step,
its percent and the sizes on the one-click and the custom path alike, at 96
and 192 pixels per inch; and an install an earlier run left unfinished,
completed with the window shown. What the views say is what a screen reader
reads in the wizard (e2e/tools/accessible_tree.cpp), read while the run is
held by the cancel question, so what is read stands still."""
# machine: --screen 2048x1536

import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SYSTEM_PROMPT, WIZARD_TITLE, wait_until, winpath  # noqa: E402
from test_dpi import DESKTOP_KEY, scaled  # noqa: E402
from test_wizard import (CLOSE, CUSTOM, FINISH, FINISH_PAGE, INSTALLING_LAYOUT, ONE_CLICK, PHASES,  # noqa: E402
                         START_PAGE, WizardTestCase, click, wizard)

ACCESSIBLE_TREE = os.path.join(harness.BUILD_DIR, "e2e-tools", "accessible_tree.exe")
MARK = "Install.incomplete"
REPAIRING = "上次安装未完成，正在修复…"
# The step each phase is shown as.
STEP_TEXT = {"verifying": "正在校验安装包…", "stopping": "正在安装…", "extracting": "正在安装…",
             "linking": "正在创建快捷方式…"}
FINISHING = "正在完成安装…"
# The large package: 256 MiB of data and the demo's two programs.
SIZES = re.compile(r"^\d+\.\d MB / 25[6-9]\.\d MB$")


def screen_texts():
    """(role, name, value) of each thing a screen reader reads in the wizard;
    [] while it cannot be asked."""
    code, out = harness.wine(ACCESSIBLE_TREE, check=False)
    if code != 0:
        return []
    return [tuple((line.split("\t") + ["", ""])[:3]) for line in out.splitlines() if line.strip()]


def steady_texts():
    """What the screen reader reads once two reads in a row agree."""
    def agreed():
        first = screen_texts()
        return first and first == screen_texts() and first
    return wait_until(agreed, what="the wizard's texts to stand still")


def click_at(dpi, *spots):
    """Clicks spots of the 96 DPI layout where they lie at this scale."""
    click(*(scaled(spot, dpi) for spot in spots))


class InstallingViewCase(WizardTestCase):
    def tearDown(self):
        super().tearDown()
        harness.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)

    def set_dpi(self, dpi):
        if dpi == 96:
            harness.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)
        else:
            harness.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")

    def hold(self, dpi):
        """The close button: the cancel question holds the run. Returns the
        wizard's state and what it reads, both standing still, or None when
        the run had ended (the finish page came instead)."""
        click_at(dpi, CLOSE)
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT) or getattr(wizard(), "page", None) == FINISH_PAGE,
                   what="the cancel question")
        if not harness.x_windows(SYSTEM_PROMPT):
            return None
        texts = steady_texts()
        return wizard(), texts

    def hold_while_unpacking(self, dpi):
        """As the unpacking begins, the run held; see hold."""
        wait_until(lambda: PHASES.index(getattr(wizard(), "phase", "none")) >= PHASES.index("extracting"),
                   timeout=120, interval=0.02, what="the unpacking to begin")
        held = self.hold(dpi)
        self.assertIsNotNone(held, "the run was under way when the close button was pressed")
        return held

    def picture_with_time_left(self, dpi, name):
        """Goes on (否) until the time left shows, then holds the run again
        for the picture; a run that ends its unpacking first is pictured as
        it was held before."""
        self.screenshot_under_question(name)
        harness.press_key(SYSTEM_PROMPT, "n")
        wait_until(lambda: not harness.x_windows(SYSTEM_PROMPT), what="the question to close")
        wait_until(lambda: any(t[1].startswith("剩余时间") for t in screen_texts())
                   or PHASES.index(getattr(wizard(), "phase", "done")) > PHASES.index("extracting"), timeout=120,
                   interval=0.05, what="the time left or the unpacking's end")
        if getattr(wizard(), "phase", None) == "extracting" and self.hold(dpi):
            self.screenshot_under_question(name)

    def assert_view_tells(self, state, texts):
        """The step and its percent, as the label and as the bar, and the sizes
        while unpacking; the steps after it with a full bar."""
        bars = [t for t in texts if t[0] == "progress"]
        self.assertEqual(len(bars), 1, texts)
        _, bar_name, bar_value = bars[0]
        step = STEP_TEXT.get(state.phase, FINISHING)
        self.assertEqual(bar_name, step, "the bar is named by its step")
        lines = [t[1] for t in texts if t[0] == "text"]
        if state.phase == "extracting":
            percent = re.fullmatch(r"(\d+)%", bar_value)
            self.assertIsNotNone(percent, bar_value)
            self.assertIn(f"{step}  {percent.group(1)}%", lines)
            self.assertTrue(any(SIZES.match(line) for line in lines), lines)
        else:
            # The unpacking ended before the question came: the bar is full.
            self.assertIn(step, lines)
            self.assertEqual(bar_value, "100%")

    def screenshot_under_question(self, name):
        """The wizard as it stands, the question moved out of its way."""
        _, y, _, height = harness.window_geometry(WIZARD_TITLE)
        harness.wintool("move", SYSTEM_PROMPT, "0", str(y + height + 8))
        harness.wintool("redraw", harness.WIZARD_CLASS)
        # Painted and sent to the X server once the wizard's thread has been
        # back in its loop: it answers a message sent after the repaint.
        wait_until(lambda: isinstance(wizard(), tuple), what="the wizard to answer after its repaint")
        harness.screenshot(name, WIZARD_TITLE)

    def go_on_to_the_finish(self, dpi, folder):
        """否 if asked: the install goes on; the finish page starts the client."""
        if harness.x_windows(SYSTEM_PROMPT):
            harness.press_key(SYSTEM_PROMPT, "n")
        self.wait_for_state(FINISH_PAGE, timeout=300)
        self.assertEqual(os.path.getsize(os.path.join(folder, "large.dat")), 256 << 20)
        self.assertFalse(os.path.exists(os.path.join(folder, MARK)))
        click_at(dpi, FINISH)
        self.assertEqual(self.installer.wait(), 0)


class BothPathsTalk(InstallingViewCase):
    def test_the_one_click_and_the_custom_view_tell_step_percent_and_sizes(self):
        exe = self.slow_installer()
        for dpi in (96, 192):
            for path in ("one-click", "custom"):
                with self.subTest(dpi=dpi, path=path):
                    self.reset_machine()
                    self.reset_files()
                    self.set_dpi(dpi)
                    self.open_wizard(exe)
                    click_at(dpi, *((ONE_CLICK,) if path == "one-click" else (CUSTOM, ONE_CLICK)))
                    state, texts = self.hold_while_unpacking(dpi)
                    self.assertEqual(state.page, START_PAGE if path == "one-click" else 2)
                    self.assert_view_tells(state, texts)
                    suffix = "" if dpi == 96 else f"-{dpi}dpi"
                    self.picture_with_time_left(
                        dpi, ("wizard-installing-progress" if path == "one-click"
                              else "wizard-custom-installing-progress") + suffix)
                    self.go_on_to_the_finish(dpi, self.install_dir)


class RepairInSight(InstallingViewCase):
    def test_an_unfinished_install_is_completed_with_the_window_shown(self):
        exe = self.slow_installer()
        for dpi in (96, 192):
            with self.subTest(dpi=dpi):
                self.reset_machine()
                self.reset_files()
                self.set_dpi(dpi)
                # A client as new as the package, but not whole: an earlier
                # run left its mark.
                folder = self.install_client("1.0.0.5")
                with open(os.path.join(folder, MARK), "wb") as f:
                    f.write(b"")
                self.installer = self.start(exe)
                self.wait_for_wizard("visible", timeout=60)
                # At once, the installing view over the installed folder.
                state = self.wait_for_phase("verifying")
                self.assertEqual((state.page, state.layout), (START_PAGE, INSTALLING_LAYOUT))
                self.assertEqual(state.folder.rstrip("\\"), winpath(folder))
                state, texts = self.hold_while_unpacking(dpi)
                self.assertIn(REPAIRING, [t[1] for t in texts])
                self.assert_view_tells(state, texts)
                self.picture_with_time_left(dpi, "wizard-repair" + ("" if dpi == 96 else f"-{dpi}dpi"))
                self.go_on_to_the_finish(dpi, folder)
                self.assertFalse(os.path.exists(os.path.join(self.install_dir, "large.dat")),
                                 "installed where the earlier install was")


if __name__ == "__main__":
    harness.main()
