"""Opens pages in one headless Chromium and reads what it shows of them.

Chromium is driven over its DevTools pipe (--remote-debugging-pipe: commands
in on file descriptor 3, answers out on 4, each a JSON text ending in NUL),
so that one browser process reads every page; a process a page
(--dump-dom) costs seconds each. Each page is opened as a top-level
document from its file: URL, as a user opening it would, and read once its
load event has fired, with the pages' own scripts off. With scripts off, a
<noscript> holding a meta refresh is live (javadoc's overview-summary.html
sends the browser on to index.html once loaded): every request for another
document than the page is answered "204 No Content", which leaves the page
where it is.
"""

import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

# What the page shows, read in the page: document.title is the title as a
# browser shows it (blanks collapsed), the description the first meta
# description's content as the DOM holds it; and the document's URL, to see
# that it is still the page.
_READ_PAGE = """JSON.stringify({
  title: document.title,
  description: (document.querySelector('meta[name="description" i]') || {content: null}).content,
  encoding: document.characterSet,
  url: document.URL
})"""


class BrowserError(Exception):
    pass


def _pipe_above_4():
    """A pipe whose ends are not 3 or 4, which the child gets the pipe on."""
    ends = []
    for end in os.pipe():
        ends.append(fcntl.fcntl(end, fcntl.F_DUPFD_CLOEXEC, 10))
        os.close(end)
    return tuple(ends)


class Chromium:
    def __init__(self, program="chromium", timeout=30):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="corpus-chromium-")
        commands_read, self.commands = _pipe_above_4()
        self.answers, answers_write = _pipe_above_4()
        self.process = subprocess.Popen(
            ["bash", "-c", f'exec "$@" 3<&{commands_read} 4>&{answers_write} {commands_read}<&- {answers_write}>&-',
             "chromium", program, "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}", "about:blank"],
            pass_fds=(commands_read, answers_write), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
        os.close(commands_read)
        os.close(answers_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=self.session)
        # The pages' own scripts may retitle a page (javadoc's do) or leave
        # it (rustdoc's redirect pages): what is read is what the page says.
        self.call("Emulation.setScriptExecutionDisabled", {"value": True}, session=self.session)
        self.page_url = None
        self.call("Fetch.enable", {"patterns": [{"urlPattern": "*"}]}, session=self.session)

    def close(self):
        try:
            self.call("Browser.close")
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.commands)
        os.close(self.answers)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("Chromium did not answer in time")
            ready, _, _ = select.select([self.answers], [], [], left)
            if ready:
                chunk = os.read(self.answers, 1 << 16)
                if not chunk:
                    raise BrowserError("Chromium closed its DevTools pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        message = json.loads(message)
        if message.get("method") == "Fetch.requestPaused":
            self._let_through(message["params"])
        return message

    def _let_through(self, paused):
        """Lets the page and what it loads be fetched, but no other document."""
        request = paused["request"]["url"]
        if paused["resourceType"] == "Document" and request != self.page_url:
            # A 204 answer to a navigation leaves the document as it is
            # (a failed one would put an error page in its place).
            self._send("Fetch.fulfillRequest", {"requestId": paused["requestId"], "responseCode": 204}, self.session)
        else:
            self._send("Fetch.continueRequest", {"requestId": paused["requestId"]}, self.session)

    def _send(self, method, params, session):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.commands, data):]
        return self.next_id

    def call(self, method, params=None, session=None):
        sent = self._send(method, params, session)
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._receive(deadline)
            if answer.get("id") == sent:
                if "error" in answer:
                    raise BrowserError(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})
            self.events.append(answer)

    def _wait_for_event(self, method, deadline):
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method and event.get("sessionId") == self.session:
                    del self.events[i]
                    return event
            self.events.append(self._receive(deadline))

    def read_page(self, path):
        """{"title", "description", "encoding"} of the page at path as Chromium shows it."""
        self.page_url = "file://" + os.path.abspath(path)
        self.events.clear()
        deadline = time.monotonic() + self.timeout
        navigation = self.call("Page.navigate", {"url": self.page_url}, session=self.session)
        if navigation.get("errorText"):
            raise BrowserError(f"cannot open the page: {navigation['errorText']}")
        self._wait_for_event("Page.loadEventFired", deadline)
        result = self.call("Runtime.evaluate", {"expression": _READ_PAGE, "returnByValue": True},
                           session=self.session)
        if "exceptionDetails" in result:
            raise BrowserError("reading the page failed in Chromium")
        shown = json.loads(result["result"]["value"])
        url = shown.pop("url")
        if url != self.page_url:
            raise BrowserError(f"Chromium shows {url!r}, not the page")
        return shown
