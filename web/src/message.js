// Reading the program's fatal line for the page: the reader's part of it and the file's lines it names.
const UNMARSHAL_PREFIX = "loadYAMLConfig: unable to unmarshal ";
// "YYYY/MM/DD hh:mm:ss " opens every fatal line.
const STAMP_LENGTH = 20;

const decoder = new TextDecoder();

// The reader's part of a fatal line: what follows the file's bytes that the line repeats.
export function readerMessage(stderr, content) {
  const start = STAMP_LENGTH + UNMARSHAL_PREFIX.length;
  const head = decoder.decode(stderr.subarray(STAMP_LENGTH, start));
  if (head !== UNMARSHAL_PREFIX) return decoder.decode(stderr.subarray(STAMP_LENGTH));
  return decoder.decode(stderr.subarray(start + content.length + 2));
}

// The lines of the file a reader message names, in its order: a syntax error's "yaml: line N: " and
// each listed value error's "  line N: ". Text quoted inside a message (a value, a key) is no line
// of the file, nor is a number past its last line.
export function namedLines(message, lineCount) {
  const lines = [...message.matchAll(/^(?:yaml: |  )line (\d+): /gm)].map((match) => Number(match[1]));
  return [...new Set(lines)].filter((line) => line >= 1 && line <= lineCount);
}
