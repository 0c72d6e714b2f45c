/*
 * Supplies the styles and the script as raw strings, whose bytes, the line break after each
 * opening delimiter included, count in the digests. The script gives up while its controls are
 * still hidden if one of its six elements is missing. Typing, choosing a sort, submitting and a
 * changed address all lead to apply, which moves the cards only when the chosen key differs from
 * current, then hides or shows each one. Orders and folded texts are made on first use and kept,
 * so cards added later would be missed. recall skips an address without "=", so a card's #r-...
 * link changes neither search nor sort.
 */
#include "reviews/review_page_assets.h"

namespace sonavex {

// Cards in a grid that is one column on a phone; every colour but the ratings' comes from the
// surrounding page or falls back to the text's own.
const std::string_view review_page_list_style = R"css(
.sonavex{overflow-wrap:anywhere}
.sonavex h1{font-size:1.8rem;line-height:1.2;margin:.2rem 0}
.sx-kicker{margin:0;font-size:.8rem;letter-spacing:.08em;text-transform:uppercase;color:var(--sx-accent,inherit)}
.sx-count,.sx-updated{margin:.2rem 0;opacity:.8}
.sx-tools{display:flex;flex-wrap:wrap;gap:.75rem 1.25rem;align-items:flex-end;margin:1rem 0}
.sx-tools label{display:flex;flex-direction:column;gap:.2rem;font-size:.85rem}
.sx-search{flex:1 1 16rem}
.sx-tools input,.sx-tools select{box-sizing:border-box;height:2.5rem;font:inherit;font-size:1rem;padding:0 .6rem;min-width:0;border:1px solid var(--sx-line,#8888);border-radius:.4rem;background:var(--sx-card,transparent);color:inherit}
.sx-shown{margin:0;flex-basis:100%;font-size:.9rem;opacity:.8}
.sx-shown:empty{display:none}
.sonavex [hidden]{display:none}
.sx-list{list-style:none;margin:0;padding:0;display:grid;gap:1rem;grid-template-columns:repeat(auto-fill,minmax(min(100%,20rem),1fr))}
.sx-review{display:flex;flex-direction:column;content-visibility:auto;contain-intrinsic-size:auto 15rem;padding:.9rem 1rem;border:1px solid var(--sx-line,#8886);border-radius:.6rem;background:var(--sx-card,transparent)}
.sx-title{font-size:1.15rem;line-height:1.3;margin:0}
.sx-artist{margin:.1rem 0 .5rem;font-weight:600;opacity:.85}
.sx-facts{display:flex;flex-wrap:wrap;gap:.25rem 1rem;margin:0 0 .6rem;font-size:.875rem}
.sx-facts div{display:flex;gap:.3rem}
.sx-facts dt{opacity:.7}
.sx-facts dd{margin:0}
.sx-rating{padding:0 .45rem;border-radius:1rem;font-weight:600;color:#fff;background:#6b7280}
.sx-r5{background:#15803d}.sx-r4{background:#4d7c0f}.sx-r3{background:#a16207}.sx-r2{background:#c2410c}.sx-r1{background:#b91c1c}
.sx-comment{margin:0 0 .6rem}
.sx-by{margin:auto 0 0;font-size:.85rem;opacity:.75}
.sx-none{margin:1rem 0;font-style:italic}
)css";

// Gives the --sx- variables the values that the list's style asks for through var(): a border that
// would fall back to #8888 becomes #d6d0c4 on a light screen and #33404c on a dark one. The dark
// block has to stay after the first :root, because both selectors weigh the same and the later one
// wins. The footer uses --sx-line and --sx-accent without a fallback, so its rules belong with
// these definitions. The selectors :root, html and body reach the whole document, which is why
// this text has no place in a snippet inside another page.
const std::string_view review_page_document_style = R"css(
:root{color-scheme:light dark;--sx-bg:#f6f4ee;--sx-fg:#1f2328;--sx-card:#fff;--sx-line:#d6d0c4;--sx-accent:#0f766e}
@media (prefers-color-scheme:dark){:root{--sx-bg:#12161b;--sx-fg:#e6e4df;--sx-card:#1b2229;--sx-line:#33404c;--sx-accent:#5eead4}}
html{background:var(--sx-bg);color:var(--sx-fg)}
body{margin:0;font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans","DejaVu Sans",sans-serif}
.sx-page{max-width:76rem;margin:0 auto;padding:1.25rem 1rem 2rem}
.sx-foot{margin-top:2rem;padding-top:.75rem;border-top:1px solid var(--sx-line);font-size:.85rem;opacity:.8}
.sx-foot a{color:var(--sx-accent)}
)css";

// Only what every current browser has, and nothing that writes markup: review text is only read
// as textContent and compared. The search matches every word typed, without regard to case or
// accents, in the texts of a review (not its labels); sorting moves the cards, searching hides
// them.
const std::string_view review_page_script = R"js(
(function () {
  "use strict";
  function byId(id) { return document.getElementById(id); }
  var list = byId("sonavex-list"), tools = byId("sonavex-tools"), box = byId("sonavex-q"),
    sort = byId("sonavex-sort"), shown = byId("sonavex-shown"), none = byId("sonavex-none");
  if (!list || !tools || !box || !sort || !shown || !none) return;
  var items = Array.prototype.slice.call(list.children);
  var collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });
  var texts = null, orders = {}, current = "newest", timer = 0;
  function fold(s) {
    return s.normalize("NFKD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
  }
  function searchTexts() {
    if (!texts) {
      texts = items.map(function (li) {
        var parts = li.querySelectorAll(".sx-title, .sx-artist, dd, .sx-comment, .sx-who");
        return fold(Array.prototype.map.call(parts, function (e) { return e.textContent; }).join("\n"));
      });
    }
    return texts;
  }
  function textOf(li, selector) {
    var e = li.querySelector(selector);
    return e ? e.textContent : "";
  }
  function numberOf(li, name) {
    var v = li.getAttribute(name);
    return v === null || v === "" ? NaN : Number(v);
  }
  function ordered(by) {
    if (orders[by]) return orders[by];
    var rows = items.map(function (li) {
      return {
        li: li, n: numberOf(li, "data-n"),
        s: by === "title" ? textOf(li, ".sx-title") : by === "artist" ? textOf(li, ".sx-artist") : "",
        v: by === "year" ? numberOf(li, "data-year") : by === "rating" ? numberOf(li, "data-rating") : 0
      };
    });
    rows.sort(function (a, b) {
      var d = 0;
      if (by === "title" || by === "artist") {
        d = collator.compare(a.s, b.s);
      } else if (by === "year" || by === "rating") {
        var an = isNaN(a.v), bn = isNaN(b.v);
        d = an !== bn ? (an ? 1 : -1) : an ? 0 : by === "year" ? a.v - b.v : b.v - a.v;
      }
      return d || b.n - a.n;
    });
    orders[by] = rows.map(function (r) { return r.li; });
    return orders[by];
  }
  function known(by) {
    return Array.prototype.some.call(sort.options, function (o) { return o.value === by; });
  }
  function remember() {
    var p = new URLSearchParams();
    if (box.value) p.set("q", box.value);
    if (sort.value !== "newest") p.set("sort", sort.value);
    var h = p.toString();
    try {
      history.replaceState(null, "", h ? "#" + h : location.pathname + location.search);
    } catch (e) {}
  }
  function recall() {
    var h = location.hash.slice(1);
    if (h.indexOf("=") < 0) return false;
    var p = new URLSearchParams(h), by = p.get("sort");
    box.value = p.get("q") || "";
    sort.value = by && known(by) ? by : "newest";
    return true;
  }
  function apply(byPerson) {
    var by = sort.value;
    if (by !== current) {
      var moved = document.createDocumentFragment();
      ordered(by).forEach(function (li) { moved.appendChild(li); });
      list.appendChild(moved);
      current = by;
    }
    var words = fold(box.value).split(/\s+/).filter(Boolean), all = words.length === 0;
    var t = all ? null : searchTexts(), count = 0;
    items.forEach(function (li, i) {
      var hit = all || words.every(function (w) { return t[i].indexOf(w) >= 0; });
      if (li.hidden === hit) li.hidden = !hit;
      if (hit) count++;
    });
    shown.textContent = all ? "" : "Showing " + count + " of " + items.length +
      (items.length === 1 ? " review" : " reviews");
    none.hidden = count > 0 || items.length === 0;
    if (byPerson) remember();
  }
  box.addEventListener("input", function () {
    clearTimeout(timer);
    timer = setTimeout(function () { apply(true); }, items.length > 2000 ? 200 : 0);
  });
  sort.addEventListener("change", function () { apply(true); });
  tools.addEventListener("submit", function (e) { e.preventDefault(); apply(true); });
  window.addEventListener("hashchange", function () { if (recall()) apply(false); });
  tools.hidden = false;
  if (recall()) apply(false);
})();
)js";

}  // namespace sonavex
