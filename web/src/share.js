// Share links: a configuration carried in the address as "#config=" and the base64url (no padding)
// of the raw DEFLATE of its UTF-8 bytes.
const PREFIX = "#config=";
// Longer addresses are cut or refused by browsers, chat programs and servers on the way.
export const LINK_LIMIT = 64 * 1024;

async function through(transform, bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The address fragment that carries `text`.
export async function linkFragment(text) {
  const packed = await through(new CompressionStream("deflate-raw"), new TextEncoder().encode(text));
  return PREFIX + toBase64Url(packed);
}

// The text a fragment carries; null when it carries none. A damaged link throws.
export async function linkedText(fragment) {
  if (!fragment.startsWith(PREFIX)) return null;
  const packed = fromBase64Url(fragment.slice(PREFIX.length));
  return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(await through(new DecompressionStream("deflate-raw"), packed));
}
