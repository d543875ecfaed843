"""The wizard as a player uses it: the real installer under Wine and Xvfb,
clicked with xdotool; what it shows read from its real windows (the folder
box's EDIT window, the wizard's answer to its state message), what it did read
from files, registry, reports and the demo programs' start records."""

import collections
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import RUN_KEY, SYSTEM_PROMPT, WIZARD_TITLE, reg_query, wait_until, winpath  # noqa: E402
from test_install import InstallTestCase  # noqa: E402

PATH_ERROR_CAPTION = "提示信息"
PATH_ERROR_TEXT = "安装路径错误，请选择！"
# The last sentence of the question about files that cannot be written.
RETRY_ADVICE = "请关闭占用它们的程序后点“重试”，或点“忽略”跳过这些文件继续安装。"
HOLD_FILE = os.path.join(harness.BUILD_DIR, "e2e-tools", "hold_file.exe")
MKPAYLOAD = os.path.join(harness.BUILD_DIR, "host-tools", "mkpayload")

# Where the wizard's controls lie, in window coordinates (their centres).
ONE_CLICK = (303, 418)      # QzButton1: "一键安装" / "开始安装"
CUSTOM = (469, 431)         # QzButton2: "自定义" / "返回"
CLOSE = (668, 15)           # the corner close button of every 680 x 480 page
AUTORUN_BOX = (292, 358)    # RzCheckBox1 on the finish page
FINISH = (340, 418)         # QzButton5 on the finish page
CANCEL = (342, 422)         # QzButton6 on the custom path's installing page
BACKGROUND = (120, 120)     # a spot of page 1's background with nothing on it

START_PAGE, CUSTOM_PAGE, FINISH_PAGE = 0, 2, 3
ONE_CLICK_LAYOUT, CUSTOM_LAYOUT, INSTALLING_LAYOUT = 0, 1, 2


# The install sequence's phases in their order; "none" before it ran.
PHASES = ("none", "verifying", "stopping", "extracting", "linking", "registering", "reporting", "launching",
          "configuring", "pinning", "done")
WizardState = collections.namedtuple("WizardState", "page layout box_shown folder phase")


def wizard():
    """None without a wizard, "busy" while it handles no messages, else a
    WizardState."""
    text = harness.wintool("wizard")[1].rstrip("\r\n")
    if text in ("none", "busy"):
        return None if text == "none" else "busy"
    page, layout, shown, phase, folder = (text.split("\t") + [""])[:5]
    return WizardState(int(page), int(layout), shown == "1", folder, phase)


def window_origin():
    return harness.window_geometry(WIZARD_TITLE)[:2]


def click(*spots):
    """Clicks the spots in turn, in one go: the later clicks wait in the
    wizard's queue while it handles the first."""
    # A press at the same place within the double-click time is a double
    # click, which a button takes as no second click: the next click waits.
    time.sleep(max(0.0, click.last + DOUBLE_CLICK_S - time.monotonic()))
    x, y = window_origin()
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True, check=True,
                         timeout=30).stdout
    fields = dict(line.split("=", 1) for line in out.split())
    pointer = (int(fields["X"]), int(fields["Y"]))
    args = []
    for at in spots:
        target = (x + at[0], y + at[1])
        # "--sync" waits for the pointer to move: where it already is, it
        # would wait for a motion that never comes.
        if target != pointer:
            args += ["mousemove", "--sync", str(target[0]), str(target[1])]
        args += ["click", "1"]
        pointer = target
    subprocess.run(["xdotool", *args], check=True, timeout=30)
    click.last = time.monotonic()


# Wine's double-click time is Windows' default of 500 ms.
DOUBLE_CLICK_S = 0.6
click.last = 0.0


def press(key):
    harness.press_key(WIZARD_TITLE, key)


def set_folder_text(text):
    harness.wintool("wizardtext", text)


def dialog_texts(caption):
    return harness.wintool("dialogtext", caption)[1].splitlines()


def folder_lines():
    """The two lines under the custom layout's folder box: ("安装到：…", the
    room or why the folder cannot be used); empty texts while not shown."""
    texts = dialog_texts(harness.WIZARD_CLASS)
    for i, text in enumerate(texts):
        if text.startswith("安装到："):
            return text, texts[i + 1] if i + 1 < len(texts) else ""
    return "", ""


def large_package(folder, megabytes):
    """A package of the demo client and one file of the given size, whose
    bytes compress to about half (sixteen symbols, no repeat within zlib's
    window); its path."""
    import random
    client = os.path.join(folder, "large_client")
    for name in ("zandor.exe", "zdtip.exe"):
        harness.copy_demo_program(name, client)
    block = random.Random(7).randbytes(1 << 20).translate(bytes(65 + b % 16 for b in range(256)))
    with open(os.path.join(client, "large.dat"), "wb") as f:
        for _ in range(megabytes):
            f.write(block)
    package = os.path.join(folder, "large_package.bin")
    subprocess.run([MKPAYLOAD, "-o", package, client], check=True, stdout=subprocess.DEVNULL, timeout=300)
    return package


class WizardTestCase(InstallTestCase):
    def setUp(self):
        super().setUp()
        self.installer = None

    def open_wizard(self, exe=None):
        self.installer = self.start(exe or self.make_installer())
        self.wait_for_wizard("visible")
        return wait_until(lambda: isinstance(s := wizard(), tuple) and s, what="the wizard's state")

    def wait_for_state(self, page, layout=None, timeout=60):
        return wait_until(lambda: isinstance(s := wizard(), tuple) and s[0] == page and
                          (layout is None or s[1] == layout) and s, timeout, what=f"page {page} layout {layout}")

    def wait_for_phase(self, phase, timeout=60):
        """Until the install sequence has reached the phase (or gone past it:
        phases only move on, so a later look cannot miss it)."""
        return wait_until(lambda: isinstance(s := wizard(), tuple) and PHASES.index(s.phase) >= PHASES.index(phase)
                          and s, timeout, what=f"the install to reach {phase}")

    def slow_installer(self):
        """An installer whose package takes a few seconds to put in."""
        exe = self.make_installer()
        harness.attach_package(exe, large_package(self.sandbox, 256))
        return exe

    def hold_client_file(self):
        """The package's zandor.exe, held open by another process; returns
        that process."""
        relative = next(e[0] for e in self.package if e[1] != "appdata" and e[0].endswith("zandor.exe"))
        self.held_relative = relative
        held = os.path.join(self.install_dir, *relative.split("\\"))
        os.makedirs(os.path.dirname(held), exist_ok=True)
        ready = os.path.join(self.sandbox, "held.ready")
        holder = subprocess.Popen([harness.WINE, HOLD_FILE, winpath(held), winpath(ready)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=harness.wine_env())
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        wait_until(lambda: os.path.exists(ready), what="the file to be held")
        return holder

    def programs_started(self):
        return [start["program"] for start in self.demo_starts()]

    def install_reports(self):
        return [e for e in self.server.events() if e[0] == "/soft/install"]


class OneClickInstall(WizardTestCase):
    def test_start_page_installs_then_finish_starts_the_client_with_autorun(self):
        page, layout, box_shown, folder, phase = self.open_wizard()
        self.assertEqual(phase, "none")
        self.assertEqual((page, layout, box_shown), (START_PAGE, ONE_CLICK_LAYOUT, False))
        self.assertEqual(folder, harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor")
        harness.screenshot("wizard-start", WIZARD_TITLE)

        click(ONE_CLICK)
        self.wait_for_phase("extracting")
        harness.screenshot("wizard-installing-begins", WIZARD_TITLE)
        self.assertEqual(self.wait_for_state(FINISH_PAGE).phase, "done")
        harness.screenshot("wizard-finish", WIZARD_TITLE)

        self.assert_package_installed(self.install_dir)
        wait_until(lambda: "zdtip.exe" in self.programs_started(), what="the tip program's start")
        tip = [s for s in self.demo_starts() if s["program"] == "zdtip.exe"]
        self.assertEqual([s["args"] for s in tip], ["Zandor"])
        self.assertNotIn("zandor.exe", self.programs_started())
        self.assertEqual(len(wait_until(self.install_reports, what="the install report")), 1)
        self.assertTrue(self.installer.running(), "the finish page waits for the player")

        click(AUTORUN_BOX)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        wait_until(lambda: {"zandor.exe", "ZdHelper.exe"} <= set(self.programs_started()),
                   what="the client and its helper")
        self.assertIsNotNone(reg_query(RUN_KEY, "Zandor"))

    def test_the_corner_close_button_ends_the_wizard_without_installing(self):
        self.open_wizard()
        click(CLOSE)
        self.assertEqual(self.installer.wait(), 1, "the player ended the run before installing")
        self.assertFalse(os.path.exists(self.install_dir))


class CustomInstall(WizardTestCase):
    def setUp(self):
        super().setUp()
        # Drive D: of the prefix, mapped onto a folder of the sandbox.
        self.drive_target = tempfile.mkdtemp(dir=self.sandbox)
        self.drive_link = os.path.join(os.environ.get("WINEPREFIX", os.path.join(harness.SOURCE_DIR, "build",
                                                                                  "wineprefix")), "dosdevices", "d:")
        if os.path.lexists(self.drive_link):
            self.skipTest("drive D: of the prefix is in use")
        os.symlink(self.drive_target, self.drive_link)
        self.addCleanup(os.remove, self.drive_link)

    def test_custom_layout_switches_back_and_forth(self):
        self.open_wizard()
        click(CUSTOM)
        _, layout, box_shown, _, _ = self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        self.assertTrue(box_shown)
        harness.screenshot("wizard-custom", WIZARD_TITLE)
        click(CUSTOM)  # now "返回"
        self.assertFalse(self.wait_for_state(START_PAGE, ONE_CLICK_LAYOUT)[2])

    def test_a_bad_folder_shows_the_path_error_with_its_reason_and_changes_nothing(self):
        # A file where a folder of the typed path would be.
        in_the_way = os.path.join(self.drive_target, "blocked")
        with open(in_the_way, "wb"):
            pass
        self.open_wizard()
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        # Each refused folder with the sentence that says why.
        cases = (("", "请输入安装路径。"),
                 ("Q:\\Games\\", "找不到该驱动器，请选择存在的磁盘。"),
                 ("games", "安装路径必须以盘符开头，例如 D:\\Games。"),
                 ("\\\\server\\share", "不能安装到网络路径，请选择本机磁盘上的文件夹。"),
                 ("D:\\games \\", "文件夹名称不能以空格或句点结尾。"),
                 ("D:\\games.", "文件夹名称不能以空格或句点结尾。"),
                 ("D:\\con", "文件夹名称不能是系统保留的设备名（如 CON、NUL、COM1）。"),
                 ("D:\\ga?mes", "文件夹名称不能包含以下字符：< > : \" / | ? *"),
                 ("D:\\blocked\\games", "路径中已有同名的文件，无法在那里创建文件夹。"))
        for typed, reason in cases:
            with self.subTest(folder=typed):
                set_folder_text(typed)
                # Said under the box as it is typed, before any click.
                wait_until(lambda: folder_lines()[1] == reason, what=f"the reason under the box for {typed!r}",
                           seen=folder_lines)
                if typed == "D:\\blocked\\games":
                    harness.screenshot("wizard-folder-refused", WIZARD_TITLE)
                click(ONE_CLICK)  # "开始安装"
                wait_until(lambda: harness.x_windows(PATH_ERROR_CAPTION), what="the path error")
                texts = dialog_texts(PATH_ERROR_CAPTION)
                self.assertIn(PATH_ERROR_TEXT, texts)
                self.assertIn(reason, texts)
                if typed == "D:\\blocked\\games":
                    harness.screenshot("wizard-folder-reason")
                harness.answer_message_box(PATH_ERROR_CAPTION)
                wait_until(lambda: not harness.x_windows(PATH_ERROR_CAPTION), what="the path error to close")
                self.assertEqual(self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)[3], typed)
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertEqual(os.listdir(self.drive_target), ["blocked"], "a refused folder leaves no folders behind")
        self.assertFalse(os.path.exists(os.path.join(os.getcwd(), "games")))
        self.assertEqual(self.demo_starts(), [])

    def test_the_lines_under_the_box_follow_the_typed_folder(self):
        self.open_wizard()
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        default = wait_until(lambda: (lines := folder_lines())[0] and lines, what="the lines under the box")
        default_folder = harness.wintool("shellfolder", "programfiles")[1].strip() + "\\zandor"
        self.assertEqual(default[0], "安装到：" + default_folder.lower())
        # The folder after the rule (lower case, "\zandor"), and the room on
        # its drive: D: is a folder of the sandbox, on the host's disk.
        free = shutil.disk_usage(self.drive_target).free
        for typed, shown in (("D:\\Games\\", "d:\\games\\zandor"), ("D:\\", "d:\\zandor"),
                             ("D:\\MyZandor", "d:\\myzandor"), ("D:\\游戏\\Zandor 客户端", "d:\\游戏\\zandor 客户端\\zandor")):
            with self.subTest(typed=typed):
                set_folder_text(typed)
                install_to, detail = wait_until(lambda: (lines := folder_lines())[0] == "安装到：" + shown and lines,
                                                what=f"the folder shown for {typed!r}", seen=folder_lines)
                needed, free_text = detail.split("    ")
                self.assertTrue(needed.startswith("需要空间：") and needed.endswith(" MB"), detail)
                self.assertTrue(free_text.startswith("可用空间："), detail)
                shown_free = float(free_text[len("可用空间："):].split()[0])
                unit = {"GB": 1 << 30, "MB": 1 << 20}[free_text.split()[-1]]
                # The host's disk changes as other tests write: within a tenth.
                self.assertAlmostEqual(shown_free * unit / free, 1.0, delta=0.1)
        harness.screenshot("wizard-custom-lines", WIZARD_TITLE)
        self.assertEqual(os.listdir(self.drive_target), [], "typing makes no folder")

    def test_a_typed_folder_is_normalised_and_installed_into_on_enter(self):
        self.open_wizard()
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        set_folder_text("D:\\Games\\")
        press("Return")  # "开始安装"
        self.wait_for_phase("extracting")
        harness.screenshot("wizard-custom-installing", WIZARD_TITLE)
        page, _, _, folder, phase = self.wait_for_state(FINISH_PAGE)
        self.assertEqual(phase, "done")
        self.assertEqual(folder, "d:\\games\\zandor")
        target = os.path.join(self.drive_target, "games", "zandor")
        self.assert_package_installed(target)
        self.assertFalse(os.path.exists(self.install_dir))

        click(FINISH)  # the autorun box left unticked
        self.assertEqual(self.installer.wait(), 0)
        wait_until(lambda: {"zandor.exe", "ZdHelper.exe"} <= set(self.programs_started()),
                   what="the client and its helper")
        client = [s for s in self.demo_starts() if s["program"] == "zandor.exe"][0]
        self.assertEqual(client["cwd"].lower().rstrip("\\"), "d:\\games\\zandor")
        self.assertIsNone(reg_query(RUN_KEY, "Zandor"))


class CancelAndFailures(WizardTestCase):
    def test_cancel_asks_first_and_only_yes_ends_the_install(self):
        # A package that takes a few seconds to put in: the cancel reaches
        # the wizard while the install is under way.
        exe = self.slow_installer()
        ways = (("the corner close button", lambda: click(ONE_CLICK, CLOSE), "n"),
                ("Alt+F4", lambda: press("Return alt+F4"), "y"),
                ("the cancel button of the custom path", lambda: click(CUSTOM, ONE_CLICK, CANCEL), "n"),
                ("the corner close button", lambda: click(ONE_CLICK, CLOSE), "y"),
                ("the corner close button during the unpacking", self.close_while_unpacking, "y"))
        for way, cancel, answer in ways:
            with self.subTest(way=way, answer=answer):
                self.reset_machine()
                self.reset_files()
                if os.path.exists(self.demo_log):
                    os.remove(self.demo_log)
                self.server.settle()
                reports_before = self.install_reports()
                self.open_wizard(exe)
                cancel()
                wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the cancel question")
                self.assertIn("确定要取消安装吗？", harness.wintool("dialogtext", SYSTEM_PROMPT)[1])
                if "custom" in way:
                    harness.screenshot("wizard-cancel-question")
                harness.press_key(SYSTEM_PROMPT, answer)
                if answer == "n":
                    # 否: the install goes on to its end.
                    self.wait_for_state(FINISH_PAGE, timeout=120)
                    self.assertTrue(os.path.exists(os.path.join(self.install_dir, "Install.log")))
                    click(FINISH)
                    self.assertEqual(self.installer.wait(), 0)
                    continue
                # 是 stops it in its first steps, before anything is written.
                self.assertEqual(self.installer.wait(), 1, "a cancelled install")
                # The run stops within a piece of a file, and what it wrote
                # goes with it.
                self.assertFalse(os.path.exists(os.path.join(self.install_dir, "Install.log")))
                self.assertFalse(os.path.exists(os.path.join(self.install_dir, "large.dat")))
                self.assertFalse(os.path.exists(os.path.join(self.desktop, "Zandor.lnk")))
                self.assertFalse(os.path.exists(self.programs))
                self.assertIsNone(reg_query(harness.UNINSTALL_KEY, "DisplayName"))
                self.assertIsNone(reg_query(harness.PRODUCT_KEY, "path"))
                self.server.settle()
                self.assertEqual(self.install_reports(), reports_before)
                self.assert_no_demo_program_started()

    def close_while_unpacking(self):
        click(ONE_CLICK)
        wait_until(lambda: getattr(wizard(), "phase", None) == "extracting", interval=0.02,
                   what="the unpacking to begin")
        click(CLOSE)

    def test_windows_is_asked_to_wait_while_files_are_put_in_place(self):
        self.open_wizard(self.slow_installer())
        click(ONE_CLICK)
        wait_until(lambda: getattr(wizard(), "phase", None) == "extracting", interval=0.02,
                   what="the unpacking to begin")
        self.assertEqual(harness.wintool("queryend")[1].strip(), "0", "a shutdown now is asked to wait")
        self.wait_for_state(FINISH_PAGE, timeout=120)
        self.assertEqual(harness.wintool("queryend")[1].strip(), "1", "once installed, nothing holds it")
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)

    def test_a_damaged_stream_is_told_and_the_run_ends_with_3_having_left_nothing(self):
        with open(os.path.join(harness.BUILD_DIR, "demo", "demo_package.bin"), "rb") as f:
            data = bytearray(f.read())
        data[-10] ^= 0xFF  # inside the stream, under a right digest
        body = bytes(data[32:])
        damaged = os.path.join(self.sandbox, "damaged.bin")
        with open(damaged, "wb") as f:
            f.write(hashlib.md5(body).hexdigest().encode() + body)
        exe = self.make_installer()
        harness.attach_package(exe, damaged)
        client = harness.start_client_program("zandor.exe", os.path.join(self.sandbox, "client"))
        self.addCleanup(client.kill)

        self.open_wizard(exe)
        click(ONE_CLICK)
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), timeout=60, what="the damaged-package message")
        # The stream is inflated once, while unpacking: found there, after the
        # client was stopped, and what the run wrote is gone again.
        self.assertEqual(wizard().phase, "extracting")
        self.assertIn("安装包已损坏，无法安装。", dialog_texts(SYSTEM_PROMPT))
        harness.answer_message_box(SYSTEM_PROMPT)
        self.assertEqual(self.installer.wait(), 3)
        self.assertFalse(client.running(), "the client was stopped before the unpacking")
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertFalse(os.path.exists(self.user_data))
        self.assertIsNone(reg_query(harness.PRODUCT_KEY, "path"))
        self.server.settle()
        self.assertEqual(self.install_reports(), [])
        self.assertEqual(self.demo_starts(), [])

    def test_a_file_held_by_another_process_is_asked_about_once_and_ignored(self):
        self.hold_client_file()
        self.open_wizard()
        click(ONE_CLICK)
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), timeout=60, what="the question about the held file")
        self.assertEqual(wizard().phase, "extracting")
        texts = wait_until(lambda: (t := dialog_texts(SYSTEM_PROMPT)) and RETRY_ADVICE in t and t,
                           what="the question's texts")
        failed = [t for t in texts if t.endswith("覆盖失败")]
        self.assertEqual(len(failed), 1, texts)
        self.assertTrue(failed[0].lower().endswith("\\zandor\\" + self.held_relative.lower() + "覆盖失败"), failed)
        harness.screenshot("wizard-unwritten-question", WIZARD_TITLE)
        # The wizard as it stands mid-install, the bar part-way: the question
        # moved out of its way and the wizard painted again.
        _, y, _, height = harness.window_geometry(WIZARD_TITLE)
        harness.wintool("move", SYSTEM_PROMPT, "0", str(y + height + 8))
        harness.wintool("redraw", harness.WIZARD_CLASS)
        # Wine copies what the wizard painted to the X window when the
        # wizard's thread next waits for messages: once it has answered one
        # sent after the repaint, it has been back there.
        wait_until(lambda: isinstance(wizard(), tuple), what="the wizard to answer after its repaint")
        harness.screenshot("wizard-installing", WIZARD_TITLE)
        # "忽略" (Esc): go on without the file.
        harness.press_key(SYSTEM_PROMPT, "Escape")
        self.wait_for_state(FINISH_PAGE)
        self.assertFalse(harness.x_windows(SYSTEM_PROMPT), "one question, not one a file")
        # The finish page says so and names the file.
        finish = dialog_texts(harness.WIZARD_CLASS)
        self.assertIn("安装完成，但有文件未能写入", finish)
        self.assertNotIn("安装完成", finish)
        self.assertTrue(any(t.endswith("zandor.exe覆盖失败") for t in finish), finish)
        harness.screenshot("wizard-finish-unwritten", WIZARD_TITLE)
        self.assertTrue(os.path.exists(os.path.join(self.install_dir, "Install.log")))
        self.assertEqual(len(wait_until(self.install_reports, what="the install report")), 1)
        # The finish action still starts the client, and the run's end says
        # that not every file was written.
        click(FINISH)
        self.assertEqual(self.installer.wait(), 5)

    def test_a_held_file_is_put_in_by_a_retry_once_freed(self):
        holder = self.hold_client_file()
        self.open_wizard()
        click(ONE_CLICK)
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), timeout=60, what="the question about the held file")
        # "重试" while the file is still held: the same one question again.
        wait_until(lambda: RETRY_ADVICE in dialog_texts(SYSTEM_PROMPT), what="the question's texts")
        first = wait_until(lambda: harness.x_windows(SYSTEM_PROMPT, viewable=True), what="the question on the screen")
        harness.press_key(SYSTEM_PROMPT, "Return")
        wait_until(lambda: (shown := harness.x_windows(SYSTEM_PROMPT, viewable=True)) and shown != first,
                   what="the question asked again")
        self.assertEqual(wizard().phase, "extracting")
        holder.kill()
        holder.wait()
        # "重试", the default button, once the file is free.
        harness.answer_message_box(SYSTEM_PROMPT)
        self.wait_for_state(FINISH_PAGE)
        self.assertIn("安装完成", dialog_texts(harness.WIZARD_CLASS))
        self.assert_package_installed(self.install_dir)  # the log lists no failure
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)


class FailuresLeadBack(WizardTestCase):
    """A run that cannot install where the player asked goes back to the
    custom layout with the folder editable; another folder then works. The
    drives are small file systems mounted as drive E: (as root)."""

    def mount_drive(self, size, read_only_folder=None):
        if os.geteuid() != 0:
            self.skipTest("mounting a small disk needs root")
        disk = tempfile.mkdtemp(dir=self.sandbox)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", disk],
                          capture_output=True).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(lambda: subprocess.run(["umount", "-l", disk], capture_output=True))
        if read_only_folder:
            os.makedirs(os.path.join(disk, read_only_folder))
            subprocess.run(["mount", "-o", "remount,ro", disk], check=True, capture_output=True)
        inner_root = os.environ.get("ZANDOR_MACHINE32_ROOT")
        if inner_root:
            # The i686 machine's Wine sees the project through a bind mount
            # of its own, which does not show mounts made below it later.
            inner = inner_root + disk
            os.makedirs(inner, exist_ok=True)
            subprocess.run(["mount", "--bind", disk, inner], check=True, capture_output=True)
            self.addCleanup(lambda: subprocess.run(["umount", "-l", inner], capture_output=True))
        link = os.path.join(os.environ.get("WINEPREFIX", os.path.join(harness.SOURCE_DIR, "build", "wineprefix")),
                            "dosdevices", "e:")
        if os.path.lexists(link):
            self.skipTest("drive E: of the prefix is in use")
        os.symlink(disk, link)
        self.addCleanup(lambda: os.path.lexists(link) and os.remove(link))
        return disk

    def fail_then_install_elsewhere(self, typed, expected, screenshot):
        self.open_wizard()
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        set_folder_text(typed)
        click(ONE_CLICK)  # "开始安装"
        wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), timeout=60, what="the failure's message")
        texts = dialog_texts(SYSTEM_PROMPT)
        for line in expected:
            self.assertTrue(any(line in t for t in texts), (line, texts))
        harness.screenshot(screenshot)
        harness.answer_message_box(SYSTEM_PROMPT)
        # One message, then the folder again, editable.
        state = self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        self.assertTrue(state.box_shown, "the folder box is shown")
        self.assertFalse(harness.x_windows(SYSTEM_PROMPT), "one message")
        set_folder_text("C:\\Program Files")  # the default folder's parent
        click(ONE_CLICK)
        self.wait_for_state(FINISH_PAGE, timeout=120)
        self.assert_package_installed(self.install_dir)
        click(FINISH)
        self.assertEqual(self.installer.wait(), 0)
        return texts

    def test_a_drive_too_small_says_so_and_another_folder_then_installs(self):
        disk = self.mount_drive("64k")
        self.fail_then_install_elsewhere("E:\\Games", ["磁盘空间不足", "需要空间：", "可用空间："],
                                         "wizard-not-enough-space")
        self.assertEqual(os.listdir(disk), ["games"], "nothing but the folder the player asked for")

    def test_a_folder_nothing_can_be_written_in_gives_one_error_and_the_folder_back(self):
        self.mount_drive("16m", read_only_folder="zandor")
        texts = self.fail_then_install_elsewhere("E:\\", ["安装未能完成", "详细信息已写入日志文件："],
                                                 "wizard-step-failed")
        log = next(t for t in texts if "详细信息已写入日志文件：" in t).split("：", 1)[1]
        self.assertTrue(os.path.exists(harness.unixpath(log)), log)


class Keyboard(WizardTestCase):
    def test_enter_installs_and_on_the_finish_page_starts_the_client(self):
        self.open_wizard()
        press("Return")
        self.wait_for_state(FINISH_PAGE)
        self.assert_package_installed(self.install_dir)
        press("Return")
        self.assertEqual(self.installer.wait(), 0)
        wait_until(lambda: {"zandor.exe", "ZdHelper.exe"} <= set(self.programs_started()),
                   what="the client and its helper",
                   seen=lambda: (self.demo_starts(), self.demo_records("exit"), self.installer.describe()))

    def test_tab_shift_tab_and_space_install_into_the_custom_folder_without_the_mouse(self):
        self.open_wizard()
        # Tab reaches "一键安装", then "自定义"; Space there opens the custom layout.
        press("Tab Tab space")
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        # The focus stays on that button, now "返回"; Shift+Tab goes back to
        # "开始安装", which checks the folder and installs.
        press("shift+Tab space")
        self.assertEqual(self.wait_for_state(FINISH_PAGE).phase, "done")
        self.assert_package_installed(self.install_dir)
        # The finish page: the start-with-Windows box first, then the start button.
        press("Tab space Tab space")
        self.assertEqual(self.installer.wait(), 0)
        wait_until(lambda: {"zandor.exe", "ZdHelper.exe"} <= set(self.programs_started()),
                   what="the client and its helper")
        self.assertIsNotNone(reg_query(RUN_KEY, "Zandor"), "the box was checked with Space")

    def test_escape_is_the_close_button_of_each_page(self):
        slow = self.slow_installer()
        for moment in ("start page", "install under way", "finish page"):
            with self.subTest(moment=moment):
                self.reset_files()
                if os.path.exists(self.demo_log):
                    os.remove(self.demo_log)
                self.open_wizard(slow if moment == "install under way" else None)
                if moment == "install under way":
                    # Escape waits in the wizard's queue while it handles
                    # Enter, and reaches it once the install is under way.
                    press("Return Escape")
                    # During the install, Escape is a cancel: asked first.
                    wait_until(lambda: harness.x_windows(SYSTEM_PROMPT), what="the cancel question")
                    harness.press_key(SYSTEM_PROMPT, "y")
                else:
                    if moment == "finish page":
                        press("Return")
                        self.wait_for_state(FINISH_PAGE)
                    press("Escape")
                # Outside an install nothing is asked: the program ends, with 1
                # unless the install had completed.
                self.assertEqual(self.installer.wait(), 0 if moment == "finish page" else 1)
                self.assertNotIn("zandor.exe", self.programs_started())
                installed = os.path.exists(os.path.join(self.install_dir, "Install.log"))
                self.assertEqual(installed, moment == "finish page")


class StartPageAnimation(WizardTestCase):
    def test_the_start_page_moves_on_the_screen_while_the_wizard_waits(self):
        """The frames reach the X server while nobody touches the wizard: its
        UI thread sleeps in its loop, and the animation's clock draws."""
        self.open_wizard()
        x, y = window_origin()

        def top_of_window():
            return subprocess.run(["import", "-window", "root", "-crop", f"680x300+{x}+{y}", "rgb:-"],
                                  capture_output=True, check=True, timeout=60).stdout

        seen = set()

        def three_pictures():
            seen.add(top_of_window())
            return len(seen) >= 3

        wait_until(three_pictures, timeout=30, what="three different pictures of the start page")


class WindowDrag(WizardTestCase):
    def test_dragging_the_background_moves_the_window_and_hovering_does_not(self):
        self.open_wizard()
        x, y = window_origin()
        spot_x, spot_y = x + BACKGROUND[0], y + BACKGROUND[1]
        # A hover across the background, then a click on the custom button:
        # the wizard takes its input in order, so once the click has changed
        # the layout the hover has been handled.
        subprocess.run(["xdotool", "mousemove", "--sync", str(spot_x), str(spot_y),
                        "mousemove", "--sync", str(spot_x + 40), str(spot_y + 30)], check=True, timeout=30)
        click(CUSTOM)
        self.wait_for_state(START_PAGE, CUSTOM_LAYOUT)
        self.assertEqual(window_origin(), (x, y), "a hover must not move the window")

        # Pressed on the background and moved in small steps with the button
        # held, each step looked at, until the window follows the pointer
        # (Wine's move loop begins a moment after the press, from wherever
        # the pointer is then); then released.
        subprocess.run(["xdotool", "mousemove", "--sync", str(spot_x), str(spot_y), "mousedown", "1"], check=True,
                       timeout=30)
        followed = None
        for step in range(1, 101):
            subprocess.run(["xdotool", "mousemove", "--sync", str(spot_x + 2 * step), str(spot_y + step)], check=True,
                           timeout=30)
            if window_origin() != (x, y):
                followed = step
                break
        subprocess.run(["xdotool", "mousemove", "--sync", str(spot_x + 2 * (step + 5)), str(spot_y + step + 5),
                        "mouseup", "1"], check=True, timeout=30)
        self.assertIsNotNone(followed, "the window follows the pointer while the button is held")
        moved = wait_until(lambda: (o := window_origin()) != (x, y) and o, what=f"the window to move from {(x, y)}",
                           seen=window_origin)
        self.assertGreater(moved[0], x)
        self.assertGreater(moved[1], y)
        # The wizard still takes clicks after the drag: back to the one-click
        # layout.
        click(CUSTOM)
        self.wait_for_state(START_PAGE, ONE_CLICK_LAYOUT)


if __name__ == "__main__":
    harness.main()
