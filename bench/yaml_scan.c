/* The benchmarks' floor: read a file whole and pull libyaml's events to the stream end, nothing else. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yaml.h>

/* With -w N the parser is fed N bytes at a time through a read handler, as
   tolvane feeds it, to tell the cost of the window from the rest. */
struct source {
  const unsigned char *data;
  size_t size;
  size_t position;
  /* Zero stands for no window at all: main then hands libyaml the whole buffer as a string and
     read_window is not used. */
  size_t window;
  yaml_parser_t *parser;
};

static int read_window(void *data, unsigned char *buffer, size_t size, size_t *size_read) {
  struct source *source = data;
  /* libyaml moves its unread bytes to the front of the raw buffer and asks for more right behind
     them, so this distance is what it still holds. */
  size_t held = (size_t)(buffer - source->parser->raw_buffer.start);
  /* Tops the raw buffer up to the window: with a window of 16 and 3 bytes held, 13 are given. At
     least one is offered even when the window is full, because a count of 0 tells libyaml that the
     input has ended. */
  size_t count = held < source->window ? source->window - held : 1;
  if (count > size) count = size;
  if (count > source->size - source->position) count = source->size - source->position;
  memcpy(buffer, source->data + source->position, count);
  source->position += count;
  *size_read = count;
  return 1;
}

/* Returns a malloc'ed buffer that the caller frees, or NULL on failure. */
static unsigned char *read_whole(const char *path, size_t *size) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return NULL;
  struct stat info;
  size_t capacity = 4096;
  /* The spare byte leaves room for the read that reports the end: a 100-byte file gets 101, so the
     second read asks for 1, returns 0 and nothing has to grow. */
  if (fstat(fd, &info) == 0 && info.st_size > 0) capacity = (size_t)info.st_size + 1;
  unsigned char *data = malloc(capacity);
  size_t used = 0;
  while (data) {
    /* A read into a full buffer would ask for 0 bytes and look like the end of the file. */
    if (used == capacity) {
      unsigned char *grown = realloc(data, capacity * 2);
      if (!grown) {
        free(data);
        data = NULL;
        break;
      }
      data = grown;
      capacity *= 2;
    }
    ssize_t got = read(fd, data + used, capacity - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) {
        free(data);
        data = NULL;
      }
      break;
    }
    used += (size_t)got;
  }
  close(fd);
  *size = used;
  return data;
}

int main(int argc, char **argv) {
  size_t window = 0;
  int first = 1;
  if (argc == 4 && strcmp(argv[1], "-w") == 0) {
    window = (size_t)strtoul(argv[2], NULL, 10);
    first = 3;
  }
  /* strtoul gives 0 for text without digits, so that is refused here too. */
  if (argc != first + 1 || (first == 3 && window == 0)) {
    fprintf(stderr, "usage: yaml_scan [-w bytes] file.yml\n");
    return 2;
  }
  size_t size = 0;
  unsigned char *data = read_whole(argv[first], &size);
  if (!data) {
    fprintf(stderr, "yaml_scan: %s: %s\n", argv[first], strerror(errno));
    return 1;
  }

  yaml_parser_t parser;
  struct source source = {data, size, 0, window, &parser};
  yaml_parser_initialize(&parser);
  if (window)
    yaml_parser_set_input(&parser, read_window, &source);
  else
    yaml_parser_set_input_string(&parser, data, size);

  int status = 0;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      /* libyaml counts lines from 0. */
      fprintf(stderr, "yaml_scan: line %lu: %s\n", (unsigned long)parser.problem_mark.line + 1,
              parser.problem ? parser.problem : "out of memory");
      status = 1;
      break;
    }
    /* Taken before the delete, which clears the event. */
    int done = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    if (done) break;
  }
  yaml_parser_delete(&parser);
  free(data);
  return status;
}
