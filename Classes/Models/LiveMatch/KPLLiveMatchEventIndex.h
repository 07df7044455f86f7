#pragma once
// KPLLiveMatchEventIndex: what a live match knows of the key events it holds, so that an
// incremental merge costs in proportion to the answer rather than to the match: the codes of its
// key events and commentary lines, and whether everything lies where the grouping puts it (key
// events strictly newest first, every line dated and under the key event of its time, at most one
// pseudo key event, last, dated like its oldest line), in which case new events can be put in place.
// Built from the key events when first needed, dropped whenever they are replaced as a whole.
#include <string>
#include <unordered_set>

#include "Classes/Models/LiveMatch/KPLLiveMatchKeyEvent.h"

struct KPLLiveMatchEventIndex {
    std::unordered_set<std::string> keyEventCodes;
    std::unordered_set<std::string> commentaryEventCodes;
    bool built = false;
    // The key events lie as the grouping leaves them, with no two of the same date and nothing undated.
    bool inPlace = false;

    // Reads the codes and the layout of the key events (newest first), walking every line once.
    void build(const KPLLiveMatchKeyEvent::KeyEvents& keyEvents);
    void reset();
};
