#pragma once
// The trace: one JSON line after each frame, for tests, the workbench and diffs.
//   {"frame":31,"room":"level1","view":[0,0],"globals":{...},"sounds":["jump"],
//    "outbox":[],"watch":{"pelko":[{"id":7,"kind":"pelko","x":64,...}]}}

#include "world.h"

#include <string>
#include <vector>

namespace tulo {

struct TraceOptions {
    std::vector<std::string> watch;  // kinds whose active instances (and descendants') are listed
    std::vector<std::string> fields; // only these watched fields (id and kind always); all if empty
};

std::string trace_line(World& world, const TraceOptions& options);
// What is wrong with the options, as a sentence: a watched kind that does not exist, or
// a field that no watched kind shows. Empty when nothing is.
std::string trace_options_problem(const Registry& registry, const TraceOptions& options);

// The first frame and field where two traces (one JSON line a frame) differ, as a
// sentence; empty when they are the same.
std::string trace_difference(const std::string& a, const std::string& b);

} // namespace tulo
