// The preview pane: the drawn document, fitted to the pane or zoomed in steps, with a name that says
// what it shows and, on request, what the layout draws past the canvas.
const ZOOM_STEPS = [0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4];
const AXIS_PLACES = ["left", "top", "right", "bottom"];
// Room left around what the toggle shows beyond the canvas, in pixels.
const BEYOND_MARGIN = 8;

// What the chart shows, in words: its size, the four axis labels and how many points it has. The
// layout writes the axis labels first, left, top, right and bottom, then one text per point.
function chartName(svg, width, height) {
  const texts = [...svg.getElementsByTagName("text")];
  const axes = AXIS_PLACES.map((place, i) => {
    const label = texts[i] ? texts[i].textContent : "";
    return label ? `${label} at the ${place}` : `no label at the ${place}`;
  });
  const points = Math.max(0, texts.length - AXIS_PLACES.length);
  return `Compass of ${width} by ${height}: ${axes.join(", ")}; ${points} ${points === 1 ? "point" : "points"}`;
}

export function createPreview({ box, zoomLabel, beyondToggle }) {
  let svg = null;
  let width = 0;
  let height = 0;
  // "fit", or the scale the reader picked.
  let zoom = "fit";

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
    if (scalable()) {
      const s = scale();
      svg.style.width = `${width * s}px`;
      svg.style.height = `${height * s}px`;
      if (!beyondToggle.checked) return;
      const drawn = svg.getBBox();
      const past = (end, size) => `${Math.max(0, end - size) * s + BEYOND_MARGIN}px`;
      canvas.style.paddingRight = past(drawn.x + drawn.width, width);
      canvas.style.paddingBottom = past(drawn.y + drawn.height, height);
    }
  }

  function step(direction) {
    const now = scale();
    const next = direction > 0 ? ZOOM_STEPS.find((s) => s > now + 1e-9) : ZOOM_STEPS.findLast((s) => s < now - 1e-9);
    zoom = next ?? (direction > 0 ? ZOOM_STEPS.at(-1) : ZOOM_STEPS[0]);
    layOut();
  }

  new ResizeObserver(() => {
    if (zoom === "fit") layOut();
  }).observe(box);
  beyondToggle.addEventListener("change", layOut);

  return {
    // Shows the document `text`; false when this browser cannot read it as SVG.
    show(text) {
      const parsed = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      box.classList.remove("stale");
      if (parsed.namespaceURI !== "http://www.w3.org/2000/svg" || parsed.localName !== "svg") {
        svg = null;
        box.removeAttribute("aria-label");
        box.replaceChildren(Object.assign(document.createElement("p"), {
          textContent: "The document is written, but this browser cannot show it.",
        }));
        return false;
      }
      svg = document.adoptNode(parsed);
      width = svg.width.baseVal.value;
      height = svg.height.baseVal.value;
      // The shown copy scales by its view box; the document keeps none.
      if (width > 0 && height > 0) svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
      const canvas = document.createElement("div");
      canvas.className = "canvas";
      canvas.append(svg);
      box.replaceChildren(canvas);
      box.setAttribute("aria-label", chartName(svg, width, height));
      layOut();
      return true;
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
