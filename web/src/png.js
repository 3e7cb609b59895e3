// PNG export: the document drawn by the browser onto a canvas `factor` times its size, on white as
// the preview shows it.
export async function pngOf(documentBytes, factor) {
  const url = URL.createObjectURL(new Blob([documentBytes], { type: "image/svg+xml" }));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = Math.round(image.naturalWidth * factor);
    canvas.height = Math.round(image.naturalHeight * factor);
    const context = canvas.getContext("2d");
    if (!context || canvas.width === 0 || canvas.height === 0) throw new Error("the chart has no area to draw");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const png = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    // A canvas past the browser's largest gives no image rather than an error.
    if (!png) throw new Error(`a canvas of ${canvas.width} by ${canvas.height} pixels is more than this browser draws`);
    return png;
  } finally {
    URL.revokeObjectURL(url);
  }
}
