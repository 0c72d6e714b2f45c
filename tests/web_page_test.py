#!/usr/bin/env python3
"""The reviews' web site as a visitor gets it: sonavex-reviews writes the site for a board whose
reviews include hostile titles, control characters and code page 437 letters; headless Chromium
opens index.html and the snippet inside a host page, a person's clicks and keys search and sort
it, and what the browser shows is checked (the count, the letters, the cards a search leaves,
their order, nothing of a review run as script or loaded from anywhere). The JSON and the Atom
feed are read back with Python's own parsers.

    web_page_test.py PATH/TO/sonavex-reviews [DIR FOR THE SCREENSHOTS]

Exit code 0 when every check passed, 1 when one failed, 77 (skipped) when there is no chromium
and no dpkg to install it with (tools/install-deps test installs Debian's).
"""

import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_browser  # noqa: E402
import web_fixture  # noqa: E402
from web_fixture import shown  # noqa: E402

WRITTEN = 1798232651  # 2026-12-25T21:04:11Z
ATOM = "{http://www.w3.org/2005/Atom}"
UUID = re.compile(r"urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")

# The cards the page shows, in order (a hidden card has no box). Text is read as the DOM holds it:
# the browser skips rendering cards far off the screen, whose innerText is then empty.
VISIBLE = """[...document.querySelectorAll('#sonavex-list > li')]
  .filter(li => li.checkVisibility())
  .map(li => ({title: li.querySelector('.sx-title').textContent,
               year: li.getAttribute('data-year'), rating: li.getAttribute('data-rating')}))"""


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []
        self.case = ""

    def check(self, condition, what):
        if condition:
            self.passed += 1
        else:
            self.failed.append("%s: %s" % (self.case, what))
            print("FAILED  %s: %s" % (self.case, what), flush=True)

    def stage(self, step, *args):
        """Runs one step of checks; one that breaks off is one failure, and the next step runs."""
        try:
            step(self, *args)
        except Exception:
            self.broken()

    def broken(self):
        self.failed.append("%s: %s" % (self.case, traceback.format_exc()))
        print("FAILED  %s\n%s" % (self.case, traceback.format_exc()), flush=True)

    def equal(self, got, expected, what):
        self.check(got == expected, "%s\n    expected %r\n    got      %r" % (what, expected, got))


def expected_reviews():
    """Every review as the page and the JSON are to give it, newest first."""
    return [{name: shown(record[name]) for name, _ in web_fixture.FIELDS}
            for record in reversed(web_fixture.REVIEWS)]


def run_tool(tool, directory, args, when=WRITTEN):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(when))
    return subprocess.run([tool] + args, cwd=directory, env=env, capture_output=True, text=True,
                          timeout=60)


class MarkupParser(html.parser.HTMLParser):
    """The tags and the text of an HTML fragment."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = []
        self.text = ""

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, attrs))

    def handle_data(self, data):
        self.text += data


def check_json(c, site):
    c.case = "reviews.json"
    with open(os.path.join(site, "reviews.json"), encoding="utf-8") as f:
        data = json.load(f)
    c.equal(data["board"], web_fixture.BOARD, "the board")
    c.equal(data["generated"], "2026-12-25T21:04:11Z", "the time written")
    c.equal(data["count"], len(web_fixture.REVIEWS), "the count")
    c.equal(data["reviews"], expected_reviews(), "every review, newest first, as the export has it")


def feed_entries(site):
    root = ET.parse(os.path.join(site, "reviews.atom")).getroot()
    return root, root.findall(ATOM + "entry")


def check_feed(c, tool, board, site):
    c.case = "reviews.atom"
    root, entries = feed_entries(site)
    c.equal(root.tag, ATOM + "feed", "an Atom feed")
    c.equal(root.findtext(ATOM + "title"), "New album reviews of " + web_fixture.BOARD, "title")
    newest = expected_reviews()[:50]
    c.equal(len(entries), 50, "the newest 50 reviews")
    c.equal([e.findtext(ATOM + "title") for e in entries],
            ["%s - %s" % (r["title"], r["artist"]) for r in newest], "entry titles, newest first")
    ids = [e.findtext(ATOM + "id") for e in entries]
    c.check(all(UUID.fullmatch(i) for i in ids), "every id is a name-based UUID: %s" % ids[:3])
    c.equal(len(set(ids)), 50, "every id its own")
    for entry in entries:
        for tag in ("published", "updated"):
            c.equal(entry.findtext(ATOM + tag), "2026-12-25T21:04:11Z", "first written: " + tag)
    # The content is HTML carried as text: parsed as HTML it has only paragraphs and breaks, and
    # a hostile review is its text.
    parser = MarkupParser()
    for entry in entries:
        parser.feed(entry.findtext(ATOM + "content"))
    c.equal(sorted({tag for tag, _ in parser.tags}), ["br", "p"], "the tags of the contents")
    for text in ("<script>window.pwned=2</script>", "<img src=x onerror=\"window.pwned=1;alert(3)\">",
                 "]]> </content><entry>", "Jazzy caf\u00e9 pop; \u00abHeadstart for Happiness\u00bb"):
        c.check(text in parser.text, "the contents show %r as text" % text)
    with open(os.path.join(site, "reviews.atom"), "rb") as f:
        before = f.read()

    # Written again an hour later with nothing new: the same bytes. Then a new review: it alone
    # is published at the new time, the others keep theirs, and the ids stay.
    result = run_tool(tool, board, ["web", "site"], WRITTEN + 3600)
    c.equal(result.returncode, 0, "written again: " + result.stderr)
    with open(os.path.join(site, "reviews.atom"), "rb") as f:
        c.check(f.read() == before, "written again with nothing new, the feed is the same bytes")
    added = web_fixture.review("Giant Steps", "John Coltrane", "Atlantic", "1960", "Jazz/New Age",
                               "Excellent", "Sheets of sound.", "", "Mara Linden")
    web_fixture.write_fixture(board, web_fixture.REVIEWS + [added])
    result = run_tool(tool, board, ["web", "site"], WRITTEN + 7200)
    c.equal(result.returncode, 0, "written with a new review: " + result.stderr)
    root, entries = feed_entries(site)
    c.equal(entries[0].findtext(ATOM + "title"), "Giant Steps - John Coltrane", "the new entry")
    c.equal(entries[0].findtext(ATOM + "published"), "2026-12-25T23:04:11Z", "its time")
    c.equal([e.findtext(ATOM + "id") for e in entries[1:]], ids[:49], "the other ids stay")
    c.equal({e.findtext(ATOM + "published") for e in entries[1:]}, {"2026-12-25T21:04:11Z"},
            "the others keep their time")
    c.equal(root.findtext(ATOM + "updated"), "2026-12-25T23:04:11Z", "the feed's time")
    web_fixture.write_fixture(board)
    result = run_tool(tool, board, ["web", "site", "--snippet", "site/050-reviews.html"])
    c.equal(result.returncode, 0, "written back: " + result.stderr)


def check_nothing_ran(c, page, what):
    """Nothing of a review became an element, an attribute or a script that ran."""
    c.equal(page.event_names("Page.javascriptDialogOpening"), [], what + ": no dialog opened")
    c.equal(page.evaluate("typeof window.pwned"), "undefined", what + ": no review's script ran")
    c.equal(page.evaluate("document.querySelectorAll('script').length"), 1,
            what + ": one script, the page's own")
    c.equal(page.evaluate("document.querySelectorAll('img, svg, iframe, object, embed, b, i,"
                          " #sonavex-list h1').length"), 0, what + ": no element from a review")
    c.equal(page.evaluate("[...document.querySelectorAll('*')].flatMap(e => [...e.attributes])"
                          ".map(a => a.name).filter(n => n.startsWith('on') || n === 'autofocus')"),
            [], what + ": no event attribute anywhere")
    errors = [e for e in page.event_names("Runtime.exceptionThrown")]
    errors += [e for e in page.event_names("Log.entryAdded") if e["entry"]["level"] == "error"]
    c.equal(errors, [], what + ": no error and no refused script or style")
    fetched = sorted({e["request"]["url"].split("#")[0]
                      for e in page.event_names("Network.requestWillBeSent")})
    c.check(all(u.startswith("file://") or u.startswith("data:") for u in fetched),
            what + ": nothing fetched from elsewhere: %s" % fetched)


def check_picture(c, page, data, what):
    """A PNG of the viewport's size with something on it (a blank page packs to a few KB)."""
    c.equal(data[:8], b"\x89PNG\r\n\x1a\n", what + ": a PNG")
    c.equal([int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")],
            page.evaluate("[innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]"),
            what + ": the screen's size")
    c.check(len(data) > 20000, what + ": not blank (%d bytes)" % len(data))


def visible_titles(page):
    return [card["title"] for card in page.evaluate(VISIBLE)]


def settled_titles(page, expected, timeout=5):
    """The titles shown once they are the expected ones, or when timeout seconds have passed (the
    page searches a moment after the last key)."""
    deadline = time.monotonic() + timeout
    while True:
        titles = visible_titles(page)
        if titles == expected or time.monotonic() > deadline:
            return titles
        page.browser.pump(0.05)


def search(page, text):
    """Selects what the search box holds and types text over it, as a person does."""
    page.click("#sonavex-q")
    page.select_all()
    if text:
        page.type_text(text)
    else:
        page.key("Backspace", "Backspace", 8)


def check_page(c, page, site, shots):
    c.case = "index.html"
    url = "file://" + os.path.join(site, "index.html")
    page.navigate(url)
    everyone = [r["title"] for r in expected_reviews()]
    c.equal(page.evaluate("document.title"), "Album reviews - " + web_fixture.BOARD, "the title")
    c.equal(page.evaluate("document.querySelector('h1').innerText"),
            "Album reviews of " + web_fixture.BOARD, "the heading")
    c.equal(page.evaluate("document.getElementById('sonavex-count').innerText"),
            "60 reviews, newest first", "the count")
    c.equal(visible_titles(page), everyone, "every review, newest first")
    c.check(page.evaluate("document.getElementById('sonavex-tools').checkVisibility()"),
            "the search box is shown")
    text = page.evaluate("document.getElementById('sonavex-list').textContent")
    for letters in ("Mot\u00f6rhead", "Caf\u00e9 Bleu", "D\u00e9j\u00e0 Vu", "J\u00fcrgen Wei\u00df",
                    "Zo\u00eb Fontaine", "\u00abHeadstart for Happiness\u00bb",
                    "\u2554\u2550\u2550\u2550\u2557 Box Drawing \u2591\u2592\u2593\u2588",
                    "\u221e \u2264 \u2265 \u00b1 \u03c0", "\u00a2\u00a3\u00a5\u20a7 \u0192"):
        c.check(letters in text, "the page shows %r" % letters)
    cards = {card["title"]: card for card in page.evaluate(
        "[...document.querySelectorAll('#sonavex-list > li')].map(li => ({title:"
        " li.querySelector('.sx-title').textContent, artist: li.querySelector('.sx-artist')"
        ".textContent, text: li.textContent}))")}
    for record in web_fixture.HOSTILE:
        title = shown(record["title"])
        c.check(title in cards, "the hostile title %r is a card's title" % title)
        if title in cards:
            c.equal(cards[title]["artist"], shown(record["artist"]), "its artist as text")
            for name in ("label", "comment_line_1", "comment_line_2", "entered_by"):
                c.check(shown(record[name]) in cards[title]["text"],
                        "its %s %r is shown as text" % (name, shown(record[name])))
    check_nothing_ran(c, page, "loaded")
    check_picture(c, page, page.screenshot(os.path.join(shots, "index.png")), "screenshot")

    # Searching: every word, without regard to case or accents, in the texts of a review.
    c.case = "index.html search"
    searches = [
        ("coltrane", ["Blue Train", "A Love Supreme"]),
        ("COLTRANE supreme", ["A Love Supreme"]),
        ("motorhead", ["Ace of Spades"]),
        ("cafe", ["Caf\u00e9 Bleu"]),
        ("mara linden", ["Blue Train", "A Love Supreme", "Kind of Blue"]),
        ("<script>", ["<script>alert(1)</script>"]),
        ("onerror", ["<script>alert(1)</script>"]),
        ("pwned", [shown(web_fixture.HOSTILE[2]["title"]), "<script>alert(1)</script>"]),
        ("category", []),  # the labels of the fields are no text of a review
        ("zzzz", []),
    ]
    for text, titles in searches:
        search(page, text)
        c.equal(settled_titles(page, titles), titles, "the search %r" % text)
        c.equal(page.evaluate("document.getElementById('sonavex-shown').innerText"),
                "Showing %d of 60 reviews" % len(titles), "the count of %r" % text)
        c.equal(page.evaluate("document.getElementById('sonavex-none').checkVisibility()"),
                not titles, "'No review matches' for %r" % text)
    search(page, "coltrane")
    settled_titles(page, ["Blue Train", "A Love Supreme"])
    page.screenshot(os.path.join(shots, "index-search.png"))
    c.equal(page.evaluate("location.hash"), "#q=coltrane", "the address keeps the search")
    search(page, "")
    c.equal(settled_titles(page, everyone), everyone, "an empty search shows every review")

    # Sorting: from the search box, Tab to the choice and type its first letter.
    c.case = "index.html sort"
    titles = {}
    for letter, key in (("y", "year"), ("r", "rating"), ("t", "title"), ("a", "artist"),
                        ("n", "newest")):
        page.click("#sonavex-q")
        page.key("Tab", "Tab", 9)
        page.key(letter, "Key" + letter.upper(), ord(letter.upper()), text=letter)
        page.wait_until("document.getElementById('sonavex-sort').value === %s" % json.dumps(key))
        cards = page.evaluate(VISIBLE)
        titles[key] = [card["title"] for card in cards]
        c.equal(len(cards), 60, "sorted by %s, every review" % key)
        if key == "year":
            years = [int(card["year"]) for card in cards if card["year"] is not None]
            c.equal(years, sorted(years), "years from the oldest")
            c.equal(sum(1 for card in cards if card["year"] is None), 2, "'199?' and a bad year")
            c.check(all(card["year"] is None for card in cards[-2:]), "years that are no number last")
            c.equal(titles[key][0], "Blue Train", "the oldest year first (1957)")
        if key == "rating":
            ranks = [int(card["rating"]) if card["rating"] else 0 for card in cards]
            c.equal(ranks, sorted(ranks, reverse=True), "best rating first, no grade last")
            c.equal(titles[key][0], "Blue Train", "of the equal ones, the newest first")
        if key == "newest":
            c.equal(titles[key], everyone, "back to the newest first")
        c.equal(page.evaluate("location.hash"), "" if key == "newest" else "#sort=" + key,
                "the address keeps the order")
    for order, before, after in (
            ("title", "A Love Supreme", "Ace of Spades"), ("title", "Ace of Spades", "Blue Train"),
            ("title", "Blue Train", "Caf\u00e9 Bleu"), ("title", "Caf\u00e9 Bleu", "D\u00e9j\u00e0 Vu"),
            ("title", "Harbour Tapes Vol. 2", "Harbour Tapes Vol. 10"),
            ("title", "Kind of Blue", "Metal Machine Music"),
            ("artist", "Self Portrait", "D\u00e9j\u00e0 Vu"),  # Bob Dylan, Crosby, ...
            ("artist", "Blue Train", "Hounds of Love"),  # John Coltrane, Kate Bush
            ("artist", "Metal Machine Music", "Kind of Blue"),  # Lou Reed, Miles Davis
            ("artist", "Kind of Blue", "Ace of Spades")):  # Miles Davis, Motörhead
        c.check(titles[order].index(before) < titles[order].index(after),
                "by %s, %r before %r" % (order, before, after))

    # A link with the search and the order in its address opens as the visitor left it.
    c.case = "index.html address"
    page.navigate(url + "#q=coltrane&sort=year")
    page.wait_until("document.getElementById('sonavex-shown').innerText !== ''")
    c.equal(visible_titles(page), ["Blue Train", "A Love Supreme"], "#q=coltrane&sort=year")
    c.equal(page.evaluate("document.getElementById('sonavex-q').value"), "coltrane", "the box")
    page.navigate(url + "#q=%3Cimg%20src%3Dx%20onerror%3Dalert(9)%3E&sort=%22%3E")
    page.wait_until("document.getElementById('sonavex-shown').innerText !== ''")
    c.equal(page.evaluate("document.getElementById('sonavex-q').value"),
            "<img src=x onerror=alert(9)>", "a hostile address is only a search")
    c.equal(page.evaluate("document.getElementById('sonavex-sort').value"), "newest",
            "an unknown order is the newest first")
    check_nothing_ran(c, page, "a hostile address")

    # On a phone: one column, nothing wider than the screen.
    c.case = "index.html on a phone"
    page.set_viewport(390, 844, mobile=True, scale=2)
    page.navigate(url)
    c.check(page.evaluate("document.documentElement.scrollWidth <= window.innerWidth"),
            "no sideways scrolling at 390 pixels")
    lefts = page.evaluate("[...new Set([...document.querySelectorAll('#sonavex-list > li')]"
                          ".map(li => li.getBoundingClientRect().left))]")
    c.equal(len(lefts), 1, "one column of cards")
    c.check(page.evaluate("parseFloat(getComputedStyle(document.querySelector('.sx-comment'))"
                          ".fontSize) >= 14"), "comments readable without zooming")
    check_picture(c, page, page.screenshot(os.path.join(shots, "index-phone.png")),
                  "screenshot on a phone")
    page.set_viewport(1280, 900)

    # Without scripts the list is all there, and no control that would do nothing.
    c.case = "index.html without scripts"
    page.call("Emulation.setScriptExecutionDisabled", {"value": True})
    page.navigate(url + "#q=coltrane")
    c.equal(visible_titles(page), everyone, "every review")
    c.check(not page.evaluate("document.getElementById('sonavex-tools').checkVisibility()"),
            "no search box")
    page.call("Emulation.setScriptExecutionDisabled", {"value": False})


def check_snippet(c, page, site, shots):
    c.case = "snippet in a host page"
    with open(os.path.join(site, "050-reviews.html"), encoding="utf-8") as f:
        snippet = f.read()
    for part in ("<html", "<head>", "<body", "<meta"):
        c.check(part not in snippet, "the snippet has no %s" % part)
    host = os.path.join(site, "host.html")
    with open(host, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Host board</title>"
                "<style>body{background:#1d232a;color:#e9e9e9;font-family:serif}</style></head>"
                "<body><nav>Board menu</nav><div id=\"content\">\n" + snippet +
                "</div></body></html>\n")
    page.navigate("file://" + host)
    c.equal(page.evaluate("document.title"), "Host board", "the host keeps its title")
    c.equal(len(visible_titles(page)), 60, "every review")
    c.equal(page.evaluate("getComputedStyle(document.querySelector('.sx-title')).color"),
            "rgb(233, 233, 233)", "the host's colours")
    search(page, "coltrane")
    c.equal(settled_titles(page, ["Blue Train", "A Love Supreme"]), ["Blue Train", "A Love Supreme"],
            "the search works there")
    check_nothing_ran(c, page, "the snippet")
    page.screenshot(os.path.join(shots, "snippet.png"))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tempfile.mkdtemp()
    os.makedirs(shots, exist_ok=True)
    chromium = web_browser.find_chromium()
    if chromium is None and os.environ.get("SONAVEX_CHROMIUM"):
        print("SONAVEX_CHROMIUM=%s is no program" % os.environ["SONAVEX_CHROMIUM"])
        return 1
    if chromium is None:
        if shutil.which("dpkg") is None:
            print("skipped: no chromium on the PATH (or $SONAVEX_CHROMIUM), and no dpkg to"
                  " install Debian's with; install Chromium to run this test")
            return 77
        print("chromium is missing: tools/install-deps test installs it (apt-get install chromium)")
        return 1
    c = Checks()
    board = tempfile.mkdtemp(prefix="sonavex-web-")
    browser = None
    try:
        site = os.path.join(board, "site")
        os.mkdir(site)
        web_fixture.write_fixture(board)
        c.case = "sonavex-reviews web"
        result = run_tool(tool, board, ["web", "site", "--snippet", "site/050-reviews.html"])
        c.equal(result.returncode, 0, "exit code (%s)" % result.stderr)
        c.equal(result.stdout, "Wrote 60 reviews: site/index.html, site/reviews.json,"
                " site/reviews.atom, site/050-reviews.html\n", "what it says")
        c.equal(sorted(os.listdir(site)),
                ["050-reviews.html", "index.html", "reviews.atom", "reviews.json"],
                "the files, and no temporary one left")
        c.stage(check_json, site)
        c.stage(check_feed, tool, board, site)
        browser = web_browser.Browser(chromium, os.path.join(shots, "chromium.log"))
        c.stage(check_page, browser.new_page(), site, shots)
        c.stage(check_snippet, browser.new_page(), site, shots)
    except Exception:
        c.broken()
    finally:
        if browser is not None:
            browser.close()
        shutil.rmtree(board, ignore_errors=True)
    print("screenshots in %s" % shots)
    print("%d passed, %d failed" % (c.passed, len(c.failed)))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
