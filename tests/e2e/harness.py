"""Runs the real installer under Wine and Xvfb and looks at what it did.

Every test module runs in a Wine machine of its own (scripts/wine-machine, or
`scripts/machine32.sh run` for i686; tests/CMakeLists.txt registers each
module so): a copy of the prepared prefix ($WINEPREFIX), its own display
($DISPLAY), Wine server, $TMPDIR and private network. CTest passes the build
folders in the environment, and ZANDOR_WINE, the program that runs a Windows
program of that build (scripts/wine-run for x86_64; scripts/wine32-run, the
32-bit machine's Wine, for i686; see wine_unix for Wine's Unix-side
programs). Every Windows program here is started with its output going to a
file or nowhere, never to a pipe: Wine programs that stay behind would hold a
pipe open.

The machine's network namespace has only a loopback, with the Wine server
inside: Wine's server makes every Wine program's sockets, so the report
server here and the installers share its loopback, which nothing outside
reaches; no other program on the machine can send a test reports or take the
report port, and no report of a test leaves. Importing this module is fine
anywhere (benchmarks do); a test or a report server refuses to start outside
such a network (require_private_network).
"""

import http.server
import os
import shutil
import socket
import sys
import threading
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ["ZANDOR_BUILD_DIR"]
SOURCE_DIR = os.environ["ZANDOR_SOURCE_DIR"]


def in_private_network():
    """True when this process's network has no interface but the loopback,
    as in a Wine machine: where the machine's own network is, any program
    could reach or hold the report port."""
    with open("/proc/self/net/dev") as f:
        interfaces = {line.split(":", 1)[0].strip() for line in f.readlines()[2:]}
    return interfaces == {"lo"}


def require_private_network():
    """Ends the program unless it runs in a private network."""
    if not in_private_network():
        sys.exit("this runs in a private network with its Wine server: start it in a Wine machine "
                 "(scripts/wine-machine CMD, or scripts/test.sh; see README, Tests)")


def require_fixed_layout():
    """Ends the program unless the x86_64 Wine's programs started from here
    run with the address layout fixed, as in a Wine machine: otherwise about
    one in several thousand ends at its start, silently (scripts/wine-env.sh,
    wine_layout_is_fixed, says why). The i686 machine's Wine runs under qemu,
    which lays out its programs' memory itself."""
    if os.environ.get("ZANDOR_MACHINE32_ROOT"):
        return
    with open("/proc/self/personality") as f:
        if not int(f.read(), 16) & 0x0040000:  # ADDR_NO_RANDOMIZE
            sys.exit("this runs with the address layout fixed, as Wine's programs need: start it in a Wine machine "
                     "(scripts/wine-machine CMD, or scripts/test.sh; see README, Tests)")


DEMO_DIR = os.environ["ZANDOR_DEMO_DIR"]
INSTALLER = os.path.join(BUILD_DIR, "zandor_setup.exe")
WINTOOL = os.path.join(BUILD_DIR, "e2e-tools", "wintool.exe")
# The build machine's mkpayload, which appends the package to the installer.
MKPAYLOAD = os.path.join(BUILD_DIR, "host-tools", "mkpayload")
ARTIFACTS = os.path.join(BUILD_DIR, "e2e-artifacts")
WINE = os.environ.get("ZANDOR_WINE", "wine")
# The bounds of the waits are this many times the ones written in the tests:
# the machines of a test run share the cores (and other work may share the
# machine), and every Wine program of the i686 tree runs under emulation,
# several times slower than on the host. A bound only ends a wait that
# would otherwise hang; a passing test never waits for it.
WAIT_FACTOR = 4 if os.environ.get("ZANDOR_MACHINE32_ROOT") else 2


def wine_unix(*args):
    """A command line for one of Wine's Unix-side programs (wineserver, the
    prefix script), run where this build's Wine runs: ZANDOR_WINE_UNIX is
    set inside the i686 machine."""
    runner = os.environ.get("ZANDOR_WINE_UNIX")
    return [runner, *args] if runner else list(args)

class WineServer:
    """A Wine server of its own for a prefix other than the machine's
    (env's WINEPREFIX), kept running until stop(): without one, every Wine
    program started after the last one ended would start a server and Wine's
    services anew, slowly and in the way of the next program."""

    def __init__(self, env):
        self.env = env
        self.process = subprocess.Popen(wine_unix("wineserver", "-p", "-f"), env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Up once its socket is there, in the folder it works in.
        wait_until(lambda: self.process.poll() is not None
                   or os.path.exists(f"/proc/{self.process.pid}/cwd/socket"), 60, what="the Wine server's socket")
        if self.process.poll() is not None:
            raise AssertionError(f"the Wine server for {env['WINEPREFIX']} ended with {self.process.returncode}")

    def stop(self):
        subprocess.run(wine_unix("wineserver", "-k"), env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60 * WAIT_FACTOR)
        try:
            self.process.wait(timeout=60 * WAIT_FACTOR)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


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
    overrides = env.get("WINEDLLOVERRIDES", "mscoree,mshtml=")
    if "winemenubuilder.exe=d" not in overrides:
        overrides += ";winemenubuilder.exe=d"  # no menu entries or icons in the home folder
    env["WINEDLLOVERRIDES"] = overrides
    if extra:
        env.update(extra)
    return env


def winpath(path):
    """A Linux path as Wine sees it, on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unixpath(windows_path):
    """A Windows path of the prefix as a Linux path."""
    out = subprocess.run([WINE, "winepath", "-u", windows_path], capture_output=True, text=True, env=wine_env(),
                         timeout=60).stdout.strip()
    return out


def shell_folder(name):
    """desktop, programs, appdata or programfiles, as a Linux path."""
    return unixpath(wintool("shellfolder", name)[1].strip())


def wine(*args, timeout=120, check=True, env=None):
    """Runs a Windows console program to its end; returns (code, stdout)."""
    with tempfile.TemporaryFile() as out:
        code = subprocess.run([WINE, *args], stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              env=wine_env(env), timeout=timeout * WAIT_FACTOR).returncode
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    if check and code != 0:
        raise AssertionError(f"wine {' '.join(args)} exited {code}: {text}")
    return code, text


def wintool(*args, check=True):
    return wine(WINTOOL, *args, check=check)


def attach_package(exe, package):
    """Puts the package file after the installer's image in place of the one
    there, as the build does (mkpayload --attach)."""
    # Unverified: the tests attach damaged packages on purpose, for the
    # installer to refuse.
    subprocess.run([MKPAYLOAD, "--attach", package, exe, "--unverified"], check=True, stdout=subprocess.DEVNULL,
                   timeout=600)


def wait_until(predicate, timeout=30.0, interval=0.2, what="condition", seen=None):
    """Looks at predicate() until it gives a true value and returns that. The
    bound is timeout seconds (WAIT_FACTOR times that in the i686 machine);
    when it runs out, the error says what was awaited and what was seen last:
    seen() when given, else the predicate's last value."""
    bound = timeout * WAIT_FACTOR
    deadline = time.monotonic() + bound
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            last = seen() if seen is not None else value
            raise AssertionError(f"timed out after {bound:g} s waiting for {what}; last seen: {last!r}")
        time.sleep(interval)


def window_state(class_name=WIZARD_CLASS, check=True):
    """("none"|"hidden"|"visible", width, height) of the first window of a
    class; None when the look failed and check is False."""
    code, text = wintool("window", class_name, check=check)
    fields = text.split()
    if code != 0 or not fields:
        return None
    return (fields[0], int(fields[1]), int(fields[2])) if len(fields) == 3 else (fields[0], 0, 0)


def running_programs():
    """The program names of the processes running in the prefix, lower-case."""
    return [name.lower() for name in wintool("processes")[1].split()]


def x_windows(name, viewable=False):
    """Ids of the X windows whose title is name (Wine maps visible windows
    only); with viewable, only those mapped on the screen, which can take the
    focus."""
    args = ["xdotool", "search", *(["--onlyvisible"] if viewable else []), "--name", f"^{name}$"]
    return subprocess.run(args, capture_output=True, text=True).stdout.split()


def press_key(caption, key, timeout=30.0):
    """Gives the window so captioned the keyboard focus and presses a key
    there, or several in one go ("Return Escape"); Wine ignores keys sent to a
    window that does not have the focus."""
    # An X window exists a moment before it is mapped, and only a mapped one
    # takes the focus: wait for that.
    window = wait_until(lambda: x_windows(caption, viewable=True), timeout,
                        what=f"a window captioned {caption} on the screen")[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
    subprocess.run(["xdotool", "key", *key.split()], check=True, timeout=30)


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

    SETTLE_PATH = "/test/settle"

    def __init__(self):
        self.requests = []
        self.accepted = 0
        self.finished = 0
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path != ReportServer.SETTLE_PATH:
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

            # Connections are taken in the order they reached the socket;
            # counted here, in that order, and again once handled.
            def process_request(self, request, client_address):
                with server.lock:
                    server.accepted += 1
                super().process_request(request, client_address)

            def shutdown_request(self, request):
                super().shutdown_request(request)
                with server.lock:
                    server.finished += 1

        # The machine's network namespace has a loopback of its own: the port
        # is free unless this test still holds it.
        require_private_network()
        self.httpd = Server(("127.0.0.1", REPORT_PORT), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def settle(self):
        """Returns once every request that reached the server before this
        call has been handled: one request of our own goes behind them."""
        with socket.create_connection(("127.0.0.1", REPORT_PORT), timeout=30) as s:
            s.sendall(f"GET {self.SETTLE_PATH} HTTP/1.0\r\n\r\n".encode())
            while s.recv(4096):
                pass
        wait_until(lambda: self.finished >= self.accepted, what="the report server to handle its requests")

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


CRASHES = os.path.join(ARTIFACTS, "crashes")


def print_wine_stacks(why):
    """Prints to standard error where the Wine programs of this machine
    stand (scripts/wine-stacks.sh), for a wait that ran out."""
    print(f"== {why}: the stacks of this machine's Wine programs", file=sys.stderr, flush=True)
    subprocess.run(["bash", "-c", 'source "$1"; shift; wine_stacks "$@"', "wine_stacks",
                    os.path.join(SOURCE_DIR, "scripts", "wine-stacks.sh"), WINE],
                   stdin=subprocess.DEVNULL, stdout=sys.stderr, stderr=sys.stderr, env=wine_env(), check=False)


class _Process(subprocess.Popen):
    """A process that knows whether this program sent it a signal (kill(),
    terminate() and send_signal() all come here)."""

    signalled = False

    def send_signal(self, sig):
        self.signalled = True
        super().send_signal(sig)


def _allow_cores():
    """In the started program (the i686 machine's): cores as large as the
    hard limit allows. The emulator then writes the core of a program that
    dies by a signal, in the Windows program's own memory layout, to its
    working folder as qemu_NAME_TIME_PID.core (and none of its own)."""
    import resource
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


class Installer:
    """One started copy of an installer; ended at cleanup if still running.
    A wait that finds it ended by a signal no one here sent fails, saying
    so with the end of its output (Wine's or the emulator's last words),
    and keeps that output, and the emulator's core of it, in
    ARTIFACTS/crashes."""

    def __init__(self, exe, env=None, args=(), log_path=None):
        self.log_path = log_path or exe + ".out"
        self._out = open(self.log_path, "wb")
        cores = bool(os.environ.get("ZANDOR_MACHINE32_ROOT"))
        self.process = _Process([WINE, exe, *args], stdout=self._out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, env=wine_env(env),
                                preexec_fn=_allow_cores if cores else None)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=60):
        bound = timeout * WAIT_FACTOR
        try:
            code = self.process.wait(timeout=bound)
        except subprocess.TimeoutExpired:
            print_wine_stacks(f"the installer (process {self.process.pid}) did not end within {bound:g} s")
            raise AssertionError(f"the installer did not end within {bound:g} s: {self.describe()}") from None
        if code < 0 and not self.process.signalled:
            kept = self.keep_crash()
            raise AssertionError(f"the installer ended by signal {-code} ({signal_name(-code)}): "
                                 f"{self.describe()}; kept: {', '.join(kept)}")
        return code

    def keep_crash(self):
        """Copies the output, and moves the emulator's core of this process
        (if it wrote one), into CRASHES; returns the paths kept there."""
        os.makedirs(CRASHES, exist_ok=True)
        stem = f"{os.path.basename(self.log_path)[:-len('.out')] or 'program'}-{self.process.pid}-{int(time.time())}"
        kept = [os.path.join(CRASHES, stem + ".out")]
        shutil.copyfile(self.log_path, kept[0])
        for name in os.listdir("."):
            if name.startswith("qemu_") and name.endswith(f"_{self.process.pid}.core"):
                kept.append(os.path.join(CRASHES, stem + ".core"))
                shutil.move(name, kept[-1])
        return kept

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=30)
        self._out.close()

    def describe(self):
        """What became of the program and the end of its output, for a
        failure message."""
        code = self.process.poll()
        with open(self.log_path, "rb") as f:
            out = f.read()[-1500:].decode("utf-8", "replace")
        return f"{'still running' if code is None else f'ended with {code}'}, output {out!r}"


def signal_name(number):
    import signal
    try:
        return signal.Signals(number).name
    except ValueError:
        return "unknown"


def copy_demo_program(name, folder):
    """Copies the demo client's program `name` into folder (made if needed);
    returns the copy's path."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    shutil.copyfile(os.path.join(DEMO_DIR, name), path)
    return path


def start_client_program(name, folder):
    """A player's running client program: the demo's `name`, copied into
    folder and started there, staying until it is stopped."""
    return Installer(copy_demo_program(name, folder), {"ZANDOR_DEMO_STAY": "1"})


class InstallerTestCase(unittest.TestCase):
    """A sandbox per test: a folder for copies of the installer, installed
    clients and the demo programs' start record; registry keys reset."""

    def setUp(self):
        require_private_network()
        require_fixed_layout()
        self.sandbox = tempfile.mkdtemp(prefix="zde2e_")
        self.demo_log = os.path.join(self.sandbox, "starts.log")
        self.started = []
        self.reset_machine()

    def tearDown(self):
        for installer in self.started:
            installer.kill()
        # Nothing of this test runs on into the next one.
        self.wait_for_demo_programs_to_end()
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

    def start(self, exe, env=None, args=()):
        extra = {"ZANDOR_DEMO_LOG": winpath(self.demo_log), "ZANDOR_DEMO_QUIET": "1"}
        extra.update(env or {})
        installer = Installer(exe, extra, args=args)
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

    def demo_records(self, event):
        """The demo programs' records of one event ("start" or "exit"):
        dicts of program, args, cwd, show, pid (and code for an exit)."""
        if not os.path.exists(self.demo_log):
            return []
        with open(self.demo_log, encoding="utf-8") as f:
            rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
        return [dict(zip(("program", "args", "cwd", "show", "pid", "code"), row[1:])) for row in rows
                if row[0] == event]

    def demo_starts(self):
        return self.demo_records("start")

    def wait_for_demo_programs_to_end(self, timeout=60):
        """Until every demo program that recorded its start has recorded its end."""
        wait_until(lambda: {s["pid"] for s in self.demo_starts()} <= {e["pid"] for e in self.demo_records("exit")},
                   timeout, what="the started demo programs to end")

    def assert_no_demo_program_started(self):
        """After the installer has ended: a program it started is either
        still running or has recorded its start (before it could end)."""
        demo_names = {name.lower() for name in os.listdir(DEMO_DIR) if name.endswith(".exe")} | {"zdsetup.exe"}
        self.assertEqual([p for p in running_programs() if p in demo_names], [])
        self.assertEqual(self.demo_starts(), [])

    def wait_for_wizard(self, state=None, timeout=30):
        """Waits until the wizard window exists (in the given state, if any)."""
        try:
            return wait_until(lambda: (s := window_state()) and s[0] != "none" and (state is None or s[0] == state)
                              and s, timeout, what=f"the wizard window ({state or 'any state'})")
        except AssertionError as error:
            # Why there is none: an installer that ended (another one still
            # running, an installed copy found) or one that hangs.
            installers = "; ".join(f"installer {i}: {installer.describe()}" for i, installer in enumerate(self.started))
            raise AssertionError(f"{error}; window {window_state(check=False)}; {installers}; product key "
                                 f"path {reg_query(PRODUCT_KEY, 'path')!r}") from None

    def close_wizard(self):
        wintool("close", WIZARD_CLASS)


# Set by CTest a little below a module's time limit (tests/CMakeLists.txt):
# read once here, and taken out of the environment so the Windows programs
# started from here are not watched again (scripts/wine-stacks.sh).
WATCHDOG_S = os.environ.pop("ZANDOR_WATCHDOG_S", None)


def start_watchdog():
    """When WATCHDOG_S is set: a module still running after that long shows
    where it stands (Python's threads, then the machine's Wine programs) and
    ends, before its time limit cuts it off without a word."""
    if not WATCHDOG_S:
        return

    def expire():
        print(f"== the module still runs after {WATCHDOG_S} s: its threads", file=sys.stderr, flush=True)
        import faulthandler
        faulthandler.dump_traceback(file=sys.stderr, all_threads=True)
        print_wine_stacks("the module ran out of time")
        sys.stderr.flush()
        os._exit(124)

    timer = threading.Timer(float(WATCHDOG_S), expire)
    timer.daemon = True
    timer.start()


def main():
    start_watchdog()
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
