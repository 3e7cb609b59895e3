"""Headless Chromium driven over its DevTools pipe, and a static server of a folder for it to load."""
import base64
import functools
import http.server
import json
import os
import select
import subprocess
import threading

from render_test import chromium_command

WAIT_SECONDS = 120
# The key codes of the named keys that press sends; editors read some keys by code.
KEY_CODES = {"Tab": 9, "Escape": 27, "ArrowLeft": 37, "Enter": 13, "Backspace": 8}


class Server:
    """A static server of one folder on a free local port, for as long as the with block lasts."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *_):
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class Browser:
    """Headless Chromium over its DevTools pipe (descriptors 3 and 4 on its side), for as long as
    the with block lasts: pages opened, scripts evaluated in them, keys typed, screenshots taken."""

    def __init__(self, tmp):
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()
        self.buffer, self.last_id, self.events = b"", 0, []
        command = chromium_command(tmp, "--remote-debugging-pipe", "about:blank")
        self.process = subprocess.Popen(
            ["sh", "-c", 'exec "$@" 3<&%d 4>&%d' % (commands_read, replies_write), "sh"] + command,
            pass_fds=(commands_read, replies_write), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()
        os.close(self.commands)
        os.close(self.replies)

    def _message(self):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.replies], [], [], WAIT_SECONDS)
            chunk = os.read(self.replies, 1 << 16) if ready else b""
            if not chunk:
                raise AssertionError("chromium went quiet or ended (status %s)" % self.process.poll())
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, session=None, **params):
        """The result of one command; the events that come meanwhile wait for wait_event."""
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self.last_id:
                if "error" in reply:
                    raise AssertionError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            if "method" in reply:
                self.events.append(reply)

    def wait_event(self, method, session=None, match=lambda params: True):
        """The parameters of the first event of that name (of that page, when one is given) that match."""
        def wanted(event):
            return (event["method"] == method and event.get("sessionId") == session
                    and match(event.get("params", {})))
        while True:
            for i, event in enumerate(self.events):
                if wanted(event):
                    return self.events.pop(i).get("params", {})
            event = self._message()
            if "method" in event:
                self.events.append(event)

    def open(self, url, size):
        """A new page of the given viewport size, once url has loaded in it; its session."""
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.resize(session, size)
        self.send("Page.enable", session)
        self.navigate(session, url)
        return session

    def navigate(self, session, url):
        """Loads url in the page, a new document even where only the fragment differs."""
        self.events = [e for e in self.events if e.get("sessionId") != session]
        self.send("Page.navigate", session, url="about:blank")
        self.wait_event("Page.loadEventFired", session)
        self.send("Page.navigate", session, url=url)
        self.wait_event("Page.loadEventFired", session)

    def reload(self, session):
        self.events = [e for e in self.events if e.get("sessionId") != session]
        self.send("Page.reload", session)
        self.wait_event("Page.loadEventFired", session)

    def resize(self, session, size):
        self.send("Emulation.setDeviceMetricsOverride", session, width=size[0], height=size[1],
                  deviceScaleFactor=1, mobile=False)

    def evaluate(self, session, expression):
        """The value of expression in the page, a promise awaited."""
        result = self.send("Runtime.evaluate", session, expression=expression, awaitPromise=True,
                           returnByValue=True, timeout=WAIT_SECONDS * 1000)
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def type(self, session, text):
        """Text typed into the focused element, as a keyboard would enter it."""
        self.send("Input.insertText", session, text=text)

    def press(self, session, key, modifiers=0):
        """One key pressed and let go (modifiers: 2 for Ctrl); a printable key alone types itself."""
        code = KEY_CODES.get(key, ord(key.upper()) if len(key) == 1 else 0)
        event = {"key": key, "windowsVirtualKeyCode": code, "modifiers": modifiers}
        typed = {"text": key, "unmodifiedText": key} if len(key) == 1 and not modifiers else {}
        self.send("Input.dispatchKeyEvent", session, type="keyDown", **event, **typed)
        self.send("Input.dispatchKeyEvent", session, type="keyUp", **event)

    def downloads_to(self, folder):
        """Downloads are saved in folder under their own names; wait_download waits for one."""
        self.send("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder, eventsEnabled=True)

    def wait_download(self):
        """The name of the next download, once it has completed."""
        began = self.wait_event("Browser.downloadWillBegin")
        self.wait_event("Browser.downloadProgress",
                        match=lambda p: p["guid"] == began["guid"] and p["state"] in ("completed", "canceled"))
        return began["suggestedFilename"]

    def screenshot(self, session, path):
        data = self.send("Page.captureScreenshot", session, format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
