"""The wizard on screens of more pixels per inch: the machine's prefix set to
120, 144 and then 192 (Wine's LogPixels), on a screen large enough for the 2x
window. The window grows to the scale, a click where a button lies at that
scale presses it, and at 2x the buttons and the first page's background show
the 2x art, not the 1x art stretched."""
# machine: --screen 2048x1536

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import WIZARD_TITLE, wait_until  # noqa: E402
from test_wizard import (CUSTOM, CUSTOM_LAYOUT, FINISH_PAGE, ONE_CLICK, RETRY_ADVICE, START_PAGE,  # noqa: E402
                         WizardTestCase, dialog_texts, folder_lines, set_folder_text)

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
ART = os.path.join(harness.SOURCE_DIR, "res", "art")
# Blocks of the window at 96 pixels per inch (left, top, right, bottom), the
# pictures they show (1x, 2x, both drawn at that block's top-left corner) and
# where the block lies in them:
# - a piece of the main button's face (QzButton1 at (166, 382)), left of its caption;
# - the window title drawn into the first page's background (which covers
#   the window exactly), its first letters; the animation never
#   reaches this corner (its later frames lie 39 rows and more below the
#   top at 1x, 42 at 2x), so it shows frame 0.
ART_BLOCKS = {
    "main button": ((176, 384, 226, 398), "button_main.png", (10, 2)),
    "title": ((12, 6, 60, 26), "page1_background.gif[0]", (12, 6)),
}


def raw_pixels(png, crop, channels):
    """The pixels of a block (left, top, width, height) of a PNG file, rows of
    rgb or rgba bytes."""
    left, top, width, height = crop
    out = subprocess.run(["convert", png, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8",
                          f"{channels}:-"], capture_output=True, check=True, timeout=60).stdout
    size = len(channels)
    return [[tuple(out[(y * width + x) * size:(y * width + x + 1) * size]) for x in range(width)]
            for y in range(height)]


def scaled(point, dpi):
    return tuple((v * dpi + 48) // 96 for v in point)


class HighDpi(WizardTestCase):
    def tearDown(self):
        super().tearDown()
        harness.wine("reg", "delete", DESKTOP_KEY, "/v", "LogPixels", "/f", check=False)

    def test_window_clicks_and_art_follow_the_scale(self):
        for dpi in (120, 144, 192):
            with self.subTest(dpi=dpi):
                harness.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
                self.open_wizard()
                _, _, width, height = harness.window_geometry(WIZARD_TITLE)
                self.assertEqual((width, height), scaled((680, 480), dpi))

                # The custom button where it lies at this scale.
                x, y = harness.window_geometry(WIZARD_TITLE)[:2]
                at = scaled(CUSTOM, dpi)
                subprocess.run(["xdotool", "mousemove", "--sync", str(x + at[0]), str(y + at[1]), "click", "1"],
                               check=True, timeout=30)
                self.assertTrue(self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)[2], "the folder box is shown")
                harness.screenshot(f"wizard-custom-{dpi}dpi", WIZARD_TITLE)
                if dpi == 192:
                    self.assert_shows_2x_art()
                self.close_wizard()
                self.assertEqual(self.installer.wait(), 1, "closed before installing")

    def test_the_folder_lines_the_question_and_the_finish_page_at_2x(self):
        dpi = 192
        harness.wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
        self.hold_client_file()
        self.open_wizard()
        self.click_scaled(CUSTOM, dpi)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        set_folder_text("C:\\con")
        wait_until(lambda: folder_lines()[1] == "文件夹名称不能是系统保留的设备名（如 CON、NUL、COM1）。",
                   what="the device name's reason", seen=folder_lines)
        harness.screenshot(f"wizard-folder-refused-{dpi}dpi", WIZARD_TITLE)
        set_folder_text("C:\\Program Files\\zandor")
        wait_until(lambda: folder_lines()[1].startswith("需要空间："), what="the room on the drive", seen=folder_lines)
        harness.screenshot(f"wizard-custom-lines-{dpi}dpi", WIZARD_TITLE)
        self.click_scaled(CUSTOM, dpi)  # "返回"
        self.wait_for_state(START_PAGE)
        self.click_scaled(ONE_CLICK, dpi)
        wait_until(lambda: harness.x_windows(harness.SYSTEM_PROMPT), timeout=60, what="the question about the held file")
        wait_until(lambda: RETRY_ADVICE in dialog_texts(harness.SYSTEM_PROMPT), what="the question's texts")
        harness.screenshot(f"wizard-unwritten-question-{dpi}dpi", WIZARD_TITLE)
        harness.press_key(harness.SYSTEM_PROMPT, "Escape")  # "忽略"
        self.wait_for_state(FINISH_PAGE)
        self.assertIn("安装完成，但有文件未能写入", dialog_texts(harness.WIZARD_CLASS))
        harness.screenshot(f"wizard-finish-unwritten-{dpi}dpi", WIZARD_TITLE)
        self.close_wizard()
        self.assertEqual(self.installer.wait(), 5)

    def click_scaled(self, spot, dpi):
        x, y = harness.window_geometry(WIZARD_TITLE)[:2]
        at = scaled(spot, dpi)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + at[0]), str(y + at[1]), "click", "1"], check=True,
                       timeout=30)

    def assert_shows_2x_art(self):
        """Each block's opaque pixels are its 2x art's, and differ from what
        the 1x art stretched would give."""
        shot = os.path.join(tempfile.mkdtemp(dir=self.sandbox), "window.png")
        x, y, width, height = harness.window_geometry(WIZARD_TITLE)
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", shot],
                       check=True, timeout=60)
        for what, ((left, top, right, bottom), picture, (art_left, art_top)) in ART_BLOCKS.items():
            with self.subTest(block=what):
                block = (2 * art_left, 2 * art_top, 2 * (right - left), 2 * (bottom - top))
                art = raw_pixels(os.path.join(ART, "2x", picture), block, "rgba")
                small = raw_pixels(os.path.join(ART, picture), (art_left, art_top, right - left, bottom - top),
                                   "rgba")
                screen = raw_pixels(shot, (2 * left, 2 * top, *block[2:]), "rgb")
                worst_2x = 0
                worst_1x = 0
                for row in range(block[3]):
                    for column in range(block[2]):
                        pixel = art[row][column]
                        if pixel[3] != 255:
                            continue  # blended with what lies under it
                        shown = screen[row][column]
                        stretched = small[row // 2][column // 2]
                        worst_2x = max(worst_2x, max(abs(a - b) for a, b in zip(pixel[:3], shown)))
                        worst_1x = max(worst_1x, max(abs(a - b) for a, b in zip(stretched[:3], shown)))
                self.assertLessEqual(worst_2x, 2, f"the {what} shows the 2x art")
                self.assertGreater(worst_1x, 16, f"the 1x art stretched would look different at the {what}")


if __name__ == "__main__":
    harness.main()
