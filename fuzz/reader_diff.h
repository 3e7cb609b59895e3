// Body of the differential fuzz target: our reader's events against libyaml's, up to the first document's end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "fuzz/reader_apart.h"
#include "fuzz/reader_events.h"
#include "yaml/input.h"
#include "yaml/parser.h"
#include "yaml/text_store.h"

namespace tolvane::fuzz {
namespace detail {

// The first event where the readings part, among the first `count`.
inline Finding firstDifference(const Reading& ours, const Reading& theirs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ours.events[i] != theirs.events[i])
      return "event " + std::to_string(i) + ": ours " + describe(ours.events[i]) + ", libyaml " +
             describe(theirs.events[i]);
  }
  return std::nullopt;
}

// Bad bytes: both must notice them, except that our reader may end the
// document before the 512-byte window that holds them. Where each notices
// them is not comparable, libyaml decoding 16 KiB at once.
inline Finding compareBadBytes(const yaml::Input& input, const Reading& ours, const Reading& theirs) {
  // Our decoder looks at every byte, whatever the scanner gets to.
  if (!input.problem) return "libyaml refused bytes our decoder took: " + describe(theirs);
  if (ours.failed && !ours.encodingFailure && ours.lastOffset >= input.text.size())
    return "our reader took bad bytes for the end: " + describe(ours);
  if (ours.failed) return theirs.failed ? Finding{} : "only our reader failed: " + describe(ours);
  if (ours.events.back().type != yaml::EventType::DocumentEnd || ours.lastOffset >= input.text.size())
    return "our reader read past its bad bytes: " + describe(ours);
  return std::nullopt;
}

// The same events up to the first document's end, and a failure in both or
// in neither; where one fails, the events before it must agree.
inline Finding compareWhole(const Reading& ours, const Reading& theirs) {
  const std::size_t common = std::min(ours.events.size(), theirs.events.size());
  if (Finding difference = firstDifference(ours, theirs, common)) return difference;
  // A stale required simple key fails libyaml as soon as it scans past the
  // key's line, ours once the key reaches the head of the queue or is
  // removed: the events before the failures may differ in number, but the
  // key's token lies inside the document, so neither can end it unfailed.
  if (ours.failed != theirs.failed || (!ours.failed && ours.events.size() != theirs.events.size()))
    return "ours " + describe(ours) + ", libyaml " + describe(theirs);
  return std::nullopt;
}

// How many events start before `at`; whether a reading goes on past `at`
// with an event, or at least fails past it.
inline std::size_t eventsBefore(const Reading& r, const Place& at) {
  std::size_t n = 0;
  while (n < r.events.size() && r.events[n].start.index < at.index) ++n;
  return n;
}
inline bool passes(const Reading& r, const Place& at) { return eventsBefore(r, at) < r.events.size(); }
inline bool reaches(const Reading& r, const Place& at) {
  return passes(r, at) || (r.failed && r.problemPlace.index >= at.index);
}

// Where events before `at` may still depend on what follows it: an event
// that reaches it (a tag before it, the node after it), and a
// mapping that a simple key starts (a block mapping, or a pair in a flow
// sequence) on its line, whose ":" may lie past it.
inline Place settle(const Place& at, const Reading& r, Place earliest) {
  for (const EventRecord& e : r.events) {
    if (e.start.index >= earliest.index) continue;
    // A flow collection's opening ends with its bracket; any other event
    // that reaches `at` may be made of what lies there.
    const bool spans = e.end.index > at.index || (e.end.index == at.index && !e.flow);
    // The mapping of a "{" spans it; one that a key starts spans nothing.
    const bool keyed = e.type == yaml::EventType::MappingStart && e.start.line == at.line &&
                       e.end.index == e.start.index;
    if (spans || keyed) earliest = e.start;
  }
  return earliest;
}

// The readings up to `at`, past which they may differ on purpose: the
// events before it must agree, and a reader that stops before it must not
// leave the other to go on past it with events. A failure past it proves
// less: a reader that scans ahead for a simple key fails there before
// handing out the events that come before it.
inline Finding compareBefore(const Reading& ours, const Reading& theirs, const Place& at) {
  const bool oursOn = reaches(ours, at), theirsOn = reaches(theirs, at);
  if (!oursOn && !theirsOn) return compareWhole(ours, theirs);
  const std::size_t common = std::min(eventsBefore(ours, at), eventsBefore(theirs, at));
  if (Finding difference = firstDifference(ours, theirs, common)) return difference;
  if (ours.failed && theirs.failed) return std::nullopt;
  // libyaml notices a stale required key sooner (see compareWhole).
  const bool staleKey = theirs.failed && theirs.problem == "could not find expected ':'";
  if ((!oursOn && passes(theirs, at)) || (!theirsOn && passes(ours, at) && !staleKey))
    return "ours " + describe(ours) + ", libyaml " + describe(theirs);
  return std::nullopt;
}

// The readings compared in full, or up to the first place where a class of
// `apart` lets them part.
inline Finding compare(const yaml::Input& input, const Reading& ours, const Reading& theirs,
                       const std::optional<apart::Parting>& parting) {
  const bool badBytes = (input.problem || ours.encodingFailure || theirs.encodingFailure) &&
                        (ours.failed || theirs.failed);
  if (!parting) return badBytes ? compareBadBytes(input, ours, theirs) : compareWhole(ours, theirs);
  const Place at = settle(parting->place, theirs, settle(parting->place, ours, parting->place));
  Finding finding;
  if (!badBytes) {
    finding = compareBefore(ours, theirs, at);
  } else if (!reaches(ours, at)) {
    finding = compareBadBytes(input, ours, theirs);
  } else {
    // Our reader got as far as the parting: it need not meet the bad bytes as libyaml does.
    finding = firstDifference(ours, theirs, std::min(eventsBefore(ours, at), eventsBefore(theirs, at)));
  }
  if (finding) *finding += " (" + std::string(parting->name) + " from " + describe(at) + ")";
  return finding;
}

}  // namespace detail

// Raw bytes through our reader and through libyaml, compared event by event
// up to the first place where a class of `apart` lets them part.
inline Finding checkReaderDiff(std::string_view bytes) {
  const yaml::Input input = yaml::decodeInput(bytes);
  return detail::compare(input, detail::readOurs(input), detail::readLibyaml(bytes),
                         apart::firstParting(bytes, input));
}

}  // namespace tolvane::fuzz
