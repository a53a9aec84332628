#!/usr/bin/python3
"""The program tools/check-terminals runs inside each terminal emulator.

It stands between the terminal and the reader: the reader runs on a pty of
the relay's own, and the relay copies bytes both ways. At chosen moments it
asks the real terminal for its 16 palette entries (one OSC 4 query each,
then a device-attributes query that closes the batch) and takes the answers
out of the stream before they reach the reader. It also types the keys,
takes the screenshots and reads the reader's pty modes (stty -a) before
and after. What it saw goes to a JSON file for check-terminals.

  check-terminals-relay.py OUT.json SHOTDIR x11|wayland normal|sigterm KELMAR MAGAZINE
"""
import fcntl
import json
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time
import tty

OSC4_ANSWER = re.compile(rb"\x1b\]4;(\d+);([^\x07\x1b]*)(?:\x07|\x1b\\)")
DA1_ANSWER = re.compile(rb"\x1b\[\?[0-9;]*c")
DA1_QUERY = re.compile(rb"\x1b\[0?c")
OSC4_SET = re.compile(rb"\x1b\]4((?:;\d+;rgb:[0-9a-fA-F/]+)+)(?:\x07|\x1b\\)")
ANSWER_LIMIT = 3.0   # seconds a terminal gets to answer a batch of queries
QUIET = 1.0          # the reader's output has been still this long: the frame is drawn
FADE_LIMIT = 4.0     # seconds to wait for the cover's fade-in to be half way
PAINT = 0.3          # seconds a terminal gets to paint what it was sent
MARKER = b"\x1b[48;5;201m \x1b[0m"  # a magenta cell that shows where the grid is


class Ground:
    """Follows the reader's output far enough to tell whether it is between
    two escape sequences and two UTF-8 characters, where the relay may put
    in bytes of its own."""

    def __init__(self):
        self.state = "ground"
        self.utf8_left = 0

    def feed(self, data):
        for b in data:
            s = self.state
            if s == "ground":
                if self.utf8_left and 0x80 <= b < 0xC0:
                    self.utf8_left -= 1
                elif b == 0x1B:
                    self.state, self.utf8_left = "esc", 0
                elif b >= 0xF0:
                    self.utf8_left = 3
                elif b >= 0xE0:
                    self.utf8_left = 2
                elif b >= 0xC0:
                    self.utf8_left = 1
                else:
                    self.utf8_left = 0
            elif s == "esc":
                self.state = {0x5B: "csi", 0x5D: "string", 0x50: "string", 0x5F: "string"}.get(b, "ground")
                if 0x20 <= b < 0x30:
                    self.state = "esc"  # an intermediate byte: one more comes
            elif s == "csi":
                if 0x40 <= b <= 0x7E:
                    self.state = "ground"
            elif s == "string":
                if b == 0x07 or b == 0x18:
                    self.state = "ground"
                elif b == 0x1B:
                    self.state = "string-esc"
            elif s == "string-esc":
                self.state = "ground" if b == 0x5C else "string"

    def at_boundary(self):
        return self.state == "ground" and self.utf8_left == 0


def parse_colour(text):
    """An answered colour "rgb:r/g/b" (1-4 hex digits each) as 8-bit values."""
    m = re.fullmatch(r"rgb:([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})", text)
    if not m:
        return None
    return [round(int(c, 16) * 255 / (16 ** len(c) - 1)) for c in m.groups()]


class Relay:
    def __init__(self, out, shots, grab, reader, magazine):
        self.tty = sys.stdin.fileno()
        self.out_path, self.shots, self.grab = out, shots, grab
        self.reader, self.magazine = reader, magazine
        self.log = {"events": []}
        self.saved = termios.tcgetattr(self.tty)
        self.master, self.slave = pty.openpty()
        termios.tcsetattr(self.slave, termios.TCSANOW, self.saved)
        size = fcntl.ioctl(self.tty, termios.TIOCGWINSZ, b"\0" * 8)
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, size)
        rows, cols, _, _ = struct.unpack("HHHH", size)
        self.log["size"] = [rows, cols]
        tty.setraw(self.tty)
        self.child = None
        self.output = bytearray()   # everything the reader wrote
        self.ground = Ground()
        self.reader_queries = 0     # device-attributes queries of the reader not yet answered
        self.last_output = time.monotonic()
        self.palette = [None] * 16  # the colours as the reader's OSC 4 sequences left them
        self.palette_scanned = 0    # how much of the output has been looked at for them
        self.faded_out = False      # the reader has faded its palette to black
        self.half_faded_in = False  # and back half way to the VGA's

    def note(self, what):
        self.log["events"].append(what)

    def write_tty(self, data):
        while data:
            n = os.write(self.tty, data)
            data = data[n:]

    # The palette, read from the terminal.
    def query_palette(self):
        """Sends the 16 queries and a closing device-attributes query; returns
        the answers by index (None: no answer), keeping every other byte the
        terminal sends for the reader."""
        self.write_tty(b"".join(b"\x1b]4;%d;?\x07" % i for i in range(16)) + b"\x1b[c")
        held = bytearray()
        deadline = time.monotonic() + ANSWER_LIMIT
        answers = [None] * 16
        closed = False
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.tty], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            held += os.read(self.tty, 4096)
            da1 = DA1_ANSWER.search(held)
            if da1:
                closed = True
                del held[da1.start():da1.end()]
                break
        for m in OSC4_ANSWER.finditer(bytes(held)):
            index = int(m.group(1))
            if index < 16:
                answers[index] = parse_colour(m.group(2).decode("latin-1")) or m.group(2).decode("latin-1")
        rest = OSC4_ANSWER.sub(b"", bytes(held))
        if rest:
            self.pass_to_reader(rest)
        return {"answers": answers, "closed": closed}

    def pass_to_reader(self, data):
        self.reader_queries -= len(DA1_ANSWER.findall(data))
        if self.child is not None:
            os.write(self.master, data)

    # The reader, on its own pty.
    def start_reader(self):
        def on_its_pty():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        self.child = subprocess.Popen([self.reader, "--mute", self.magazine], stdin=self.slave, stdout=self.slave,
                                      stderr=self.slave, preexec_fn=on_its_pty, close_fds=True)
        self.started = time.monotonic()

    def pump(self, seconds, until=None):
        """Copies bytes both ways for up to SECONDS, or until UNTIL() holds."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if until and until():
                return True
            ready, _, _ = select.select([self.tty, self.master], [], [], 0.05)
            if self.master in ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b""
                if data:
                    self.output += data
                    self.ground.feed(data)
                    self.reader_queries += len(DA1_QUERY.findall(data))
                    self.follow_palette()
                    self.last_output = time.monotonic()
                    self.write_tty(data)
            if self.tty in ready:
                self.pass_to_reader(os.read(self.tty, 4096))
        return bool(until and until())

    def query_while_running(self):
        """Reads the palette at the next point between two sequences of the
        reader's, once the reader awaits no answer of its own."""
        self.pump(ANSWER_LIMIT, lambda: self.ground.at_boundary() and self.reader_queries <= 0)
        sent = list(self.palette)
        return dict(self.query_palette(), sent=sent, at=round(time.monotonic() - self.started, 3))

    def follow_palette(self):
        """Applies the reader's new OSC 4 sequences to self.palette and
        follows its fades: the start-up fades the blank screen out, then the
        cover fades in from black."""
        for m in OSC4_SET.finditer(bytes(self.output), self.palette_scanned):
            parts = m.group(1).split(b";")[1:]
            for index, colour in zip(parts[0::2], parts[1::2]):
                if int(index) < 16:
                    self.palette[int(index)] = parse_colour(colour.decode())
            white = self.palette[15]
            if white == [0, 0, 0]:
                self.faded_out = True
            elif self.faded_out and white and white[0] >= 0x70:
                self.half_faded_in = True
            self.palette_scanned = m.end()

    def settle(self):
        self.pump(10, lambda: time.monotonic() - self.last_output > QUIET)

    def type_keys(self, keys):
        os.write(self.master, keys)
        self.last_output = time.monotonic()
        self.settle()

    def screenshot(self, name):
        path = os.path.join(self.shots, name + ".png")
        if self.grab == "wayland":
            subprocess.run(["grim", path], check=False)
        else:
            from PIL import ImageGrab
            ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).save(path)
        self.note("screenshot " + name)

    def stty(self, fd):
        return subprocess.run(["stty", "-a"], stdin=fd, capture_output=True, text=True).stdout

    def wait_for_reader(self, seconds):
        end = time.monotonic() + seconds
        while self.child.poll() is None and time.monotonic() < end:
            self.pump(0.1)
        if self.child.poll() is None:
            self.note("the reader did not end; killed")
            self.child.kill()
            self.child.wait()
        self.log["status"] = self.child.returncode
        self.pump(0.5)  # what it wrote last
        self.child = None

    # The run.
    def calibrate(self):
        """Clears the screen and marks its first and last cell, so that the
        screenshot shows where the cell grid lies."""
        rows, cols = self.log["size"]
        self.write_tty(b"\x1b[?25l\x1b[0m\x1b[2J\x1b[H" + MARKER + b"\x1b[%d;%dH" % (rows, cols) + MARKER)
        time.sleep(1.0)
        self.screenshot("grid")
        self.write_tty(b"\x1b[0m\x1b[2J\x1b[H\x1b[?25h")

    def run(self, how):
        try:
            self.calibrate()
            self.log["before"] = self.query_palette()
            self.log["stty_before"] = self.stty(self.slave)
            self.start_reader()
            self.pump(ANSWER_LIMIT, lambda: len(self.output) > 0)
            self.pump(FADE_LIMIT, lambda: self.half_faded_in)
            self.log["mid_fade"] = self.query_while_running()
            if how == "normal":
                # The terminal has had nothing since the query: the screen
                # should show the colours it answered, once it has painted.
                time.sleep(PAINT)
                self.screenshot("fade")
            self.settle()
            if how == "normal":
                self.screenshot("cover")
                self.type_keys(b"\r")
                self.screenshot("menu")
                self.type_keys(b"q")
                self.screenshot("goodbye")
                os.write(self.master, b"\r")
                self.wait_for_reader(10)
            else:
                self.type_keys(b"\r")
                self.child.send_signal(signal.SIGTERM)
                self.wait_for_reader(10)
            self.log["after"] = self.query_palette()
            self.log["stty_after"] = self.stty(self.slave)
        except Exception as error:  # the report says what went wrong, the terminal is given back
            self.note("relay failed: %r" % error)
            if self.child is not None and self.child.poll() is None:
                self.child.kill()
        finally:
            termios.tcsetattr(self.tty, termios.TCSANOW, self.saved)
            self.log["output"] = self.output.decode("latin-1")
            with open(self.out_path, "w") as f:
                json.dump(self.log, f)


def main():
    out, shots, grab, how, reader, magazine = sys.argv[1:7]
    Relay(out, shots, grab, reader, magazine).run(how)


if __name__ == "__main__":
    main()
