"""The reviews of the web page's browser test and of its picture in the README: a board's data
file written record by record as the door writes it (code page 437, 330 bytes a review), with
hostile titles, control characters and code page 437 letters among ordinary reviews.

write_fixture(directory) writes sonavex.dat and sonx.ctl there; REVIEWS is the reviews in the
order of the file (oldest first), each a dict of the nine fields as code page 437 bytes, and
shown(text) the text a reader is meant to see for such bytes.
"""

import os

BOARD = "The Harbour Light BBS"

FIELDS = [("title", 40), ("artist", 40), ("label", 20), ("year", 4), ("category", 20),
          ("rating", 10), ("comment_line_1", 76), ("comment_line_2", 76), ("entered_by", 35)]

CATEGORIES = ["Country", "Hard Rock", "Top 40/Pop", "Progressive", "Classical",
              "Gospel/Spiritual", "Rap/Urban", "Easy Listening", "Heavy Metal", "Dance/Club",
              "Alternative/Punk", "Jazz/New Age", "Instrumental", "Other"]
RATINGS = ["Excellent", "Above Par", "Average", "Below Par", "Just Noise"]


def review(title, artist, label, year, category, rating, line1, line2, by):
    """A review from text: str fields are encoded as code page 437, bytes kept as they are."""
    values = [title, artist, label, year, category, rating, line1, line2, by]
    record = {}
    for (name, capacity), value in zip(FIELDS, values):
        data = value if isinstance(value, bytes) else value.encode("cp437")
        assert len(data) <= capacity, (name, value)
        record[name] = data
    return record


def fillers():
    """Older reviews, so that the page is long and the feed holds only the newest 50."""
    return [review("Harbour Tapes Vol. %d" % n, "Various Artists", "Pier %d" % (n % 7),
                   str(1960 + n), CATEGORIES[n % len(CATEGORIES)], RATINGS[n % len(RATINGS)],
                   "Session %d of the harbour tapes, recorded live at the board's meet." % n,
                   "Side %s is the stronger one." % "AB"[n % 2], "Sysop")
            for n in range(1, 45)]


# What callers with bad intent type: markup, quotes that would end an attribute, the end of an
# XML section, character references, and control characters (an ANSI escape, a bell, a NUL, a
# DEL, a line end in the middle of a comment).
HOSTILE = [
    review("<script>alert(1)</script>", "</li></ol><h1>owned</h1>", "<svg onload=alert()>",
           "1999", "Other", "Just Noise",
           "<img src=x onerror=\"window.pwned=1;alert(3)\">", "<script>window.pwned=2</script>",
           "Mallory <mallory@example.org>"),
    review("\" onmouseover=\"alert(2)", "' autofocus onfocus='alert(4)", "]]><!--", "'\"<>",
           "<b>Bold</b>", "<i>Top</i>", "]]> </content><entry>", "</title></head><body>",
           "\"><iframe src=//x>"),
    review(b"Esc\x1b[31mRed\x1b[0m Bell\x07", b"Nul\x00Del\x7fTab\tEnd", b"CR\rLF\nFF\x0c",
           "2001", "Dance/Club", "Average", b"Line one\r\nline two\x1a",
           b"\x1b]0;PWNED\x07 title", b"Caller\x08\x08\x08 Name"),
    review("&amp;lt;b&amp;gt; &#60;i&#62;", "&lt;Artist&gt;", "&quot;Label&quot;", "1988",
           "Top 40/Pop", "Below Par", "javascript:alert(5)", "data:text/html,<b>x</b>",
           "&copy; Someone"),
    review("\u2554\u2550\u2550\u2550\u2557 Box Drawing \u2591\u2592\u2593\u2588 \u2563\u2560",
           "ANSI Artist \u2502\u253c\u2502", "\u00bd Label \u00bc", "199?", "Other", "Excellent",
           "Blocks \u2580\u2584\u258c\u2590, math \u221e \u2264 \u2265 \u00b1 \u03c0",
           "Greek \u03b1\u0393\u03c3 and money \u00a2\u00a3\u00a5\u20a7 \u0192", "Art Scener"),
    review("Sessions", "Night Owls", "Self-released", "2024", "Instrumental", "Above Par",
           "A quiet one between the loud ones.", "", ""),
]

# The newest reviews: the ones the top of the page shows, several with code page 437 letters.
NEWEST = [
    review("Self Portrait", "Bob Dylan", "Columbia", "1970", "Country", "Below Par",
           "What is this? Two sides of covers and outtakes.", "Worth it for Copper Kettle.",
           "Dale Hollis"),
    review("Metal Machine Music", "Lou Reed", "RCA", "1975", "Other", "Just Noise",
           "An hour of feedback. Brave, and unlistenable.", "", "Nils Aberg"),
    review("Rust Never Sleeps", "Neil Young & Crazy Horse", "Reprise", "1979", "Hard Rock",
           "Above Par", "Acoustic side, electric side: both bite.", "Hey Hey, My My twice over.",
           "Dale Hollis"),
    review("Kind of Blue", "Miles Davis", "Columbia", "1959", "Jazz/New Age", "Excellent",
           "Five tracks, mostly first takes, and modal jazz begins here.",
           "Bill Evans' liner notes are worth reading too.", "Mara Linden"),
    review("A Love Supreme", "John Coltrane", "Impulse!", "1965", "Jazz/New Age", "Excellent",
           "A suite in four parts: Acknowledgement, Resolution, Pursuance, Psalm.",
           "Elvin Jones drives it all.", "Mara Linden"),
    review("Hounds of Love", "Kate Bush", "EMI", "1985", "Progressive", "Excellent",
           "Side one is the hits, side two The Ninth Wave: a whole night at sea.", "",
           "Zo\u00eb Fontaine"),
    review("D\u00e9j\u00e0 Vu", "Crosby, Stills, Nash & Young", "Atlantic", "1970", "Other",
           "Above Par", "Four voices, four songwriters, one very good year.", "", "Jo Sysop"),
    review("Caf\u00e9 Bleu", "The Style Council", "Polydor", "1984", "Top 40/Pop", "Average",
           "Jazzy caf\u00e9 pop; \u00abHeadstart for Happiness\u00bb is the pick.",
           "The instrumentals wander.", "Zo\u00eb Fontaine"),
    review("Ace of Spades", "Mot\u00f6rhead", "Bronze", "1980", "Heavy Metal", "Above Par",
           "Lemmy at full tilt: 2:49 of pure speed, and eleven more like it.",
           "Loud enough for the whole harbour.", "J\u00fcrgen Wei\u00df"),
    review("Blue Train", "John Coltrane", "Blue Note", "1957", "Jazz/New Age", "Excellent",
           "Hard bop at its best; Lee Morgan and Curtis Fuller shine.",
           "The title track's theme stays with you for days.", "Mara Linden"),
]

REVIEWS = fillers() + HOSTILE + NEWEST


def shown(data):
    """The text a reader sees for code page 437 bytes: control characters as "."."""
    return "".join("." if b < 32 or b == 127 else bytes([b]).decode("cp437") for b in data)


def record_bytes(record):
    out = b""
    for name, capacity in FIELDS:
        data = record[name]
        out += bytes([len(data)]) + data + b"\0" * (capacity - len(data))
    assert len(out) == 330
    return out


def write_fixture(directory, reviews=None):
    with open(os.path.join(directory, "sonavex.dat"), "wb") as data:
        for record in REVIEWS if reviews is None else reviews:
            data.write(record_bytes(record))
    with open(os.path.join(directory, "sonx.ctl"), "w", newline="") as ctl:
        ctl.write("BBSTYPE DOORSYS\r\nBBSNAME %s\r\n" % BOARD)
