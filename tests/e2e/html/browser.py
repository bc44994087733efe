"""Opens HTML pages in a headless Chromium over the DevTools protocol (a pipe
on fds 3 and 4, NUL-separated JSON) and checks that each drew: every figure
has a size and ink on it, a comparison's forest plot marks one interval per
result, the page is no wider than a phone's screen, it prints on A4, nothing
was logged as an error and nothing was fetched but the page.
Saves a PNG of each page at a desktop and at a phone width.

usage: browser.py CHROMIUM OUTPUT_DIR PAGE.html...
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import zlib
import base64
import struct

DEADLINE_SECONDS = 30
WIDTHS = {"desktop": 1280, "narrow": 380}


class Browser:
    def __init__(self, binary, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def fds():
            # Out of the way first, so neither lands on the other's number.
            reading, writing = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--remote-debugging-pipe", "--user-data-dir=" + profile, "--hide-scrollbars"]
        if os.getuid() == 0:
            flags.append("--no-sandbox")  # the sandbox refuses to start as root
        self.process = subprocess.Popen([binary] + flags + ["about:blank"], preexec_fn=fds,
                                        pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        os.set_blocking(self.from_browser, False)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from the browser")
            if self.process.poll() is not None:
                raise RuntimeError("the browser ended (status %d)" % self.process.returncode)
            try:
                chunk = os.read(self.from_browser, 1 << 20)
            except BlockingIOError:
                time.sleep(0.01)  # polling the pipe, not waiting for a result
                continue
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def wait_for_event(self, method, session):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            for event in self.events:
                if event["method"] == method and event.get("sessionId") == session:
                    return event
            self.events.append(self._read_message(deadline))

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def png_ink(data):
    """The share of pixels of a PNG (8-bit RGB or RGBA) that are not white."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), "unexpected PNG format"
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    inked = 0
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        inked += sum(1 for x in range(0, stride, channels) if min(line[x:x + 3]) < 200)
        previous = line
    return inked / float(width * height)


FIGURES = """JSON.stringify({
  figures: Array.from(document.querySelectorAll('svg')).map(s => {
    const r = s.getBoundingClientRect(), b = s.getBBox();
    return {cls: s.getAttribute('class'), x: r.x + scrollX, y: r.y + scrollY, w: r.width, h: r.height,
            bw: b.width, bh: b.height};
  }),
  intervals: document.querySelectorAll('svg.forest .interval').length,
  results: document.querySelectorAll('#results tbody tr').length,
  height: document.documentElement.scrollHeight,
  overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth
})"""


def check_page(browser, path, output):
    faults = []
    url = "file://" + os.path.abspath(path)
    target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    for domain in ("Page", "Runtime", "Log", "Network"):
        browser.call(domain + ".enable", session=session)
    name = os.path.splitext(os.path.basename(path))[0]
    for label, width in WIDTHS.items():
        browser.events.clear()
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": label == "narrow"},
                     session=session)
        browser.call("Page.navigate", {"url": url}, session=session)
        browser.wait_for_event("Page.loadEventFired", session)
        found = json.loads(browser.call("Runtime.evaluate", {"expression": FIGURES, "returnByValue": True},
                                        session=session)["result"]["value"])
        if not found["figures"]:
            faults.append("%s: no figure" % name)
        for figure in found["figures"]:
            if min(figure["w"], figure["h"], figure["bw"], figure["bh"]) <= 0:
                faults.append("%s (%s): figure %s has no size" % (name, label, figure["cls"]))
                continue
            clip = {"x": figure["x"], "y": figure["y"], "width": figure["w"], "height": figure["h"], "scale": 1}
            shot = browser.call("Page.captureScreenshot", {"format": "png", "clip": clip,
                                                           "captureBeyondViewport": True}, session=session)
            ink = png_ink(base64.b64decode(shot["data"]))
            if ink < 0.01:
                faults.append("%s (%s): figure %s is blank (%.4f inked)" % (name, label, figure["cls"], ink))
        if found["overflow"] > 0:
            faults.append("%s (%s): the page is %d px wider than the screen" % (name, label, found["overflow"]))
        if found["results"] != found["intervals"]:
            faults.append("%s: %d interval marks for %d results" % (name, found["intervals"], found["results"]))
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": found["height"], "deviceScaleFactor": 1,
                      "mobile": label == "narrow"}, session=session)
        shot = browser.call("Page.captureScreenshot", {"format": "png"}, session=session)
        with open(os.path.join(output, "%s-%s.png" % (name, label)), "wb") as out:
            out.write(base64.b64decode(shot["data"]))
        for event in browser.events:
            method, params = event["method"], event.get("params", {})
            if method == "Runtime.exceptionThrown":
                faults.append("%s: exception %s" % (name, params["exceptionDetails"].get("text")))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
                faults.append("%s: console %s" % (name, params.get("type")))
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
                faults.append("%s: log %s" % (name, params["entry"].get("text")))
            elif method == "Network.requestWillBeSent" and params["request"]["url"] != url:
                faults.append("%s: fetched %s" % (name, params["request"]["url"]))
    # Printed on A4 as the page's own print style lays it out.
    pdf = base64.b64decode(browser.call("Page.printToPDF", {"paperWidth": 8.27, "paperHeight": 11.69,
                                                            "preferCSSPageSize": True}, session=session)["data"])
    pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
    if not pdf.startswith(b"%PDF") or pages == 0:
        faults.append("%s: printing gave no page" % name)
    browser.call("Target.closeTarget", {"targetId": target})
    return faults


def main():
    binary, output, pages = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(binary, profile)
        try:
            faults = []
            for page in pages:
                faults += check_page(browser, page, output)
        finally:
            browser.close()
    for fault in faults:
        print("FAIL:", fault)
    print("%d pages, %d faults; screenshots in %s" % (len(pages), len(faults), output))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
