"""Runs the real installer under Wine and Xvfb and looks at what it did.

The test command (scripts/test.sh) provides the Wine prefix, the display and a
running Wine server; CTest passes the build folders in the environment. Every
Windows program here is started with its output going to a file or nowhere,
never to a pipe: Wine programs that stay behind would hold a pipe open.
"""

import http.server
import os
import shutil
import socket
import threading
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ["ZANDOR_BUILD_DIR"]
SOURCE_DIR = os.environ["ZANDOR_SOURCE_DIR"]
DEMO_DIR = os.environ["ZANDOR_DEMO_DIR"]
INSTALLER = os.path.join(BUILD_DIR, "zandor_setup.exe")
WINTOOL = os.path.join(BUILD_DIR, "e2e-tools", "wintool.exe")
ARTIFACTS = os.path.join(BUILD_DIR, "e2e-artifacts")

WIZARD_CLASS = "TMain_Frm"
WIZARD_TITLE = "Zandor  安装向导"
SYSTEM_PROMPT = "系统提示"
SHIPPED_CONFIG = b"[config]\r\nsetupmode=1\r\nareaid=160\r\n"

PRODUCT_KEY = r"HKLM\SOFTWARE\zandor"
PROTOCOL_KEY = r"HKCR\zdtd"
UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\zandor"
RUN_KEY = r"HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
REPORT_PORT = 15577
SILENT_CONFIG = b"[config]\r\nsetupmode=2\r\nareaid=160\r\n"


def wine_env(extra=None):
    env = os.environ.copy()
    env.setdefault("WINEPREFIX", os.path.join(SOURCE_DIR, "build", "wineprefix"))
    env["WINEDEBUG"] = "-all"
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    if extra:
        env.update(extra)
    return env


def winpath(path):
    """A Linux path as Wine sees it, on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unixpath(windows_path):
    """A Windows path of the prefix as a Linux path."""
    out = subprocess.run(["winepath", "-u", windows_path], capture_output=True, text=True, env=wine_env(),
                         timeout=60).stdout.strip()
    return out


def shell_folder(name):
    """desktop, programs, appdata or programfiles, as a Linux path."""
    return unixpath(wintool("shellfolder", name)[1].strip())


def wine(*args, timeout=120, check=True, env=None):
    """Runs a Windows console program to its end; returns (code, stdout)."""
    with tempfile.TemporaryFile() as out:
        code = subprocess.run(["wine", *args], stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              env=wine_env(env), timeout=timeout).returncode
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    if check and code != 0:
        raise AssertionError(f"wine {' '.join(args)} exited {code}: {text}")
    return code, text


def wintool(*args, check=True):
    return wine(WINTOOL, *args, check=check)


def wait_until(predicate, timeout=30.0, interval=0.2, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def window_state(class_name=WIZARD_CLASS):
    """("none"|"hidden"|"visible", width, height) of the first window of a class."""
    # A look taken just as a program ends can fail in Wine itself (the helper
    # exits 1 without a word); look again rather than fail the test on it.
    for attempt in range(3):
        code, text = wintool("window", class_name, check=False)
        fields = text.split()
        if code == 0 and fields:
            return (fields[0], int(fields[1]), int(fields[2])) if len(fields) == 3 else (fields[0], 0, 0)
        time.sleep(0.2)
    raise AssertionError(f"wintool window {class_name} failed: {text}")


def x_windows(name):
    """Ids of the X windows whose title is name (Wine maps visible windows only)."""
    result = subprocess.run(["xdotool", "search", "--name", f"^{name}$"], capture_output=True, text=True)
    return result.stdout.split()


def press_key(caption, key, timeout=30.0):
    """Gives the window so captioned the keyboard focus and presses a key
    there (Wine ignores keys sent to a window that does not have the focus)."""

    def focus():
        # The X window can be found a moment before it can take the focus
        # (it is not viewable yet): try again until one of them takes it.
        for window in x_windows(caption):
            try:
                if subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True,
                                  timeout=10).returncode == 0:
                    return window
            except subprocess.TimeoutExpired:
                pass
        return None

    wait_until(focus, timeout, what=f"a window captioned {caption} to take the focus")
    subprocess.run(["xdotool", "key", key], check=True, timeout=30)


def answer_message_box(caption, timeout=30.0):
    """Finds the message box by its caption and presses its default button."""
    press_key(caption, "Return", timeout)


def window_geometry(caption):
    """(x, y, width, height) of the X window so captioned, on the screen."""
    window = wait_until(lambda: x_windows(caption), what=f"the X window {caption}")[0]
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         check=True).stdout
    fields = dict(line.split("=", 1) for line in out.split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def screenshot(name, caption=None):
    """The screen, or only the window so captioned, as ARTIFACTS/name.png."""
    os.makedirs(ARTIFACTS, exist_ok=True)
    crop = []
    if caption is not None:
        x, y, width, height = window_geometry(caption)
        crop = ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    subprocess.run(["import", "-window", "root", *crop, os.path.join(ARTIFACTS, name + ".png")], check=False,
                   timeout=60)


def reg_add(key, name=None, data="", kind="REG_SZ"):
    args = ["reg", "add", key, "/f", "/t", kind, "/d", data]
    args += ["/v", name] if name is not None else ["/ve"]
    wine(*args)


def reg_delete(key):
    wine("reg", "delete", key, "/f", check=False)


def reg_query(key, name):
    """The data of a value as reg prints it (name None: the key's default
    value), or None when it is absent."""
    code, text = wine("reg", "query", key, *(("/v", name) if name is not None else ("/ve",)), check=False)
    if code != 0:
        return None
    for line in text.splitlines():
        parts = line.strip().split("    ")
        parts = [p for p in parts if p]
        if len(parts) >= 2 and parts[1].startswith("REG_") and (name is None or parts[0].lower() == name.lower()):
            return parts[2] if len(parts) >= 3 else ""
    return None


class ReportServer:
    """The report server: records the request line of every GET on
    127.0.0.1:15577 and answers 200."""

    def __init__(self):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                body = b"ok"
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True

        deadline = time.monotonic() + 60
        while True:
            try:
                self.httpd = Server(("127.0.0.1", REPORT_PORT), Handler)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.5)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def events(self):
        """(path, {key: value}) of each request, in arrival order."""
        out = []
        for request in list(self.requests):
            path, _, query = request.partition("?")
            pairs = [p.split("=", 1) for p in query.split("&") if p]
            out.append((path, [(k, v) for k, v in pairs]))
        return out


class Installer:
    """One started copy of an installer; ended at cleanup if still running."""

    def __init__(self, exe, env=None):
        self.log_path = exe + ".out"
        self._out = open(self.log_path, "wb")
        self.process = subprocess.Popen(["wine", exe], stdout=self._out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, env=wine_env(env))

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=60):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the installer did not end within {timeout} s")

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=30)
        self._out.close()


class InstallerTestCase(unittest.TestCase):
    """A sandbox per test: a folder for copies of the installer, installed
    clients and the demo programs' start record; registry keys reset."""

    def setUp(self):
        self.sandbox = tempfile.mkdtemp(prefix="zde2e_")
        self.demo_log = os.path.join(self.sandbox, "starts.log")
        self.started = []
        self.reset_machine()

    def tearDown(self):
        for installer in self.started:
            installer.kill()
        self.reset_machine()
        shutil.rmtree(self.sandbox, ignore_errors=True)

    def reset_machine(self):
        reg_delete(PRODUCT_KEY)
        reg_delete(PROTOCOL_KEY)

    def make_installer(self, config=SHIPPED_CONFIG, name="zandor_setup.exe"):
        """A copy of the built installer with its own settings text."""
        folder = tempfile.mkdtemp(dir=self.sandbox)
        exe = os.path.join(folder, name)
        shutil.copyfile(INSTALLER, exe)
        if config != SHIPPED_CONFIG:
            config_file = exe + ".ini"
            with open(config_file, "wb") as f:
                f.write(config)
            wintool("setres", winpath(exe), "SETUP_CONFIG", winpath(config_file))
        return exe

    def start(self, exe, env=None):
        extra = {"ZANDOR_DEMO_LOG": winpath(self.demo_log), "ZANDOR_DEMO_QUIET": "1"}
        extra.update(env or {})
        installer = Installer(exe, extra)
        self.started.append(installer)
        return installer

    def install_client(self, version, register_protocol=True):
        """A client installed and registered as an earlier run leaves it."""
        folder = os.path.join(self.sandbox, "installed")
        os.makedirs(folder, exist_ok=True)
        exe = os.path.join(folder, "zandor.exe")
        shutil.copyfile(os.path.join(DEMO_DIR, "zandor.exe"), exe)
        wintool("setversion", winpath(exe), version)
        reg_add(PRODUCT_KEY, "path", winpath(folder))
        if register_protocol:
            reg_add(PROTOCOL_KEY, None, "URL:zdtd Protocol")
        return folder

    def demo_starts(self):
        """The demo programs' start records: dicts of program, args, cwd, show, pid."""
        if not os.path.exists(self.demo_log):
            return []
        with open(self.demo_log, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        return [dict(zip(("program", "args", "cwd", "show", "pid"), row)) for row in rows]

    def wait_for_wizard(self, state=None, timeout=30):
        """Waits until the wizard window exists (in the given state, if any)."""
        return wait_until(lambda: (s := window_state()) and s[0] != "none" and (state is None or s[0] == state) and s,
                          timeout, what=f"the wizard window ({state or 'any state'})")

    def close_wizard(self):
        wintool("close", WIZARD_CLASS)


def main():
    unittest.main(verbosity=2)


def read_package(path):
    """The entries of a package file, read independently of the installer:
    [(relative path, source folder, size, dos time, bytes)]."""
    import hashlib
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    assert hashlib.md5(data[32:]).hexdigest().encode() == data[:32], "digest"
    (n,) = struct.unpack_from("<i", data, 32)
    listing = data[36:36 + n].decode("gbk")
    (u,) = struct.unpack_from("<I", data, 36 + n)
    blob = zlib.decompress(data[40 + n:])
    assert len(blob) == u
    entries, offset = [], 0
    for line in listing.splitlines():
        fields = [f for f in line.split("|") if f]
        size = int(fields[2])
        entries.append((fields[0], fields[1], size, int(fields[3]), blob[offset:offset + size]))
        offset += size
    return entries


def dos_time_to_epoch(value):
    """A packed MS-DOS local date and time as seconds since the epoch."""
    value &= 0xFFFFFFFF
    date, clock = value >> 16, value & 0xFFFF
    parts = (1980 + (date >> 9), (date >> 5) & 15, date & 31, clock >> 11, (clock >> 5) & 63, (clock & 31) * 2)
    return time.mktime(parts + (0, 0, -1))
