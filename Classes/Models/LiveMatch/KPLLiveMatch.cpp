/*
 * Keeps the data of one followed match, the texts derived from it and its archive form. The
 * minute, added-time and stadium setters remake their text when the value changes, while decoding
 * writes the fields directly and so makes both texts at its end. Relevant lines are found in two
 * steps, team key then type key, and every append goes through the same duplicate rule. Key events
 * and their lines are stored newest first but relevant lists oldest first, so walks run backwards
 * over the former and appends push to the back of the latter.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "toolkit/utilities/JXK.h"

namespace {
// Nothing refers to this object by name; it is here because constructing it registers the class,
// so it must stay even though it looks idle.
ns::ClassRegistrar<KPLLiveMatch> registrar;

// Stands in for a missing team, so that description() can be called on a match whose teams are not
// set yet.
std::string teamName(const std::shared_ptr<KPLTeam>& team) { return team ? team->name() : "(null)"; }
}  // namespace

// The other members start at their in-class initialisers; only the code is set here, so a match
// made without one holds the null code and not nil.
KPLLiveMatch::KPLLiveMatch() : code_(KPLLiveMatchEventNullCode) {}

KPLLiveMatch::~KPLLiveMatch() { stopDownloadingUpdates(); }

std::shared_ptr<KPLLiveMatch> KPLLiveMatch::initWithCode(std::optional<std::string> code) {
    auto match = std::make_shared<KPLLiveMatch>();
    // Overwrites the constructor's null code even when the argument is nil, so a match made here
    // can have no code at all.
    match->code_ = std::move(code);
    return match;
}

void KPLLiveMatch::setCurrentTime(int time) {
    // The early return is right for a new match too: the minute starts at -11 and its text at nil,
    // which is what formatting -11 would give.
    if (time == currentTime_) return;
    currentTime_ = time;
    formattedTime_ = formattedTimeFromCurrentTime(currentTime_, additionalTime_);
}

void KPLLiveMatch::setAdditionalTime(int time) {
    if (time == additionalTime_) return;
    additionalTime_ = time;
    // The text needs both numbers, so either setter remakes it and their order does not matter.
    // Setting 2 added minutes while the minute is -11 leaves the text nil; setting the minute to
    // 45 afterwards gives 45′+2.
    formattedTime_ = formattedTimeFromCurrentTime(currentTime_, additionalTime_);
}

void KPLLiveMatch::setStadiumName(std::optional<std::string> name) {
    if (name == stadiumName_) return;
    stadiumName_ = std::move(name);
    formattedStadiumName_ = formattedStadiumName(stadiumName_);
}

// The fields are written directly, which is enough because no derived text depends on the scores.
// Teams, dates and events stay at the defaults of a new match.
std::shared_ptr<KPLLiveMatch> KPLLiveMatch::copyOnlyWithScores() const {
    auto match = initWithCode(code_);
    match->homeScore_ = homeScore_;
    match->awayScore_ = awayScore_;
    return match;
}

bool KPLLiveMatch::hasSameCodeOfLiveMatch(const KPLLiveMatch* match) const {
    // A nil code matches nothing, not even another nil. Two matches that both still hold the
    // constructor's null code do count as the same.
    return match && code_ && match->code_ && *code_ == *match->code_;
}

bool KPLLiveMatch::hasSameScoreOfLiveMatch(const KPLLiveMatch* match) const {
    // The unset score is compared like any number, so two matches without a score, -12 to -12
    // each, have the same score.
    return match && homeScore_ == match->homeScore_ && awayScore_ == match->awayScore_;
}

bool KPLLiveMatch::containsTeam(const KPLTeam* team) const {
    if (!team) return false;
    return (homeTeam_ && homeTeam_->isEqual(*team)) || (awayTeam_ && awayTeam_->isEqual(*team));
}

std::string KPLLiveMatch::description() const {
    return ns::Object::description() + " " + teamName(homeTeam_) + " " + std::to_string(homeScore_) + "-" +
           std::to_string(awayScore_) + " " + teamName(awayTeam_);
}

// A stored property added to the class must be added here and in both archive methods, or it
// silently falls back to its default in the copy.
std::shared_ptr<KPLLiveMatch> KPLLiveMatch::copy() const {
    auto match = initWithCode(code_);
    match->setHomeTeam(homeTeam_);
    match->setAwayTeam(awayTeam_);
    match->setHomeTeamCode(homeTeamCode_);
    match->setAwayTeamCode(awayTeamCode_);
    match->setHomeScore(homeScore_);
    match->setAwayScore(awayScore_);
    match->setCurrentTime(currentTime_);
    match->setAdditionalTime(additionalTime_);
    match->setState(state_);
    match->setCommentaryLive(commentaryLive_);
    match->setCaption(caption_);
    match->setStatusDescription(statusDescription_);
    match->setRefereeName(refereeName_);
    match->setTournamentName(tournamentName_);
    match->setStadiumName(stadiumName_);
    match->setCommentaryAuthor(commentaryAuthor_);
    match->setDate(date_);
    match->setModificationDate(modificationDate_);
    match->setLastCorrectionDate(lastCorrectionDate_);
    match->setLastCommentaryModificationDate(lastCommentaryModificationDate_);
    match->setLastLineupsModificationDate(lastLineupsModificationDate_);
    match->setLastInfosModificationDate(lastInfosModificationDate_);
    match->setHomeLineup(homeLineup_);
    match->setAwayLineup(awayLineup_);
    // Copies the list of pointers, not the key events: a change made inside a key event shows in
    // both matches. The setter also resets the new match's event index.
    match->setKeyEvents(keyEvents_);
    // The dictionary and its lists are copied by value, so lines appended to one match do not
    // appear in the other, though the line objects are shared. A nil dictionary is carried over as
    // nil and replaces the empty one a new match starts with.
    match->setRelevantCommentaryEventTeamsDict(relevantCommentaryEventTeamsDict_);
    return match;
}

void KPLLiveMatch::enumerateAscendingCommentaryEventsUsingBlock(
    const std::function<void(const std::shared_ptr<KPLLiveMatchCommentaryEvent>&, bool& stop)>& block) const {
    if (!block) return;
    bool stop = false;
    // Both levels are stored newest first, so both are walked in reverse. With key events B, A
    // holding lines [b2, b1] and [a2, a1], the block sees a1, a2, b1, b2. Both loop conditions
    // test `stop`, so setting it in the inner loop ends the outer one as well. The block must not
    // replace the match's key events, because the iterators point into them.
    for (auto keyEvent = keyEvents_.rbegin(); keyEvent != keyEvents_.rend() && !stop; ++keyEvent) {
        if (!*keyEvent) continue;
        const auto& lines = (*keyEvent)->commentaryEvents();
        for (auto line = lines.rbegin(); line != lines.rend() && !stop; ++line) block(*line, stop);
    }
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatch::lastCommentaryEvent() const {
    // Only the first key event is looked at: when it has no lines the answer is nil, even if older
    // key events have some.
    if (keyEvents_.empty() || !keyEvents_.front() || keyEvents_.front()->commentaryEvents().empty()) return nullptr;
    return keyEvents_.front()->commentaryEvents().front();
}

const KPLLiveMatch::CommentaryEvents* KPLLiveMatch::ascendingCommentaryEventsOfType(int type,
                                                                                    const KPLTeam* forTeam) const {
    // The cast lets reading share the lookup used for appending; it changes nothing because
    // createIfNeeded is false. The returned pointer leads into the match's own dictionary, so it
    // must not be kept once that dictionary is replaced or cleared.
    return const_cast<KPLLiveMatch*>(this)->relevantCommentaryEventsForType(type, forTeam, false);
}

// --- Relevant events ---------------------------------------------------------------------------------

std::optional<std::string> KPLLiveMatch::relevantCommentaryEventTypesDictKeyForTeam(const KPLTeam* team) {
    // An empty normalized name counts as no key; otherwise all teams without a usable name would
    // share one entry.
    if (!team || team->normalizedName().empty()) return std::nullopt;
    return team->normalizedName();
}

// The team is ignored: the type alone makes this key, and the team has its part one level up, in
// choosing the dictionary.
std::optional<std::string> KPLLiveMatch::relevantCommentaryEventsKeyForType(int type, const KPLTeam*) {
    return KPLLiveMatchCommentaryEventTypeKey(type);
}

KPLLiveMatch::RelevantEventTypesDict* KPLLiveMatch::relevantCommentaryEventTypesDictForTeam(const KPLTeam* team,
                                                                                           bool createIfNeeded) {
    const auto key = relevantCommentaryEventTypesDictKeyForTeam(team);
    // createIfNeeded covers the team's entry, not the outer dictionary. While that is nil, nothing
    // is created and appended lines are dropped.
    if (!key || !relevantCommentaryEventTeamsDict_) return nullptr;
    auto& teams = *relevantCommentaryEventTeamsDict_;
    auto found = teams.find(*key);
    // Entries of a std::map do not move when others are inserted, so this pointer stays good while
    // further teams are added.
    if (found != teams.end()) return &found->second;
    if (!createIfNeeded) return nullptr;
    return &teams.emplace(*key, RelevantEventTypesDict{}).first->second;
}

KPLLiveMatch::CommentaryEvents* KPLLiveMatch::relevantCommentaryEventsForType(int type, const KPLTeam* team,
                                                                              bool createIfNeeded) {
    const auto key = relevantCommentaryEventsKeyForType(type, team);
    if (!key) return nullptr;
    return relevantCommentaryEventsForTypeKey(*key, team, createIfNeeded);
}

KPLLiveMatch::CommentaryEvents* KPLLiveMatch::relevantCommentaryEventsForTypeKey(const std::string& typeKey,
                                                                                 const KPLTeam* team,
                                                                                 bool createIfNeeded) {
    if (typeKey.empty()) return nullptr;
    // Look before making anything, so a lookup that finds no list leaves no empty team entry behind.
    if (!createIfNeeded) {
        auto* types = relevantCommentaryEventTypesDictForTeam(team, false);
        if (!types) return nullptr;
        auto found = types->find(typeKey);
        return found == types->end() ? nullptr : &found->second;
    }
    auto* types = relevantCommentaryEventTypesDictForTeam(team, true);
    if (!types) return nullptr;
    // The subscript inserts an empty list when the type key is new, so this path gives a list
    // whenever the team has a dictionary.
    return &(*types)[typeKey];
}

namespace {
// Searches the list from the front for the event's code. With codes [5, 7] and a new line of code
// 7, trumping swaps the second entry in place, so its position is kept; without trumping the list
// is unchanged; without the duplicate check it becomes [5, 7, 7]. The event must not be null,
// which both callers check beforehand.
void addRelevantEvent(KPLLiveMatch::CommentaryEvents& list, const std::shared_ptr<KPLLiveMatchCommentaryEvent>& event,
                      bool checkDuplicates, bool trumpingExistingEvents) {
    if (checkDuplicates) {
        for (auto& held : list) {
            if (held && held->code() == event->code()) {
                if (trumpingExistingEvents) held = event;
                return;
            }
        }
    }
    // Nothing is sorted here: a list stays oldest first only when callers add lines in that order.
    list.push_back(event);
}
}  // namespace

void KPLLiveMatch::appendCommentaryEvent(const std::shared_ptr<KPLLiveMatchCommentaryEvent>& event,
                                         bool checkDuplicates, bool trumpingExistingEvents) {
    if (!event) return;
    auto* list = relevantCommentaryEventsForType(event->type(), event->team().get(), true);
    if (!list) return;
    addRelevantEvent(*list, event, checkDuplicates, trumpingExistingEvents);
}

void KPLLiveMatch::appendCommentaryEventsInLiveMatch(const KPLLiveMatch& match, bool checkDuplicates,
                                                     bool trumpingExistingEvents) {
    // The teams come from the other match, yet they reach the right entries here because keys are
    // made from normalized names, not from team objects. Lists held under the key of neither team
    // are left out.
    for (const auto* team : {match.homeTeam_.get(), match.awayTeam_.get()}) {
        if (!team || !match.relevantCommentaryEventTeamsDict_) continue;
        const auto key = relevantCommentaryEventTypesDictKeyForTeam(team);
        if (!key) continue;
        auto types = match.relevantCommentaryEventTeamsDict_->find(*key);
        if (types == match.relevantCommentaryEventTeamsDict_->end()) continue;
        // A copy: the other match may be the receiver itself.
        const RelevantEventTypesDict lists = types->second;
        for (const auto& [typeKey, events] : lists) {
            appendRelevantCommentaryEvents(events, team, typeKey, checkDuplicates, trumpingExistingEvents);
        }
    }
}

void KPLLiveMatch::appendRelevantCommentaryEvents(const CommentaryEvents& events, const KPLTeam* forTeam,
                                                  const std::string& typeKey, bool checkDuplicates,
                                                  bool trumpingExistingEvents) {
    // Tested before the lookup below, which creates what is missing, so an empty batch leaves no
    // empty list behind.
    if (events.empty() || !forTeam || typeKey.empty()) return;
    auto* list = relevantCommentaryEventsForTypeKey(typeKey, forTeam, true);
    if (!list) return;
    for (const auto& event : events) {
        if (event) addRelevantEvent(*list, event, checkDuplicates, trumpingExistingEvents);
    }
}

// --- Derived texts -----------------------------------------------------------------------------------

std::optional<std::string> KPLLiveMatch::formattedTimeFromCurrentTime(int currentTime, int additionalTime) {
    if (currentTime == KPLLiveMatchUndefinedTime) return std::nullopt;
    std::string text = std::to_string(currentTime) + "\u2032";
    // Unset added time is negative and fails this test just as 0 does: 45 with -11 gives 45′, 90
    // with 3 gives 90′+3.
    if (additionalTime > 0) text += "+" + std::to_string(additionalTime);
    return text;
}

namespace {

// The localized texts a stadium name is put through, looked up once: every decoded match sets its
// stadium, and a bundle lookup costs more than the rest of a small update's decoding.
struct StadiumTexts {
    // A format with numbered places, the stadium's name first and the localized word second, so a
    // translation can put them in either order.
    std::string mask;
    std::string stadium;
    StadiumTexts() {
        auto bundle = ns::Bundle::bundleNamed("KP&L");
        const std::string fallback = "%1$@ for 'stadium name'; %2$@ for 'Stadium'";
        // Without the bundle the built-in texts are used directly, so both members are set either
        // way.
        mask = bundle ? bundle->localizedString("LIVE_MATCH_STADIUM_MASK", fallback, "") : fallback;
        stadium = bundle ? bundle->localizedString("LIVE_MATCH_STADIUM", "Stadium", "") : "Stadium";
    }
};

ns::SharedInstance<StadiumTexts> gStadiumTexts;

}  // namespace

std::optional<std::string> KPLLiveMatch::formattedStadiumName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    const auto texts = gStadiumTexts.get();
    // Every update of a match names the same stadium: the text made last on this thread, with the
    // same localized texts, is given again.
    thread_local struct {
        // Held as well as compared: while this pointer keeps the texts alive, another set cannot
        // appear at the same address and be taken for the old one. Being per thread, the record
        // needs no lock, although matches are decoded on queues of their own.
        std::shared_ptr<StadiumTexts> texts;
        std::string name;
        std::string formatted;
    } last;
    // The pointer starts out null, so a thread's first call misses even for an empty name, which
    // would equal the initial `name`.
    if (last.texts == texts && last.name == *name) return last.formatted;

    auto capitalized = JXK::string(*name, JXKStringTransformCapitalizeFirstLetter).value_or(*name);
    std::string formatted;
    // The test runs on a lower-cased copy, so the shown text keeps its own capitals. "national
    // stadium" becomes "National stadium" and is kept; "city park" becomes "City park" and goes
    // through the mask with the localized word.
    if (ns::contains(ns::lowercase(capitalized), "stad")) {
        formatted = std::move(capitalized);
    } else {
        // The order must follow the mask's numbered places. The name is copied and not moved,
        // because the next line falls back on it when formatting gives nothing.
        const std::string arguments[] = {capitalized, texts->stadium};
        formatted = ns::formatObjects(texts->mask, arguments).value_or(capitalized);
    }
    last.texts = texts;
    last.name = *name;
    last.formatted = formatted;
    return formatted;
}

// --- Archiving -----------------------------------------------------------------------------------------

namespace {

// Keeps the order of the lines and leaves out null ones, so the archived array can be shorter than
// the list.
ns::Value valueOfEvents(const KPLLiveMatch::CommentaryEvents& events) {
    ns::Value::Array array;
    array.reserve(events.size());
    for (const auto& event : events) {
        if (event) array.emplace_back(event);
    }
    return ns::Value(std::move(array));
}

}  // namespace

// The key strings are the archive format and must agree with those in initWithCoder; renaming one
// makes that value unreadable in archives already written. The derived texts, the event index and
// the update state are not stored.
void KPLLiveMatch::encodeWithCoder(ns::KeyedArchiver& coder) const {
    coder.encodeObject(code_, "code");
    coder.encodeObject(refereeName_, "refereeName");
    coder.encodeObject(stadiumName_, "stadiumName");
    coder.encodeObject(tournamentName_, "tournamentName");
    coder.encodeObject(commentaryAuthor_, "commentaryAuthor");
    coder.encodeObject(caption_, "caption");
    coder.encodeObject(statusDescription_, "statusDescription");
    coder.encodeObject(date_, "date");
    coder.encodeObject(modificationDate_, "modificationDate");
    coder.encodeObject(lastCorrectionDate_, "lastCorrectionDate");
    coder.encodeObject(lastCommentaryModificationDate_, "lastCommentaryModificationDate");
    coder.encodeObject(lastLineupsModificationDate_, "lastLineupsModificationDate");
    coder.encodeObject(lastInfosModificationDate_, "lastInfosModificationDate");
    coder.encodeObject(homeTeamCode_, "homeTeamCode");
    coder.encodeObject(awayTeamCode_, "awayTeamCode");
    // A team is archived by name alone and looked up again by that name on decoding. For a missing
    // team no key is written, which decodes as no team.
    if (homeTeam_) coder.encodeObject(ns::Value(homeTeam_->name()), "KPLLiveMatchHomeTeamNameKey");
    if (awayTeam_) coder.encodeObject(ns::Value(awayTeam_->name()), "KPLLiveMatchAwayTeamNameKey");
    coder.encodeObject(ns::Value(homeLineup_), "homeLineup");
    coder.encodeObject(ns::Value(awayLineup_), "awayLineup");
    coder.encodeInteger(homeScore_, "homeScore");
    coder.encodeInteger(awayScore_, "awayScore");
    coder.encodeInteger(currentTime_, "currentTime");
    coder.encodeInteger(additionalTime_, "additionalTime");
    coder.encodeBool(commentaryLive_, "commentaryLive");
    coder.encodeInteger(state_, "state");

    ns::Value::Array keyEvents;
    keyEvents.reserve(keyEvents_.size());
    for (const auto& keyEvent : keyEvents_) {
        if (keyEvent) keyEvents.emplace_back(keyEvent);
    }
    coder.encodeObject(ns::Value(std::move(keyEvents)), "keyEvents");

    // With a nil dictionary the key is left out. Decoding then starts from an empty dictionary, so
    // the difference between nil and empty does not survive archiving.
    if (relevantCommentaryEventTeamsDict_) {
        ns::Value::Dictionary teams;
        for (const auto& [teamKey, types] : *relevantCommentaryEventTeamsDict_) {
            ns::Value::Dictionary lists;
            for (const auto& [typeKey, events] : types) lists.emplace(typeKey, valueOfEvents(events));
            teams.emplace(teamKey, ns::Value(std::move(lists)));
        }
        coder.encodeObject(ns::Value(std::move(teams)), "KPLLiveMatchRelevantCommentaryEventTeamsImmutableDictKey");
    }
}

// Reports success whatever the archive contains: missing or mistyped parts are replaced or skipped
// one by one, and the rest of the match is still restored.
bool KPLLiveMatch::initWithCoder(ns::KeyedUnarchiver& coder) {
    code_ = coder.decodeString("code");
    refereeName_ = coder.decodeString("refereeName");
    stadiumName_ = coder.decodeString("stadiumName");
    tournamentName_ = coder.decodeString("tournamentName");
    commentaryAuthor_ = coder.decodeString("commentaryAuthor");
    caption_ = coder.decodeString("caption");
    statusDescription_ = coder.decodeString("statusDescription");
    date_ = coder.decodeDate("date");
    modificationDate_ = coder.decodeDate("modificationDate");
    lastCorrectionDate_ = coder.decodeDate("lastCorrectionDate");
    lastCommentaryModificationDate_ = coder.decodeDate("lastCommentaryModificationDate");
    lastLineupsModificationDate_ = coder.decodeDate("lastLineupsModificationDate");
    lastInfosModificationDate_ = coder.decodeDate("lastInfosModificationDate");
    homeTeamCode_ = coder.decodeString("homeTeamCode");
    awayTeamCode_ = coder.decodeString("awayTeamCode");
    const auto homeName = coder.decodeString("KPLLiveMatchHomeTeamNameKey");
    homeTeam_ = homeName ? KPLTeam::teamNamed(*homeName) : nullptr;
    const auto awayName = coder.decodeString("KPLLiveMatchAwayTeamNameKey");
    awayTeam_ = awayName ? KPLTeam::teamNamed(*awayName) : nullptr;
    homeLineup_ = coder.decodeObjectOfClass<KPLLiveMatchLineup>("homeLineup");
    awayLineup_ = coder.decodeObjectOfClass<KPLLiveMatchLineup>("awayLineup");
    homeScore_ = static_cast<int>(coder.decodeInteger("homeScore"));
    awayScore_ = static_cast<int>(coder.decodeInteger("awayScore"));
    currentTime_ = static_cast<int>(coder.decodeInteger("currentTime"));
    additionalTime_ = static_cast<int>(coder.decodeInteger("additionalTime"));
    commentaryLive_ = coder.decodeBool("commentaryLive");
    state_ = static_cast<int>(coder.decodeInteger("state"));
    // Goes through the setter so that an index built for earlier key events is reset along with
    // them. A missing array becomes an empty list.
    setKeyEvents(coder.decodeArrayOfObjectsOfClass<KPLLiveMatchKeyEvent>("keyEvents").value_or(KeyEvents{}));

    // Set before reading, so a match restored from an archive without this key can still take
    // relevant lines; a nil dictionary would drop them.
    relevantCommentaryEventTeamsDict_ = RelevantEventTeamsDict{};
    if (auto teams = coder.decodeDictionary("KPLLiveMatchRelevantCommentaryEventTeamsImmutableDictKey")) {
        for (const auto& [teamKey, types] : *teams) {
            const auto* lists = types.dictionary();
            if (!lists) continue;
            for (const auto& [typeKey, events] : *lists) {
                const auto* array = events.array();
                if (!array) continue;
                CommentaryEvents decoded;
                for (const auto& event : *array) {
                    // Entries that are not commentary events are skipped and the rest keep their
                    // order, which keeps the list oldest first. The list is stored even if nothing
                    // is left, so a lookup can then find an empty list instead of nil.
                    if (auto line = event.objectAs<KPLLiveMatchCommentaryEvent>()) decoded.push_back(std::move(line));
                }
                (*relevantCommentaryEventTeamsDict_)[teamKey][typeKey] = std::move(decoded);
            }
        }
    }
    // The archive holds neither the minute text nor the stadium text; work them out again.
    formattedTime_ = formattedTimeFromCurrentTime(currentTime_, additionalTime_);
    formattedStadiumName_ = formattedStadiumName(stadiumName_);
    return true;
}
