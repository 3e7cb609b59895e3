// The preview pane: the drawn document, fitted to the pane or zoomed in steps, with a name that says
// what it shows and, on request, what the layout draws past the canvas. A new document changes only
// the elements that differ from the shown one, and many new elements go in over several frames, so
// that typing in a large configuration stays fluid.
const SVG_NS = "http://www.w3.org/2000/svg";
const FRAGMENT_OPEN = `<svg xmlns="${SVG_NS}" xmlns:xlink="http://www.w3.org/1999/xlink">`;
// Elements parsed and placed in the first frame, about a frame's work on a common machine. Each frame
// after it places as many as are in place already, up to the most that keep a frame near a quarter
// second: the browser lays out and paints the whole drawing again in every frame, so a large
// document takes a dozen frames rather than a hundred.
const FIRST_BATCH = 1000;
const LAST_BATCH = 8000;
const ZOOM_STEPS = [0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4];
const AXIS_PLACES = ["left", "top", "right", "bottom"];
// Room left around what the toggle shows beyond the canvas, in pixels.
const BEYOND_MARGIN = 8;

// What the chart shows, in words: its size, the four axis labels and how many points it has. The
// layout writes the axis labels first, left, top, right and bottom, then one text per point.
function chartName(svg, width, height) {
  const texts = svg.getElementsByTagName("text");
  const axes = AXIS_PLACES.map((place, i) => {
    const label = texts[i] ? texts[i].textContent : "";
    return label ? `${label} at the ${place}` : `no label at the ${place}`;
  });
  const points = Math.max(0, texts.length - AXIS_PLACES.length);
  return `Compass of ${width} by ${height}: ${axes.join(", ")}; ${points} ${points === 1 ? "point" : "points"}`;
}

// A document in its parts: the text through the <svg> tag, the text of each of its child elements,
// and the rest. The writer starts every tag on a line of its own and escapes every "<" and line
// break in content, so a child is a line, or a group's lines through its "</g>". Null for any
// other text.
function parts(text) {
  const open = text.indexOf("<svg");
  const headEnd = open < 0 ? -1 : text.indexOf(">", open) + 1;
  const close = text.lastIndexOf("</svg>");
  if (headEnd <= 0 || close < headEnd) return null;
  const body = text.slice(headEnd, close).trim();
  const lines = body ? body.split("\n") : [];
  const children = [];
  for (let i = 0; i < lines.length; i++) {
    if (!lines[i].startsWith("<g")) {
      children.push(lines[i]);
      continue;
    }
    const start = i;
    while (i < lines.length && lines[i] !== "</g>") i++;
    children.push(lines.slice(start, i + 1).join("\n"));
  }
  return { head: text.slice(0, headEnd), children };
}

// The root element of an SVG text, or null when it is none.
function parseSvg(text) {
  const root = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
  return root.namespaceURI === SVG_NS && root.localName === "svg" ? document.adoptNode(root) : null;
}

export function createPreview({ box, zoomLabel, beyondToggle }) {
  let svg = null;
  let head = "";
  // The text of each child element of svg, in order, as far as they are in place.
  let shown = [];
  let width = 0;
  let height = 0;
  // "fit", or the scale the reader picked.
  let zoom = "fit";
  // Counts the documents asked for, so that a newer one stops the placing of an older one.
  let turn = 0;

  const scalable = () => svg !== null && width > 0 && height > 0;

  // Fitting shrinks a chart larger than the pane; a smaller one shows at its own size.
  function fitScale() {
    const style = getComputedStyle(box);
    const room = (size, start, end) => size - parseFloat(start) - parseFloat(end);
    const across = room(box.clientWidth, style.paddingLeft, style.paddingRight);
    const down = room(box.clientHeight, style.paddingTop, style.paddingBottom);
    return Math.max(0, Math.min(1, across / width, down / height));
  }

  function scale() {
    if (!scalable()) return 1;
    return zoom === "fit" ? fitScale() : zoom;
  }

  function layOut() {
    box.classList.toggle("beyond", beyondToggle.checked);
    const percent = `${Math.round(scale() * 100)}%`;
    zoomLabel.textContent = zoom === "fit" ? `Fit (${percent})` : percent;
    if (!svg) return;
    const canvas = svg.parentNode;
    canvas.style.paddingRight = canvas.style.paddingBottom = "";
    if (!scalable()) return;
    const s = scale();
    svg.style.width = `${width * s}px`;
    svg.style.height = `${height * s}px`;
    if (!beyondToggle.checked || box.hasAttribute("aria-busy")) return;
    const drawn = svg.getBBox();
    const past = (end, size) => `${Math.max(0, end - size) * s + BEYOND_MARGIN}px`;
    canvas.style.paddingRight = past(drawn.x + drawn.width, width);
    canvas.style.paddingBottom = past(drawn.y + drawn.height, height);
  }

  function step(direction) {
    const now = scale();
    const next = direction > 0 ? ZOOM_STEPS.find((s) => s > now + 1e-9) : ZOOM_STEPS.findLast((s) => s < now - 1e-9);
    zoom = next ?? (direction > 0 ? ZOOM_STEPS.at(-1) : ZOOM_STEPS[0]);
    layOut();
  }

  function cannotShow() {
    svg = null;
    head = "";
    shown = [];
    box.setAttribute("aria-label", "No chart");
    box.removeAttribute("aria-busy");
    box.replaceChildren(Object.assign(document.createElement("p"), {
      textContent: "The document is written, but this browser cannot show it.",
    }));
  }

  // A new, empty svg element for the document's own <svg> tag.
  function startOver(documentHead) {
    svg = parseSvg(`${documentHead}</svg>`);
    if (!svg) return false;
    head = documentHead;
    shown = [];
    width = svg.width.baseVal.value;
    height = svg.height.baseVal.value;
    // The shown copy scales by its view box; the document keeps none.
    if (width > 0 && height > 0) svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
    const canvas = document.createElement("div");
    canvas.className = "canvas";
    canvas.append(svg);
    box.replaceChildren(canvas);
    layOut();
    return true;
  }

  // Puts children[from, to) in place as the shown children from `at` on, before the element `next`,
  // a batch per frame; the last batch names the chart.
  function place(children, from, to, at, next, myTurn) {
    const end = Math.min(to, from + Math.min(LAST_BATCH, Math.max(FIRST_BATCH, shown.length)));
    const added = children.slice(from, end);
    const batch = parseSvg(`${FRAGMENT_OPEN}${added.join("\n")}</svg>`);
    if (!batch || batch.children.length !== added.length) return cannotShow();
    svg.insertBefore(fragmentOf(batch), next);
    shown.splice(at, 0, ...added);
    if (end < to) {
      requestAnimationFrame(() => {
        if (myTurn === turn) place(children, end, to, at + added.length, next, myTurn);
      });
      return;
    }
    box.removeAttribute("aria-busy");
    box.setAttribute("aria-label", chartName(svg, width, height));
    layOut();
  }

  new ResizeObserver(() => {
    if (zoom === "fit") layOut();
  }).observe(box);
  beyondToggle.addEventListener("change", layOut);

  return {
    // Shows the document `text`, changing only the elements that differ from those shown.
    show(text) {
      const myTurn = ++turn;
      box.classList.remove("stale");
      const parsed = parts(text);
      if (!parsed) return cannotShow();
      if ((!svg || parsed.head !== head) && !startOver(parsed.head)) return cannotShow();
      const { children } = parsed;
      let same = 0;
      while (same < shown.length && same < children.length && shown[same] === children[same]) same++;
      let sameEnd = 0;
      while (sameEnd < shown.length - same && sameEnd < children.length - same
             && shown[shown.length - 1 - sameEnd] === children[children.length - 1 - sameEnd]) sameEnd++;
      const nodes = svg.children;
      if (same < shown.length - sameEnd) {
        const gone = new Range();
        gone.setStartBefore(nodes[same]);
        gone.setEndAfter(nodes[shown.length - sameEnd - 1]);
        gone.deleteContents();
        shown.splice(same, shown.length - sameEnd - same);
      }
      box.setAttribute("aria-busy", "true");
      place(children, same, children.length - sameEnd, same, nodes[same] ?? null, myTurn);
    },
    // The last document stays in view, dimmed, while the configuration is broken.
    dim() {
      box.classList.add("stale");
    },
    fit() {
      zoom = "fit";
      layOut();
    },
    actualSize() {
      zoom = 1;
      layOut();
    },
    zoomIn: () => step(1),
    zoomOut: () => step(-1),
  };
}

function fragmentOf(root) {
  const fragment = new DocumentFragment();
  fragment.append(...root.children);
  return fragment;
}
