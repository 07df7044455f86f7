/*
 * Keeps one commentary line consistent while its fields change, and searches lists of such lines
 * by player. Setters that touch the minute rebuild the cached minute text at once, while a new
 * text merely drops the cached height, which is measured on the next read. Decoding writes the
 * members directly, so it ends by bringing both caches back in step. The searches compare player
 * codes, taking the first player of a line as actor and the second as passive, so the order of the
 * players carries meaning.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/TextMetrics.h"

namespace {
ns::ClassRegistrar<KPLLiveMatchCommentaryEvent> registrar;

// Indexed by the enum value, so the order must match KPLLiveMatchCommentaryEventType: type 3 gives
// the Goal key. Slot 0 is null and must not reach the std::string constructor.
const char* const kTypeKeys[] = {
    nullptr,
    "KPLLiveMatchCommentaryEventTypeYellowCard",
    "KPLLiveMatchCommentaryEventTypeRedCard",
    "KPLLiveMatchCommentaryEventTypeGoal",
    "KPLLiveMatchCommentaryEventTypeOwnGoal",
    "KPLLiveMatchCommentaryEventTypeSubstitution",
    "KPLLiveMatchCommentaryEventTypeInjury",
};

using Events = std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>;

// False when either side is null, so a line that names no such player matches nobody, and a null
// search player finds nothing.
bool hasPlayer(const std::shared_ptr<KPLLiveMatchPlayer>& candidate, const KPLLiveMatchPlayer* player) {
    return candidate && player && player->hasSameCodeOfPlayer(candidate.get());
}
}  // namespace

std::optional<std::string> KPLLiveMatchCommentaryEventTypeKey(int type) {
    // Guards the table index on both sides. A new type needs a table entry and a higher upper
    // bound here, otherwise it yields no key and so no icon.
    if (type <= KPLLiveMatchCommentaryEventTypeNone || type > KPLLiveMatchCommentaryEventTypeInjury)
        return std::nullopt;
    return std::string(kTypeKeys[type]);
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchCommentaryEvent::initWithCode(
    std::optional<std::string> code) {
    auto event = std::make_shared<KPLLiveMatchCommentaryEvent>();
    event->setCode(std::move(code));
    return event;
}

void KPLLiveMatchCommentaryEvent::setTime(int time) {
    // Skipping equal values is sound because the minute text always belongs to the values held: a
    // new event starts with an undefined minute and no text.
    if (time == time_) return;
    time_ = time;
    makeFormattedTime();
}

void KPLLiveMatchCommentaryEvent::setAdditionalTime(int additionalTime) {
    if (additionalTime == additionalTime_) return;
    additionalTime_ = additionalTime;
    makeFormattedTime();
}

void KPLLiveMatchCommentaryEvent::setTime(int time, int additionalTime) {
    if (time == time_ && additionalTime == additionalTime_) return;
    time_ = time;
    additionalTime_ = additionalTime;
    makeFormattedTime();
}

namespace {

// The minute text written into `buffer` (32 bytes); its end, or null when there is none.
char* writeFormattedTime(char* buffer, int time, int additionalTime) {
    // Zero and negative minutes, the undefined value -11 among them, have no text, whatever the
    // added time is.
    if (time <= 0) return nullptr;
    // The longest result fits the 32 bytes: ten digits, three bytes of UTF-8 for the prime, a plus
    // sign and ten digits make 24. No terminating zero is written, so callers must use the
    // returned end.
    char* end = std::to_chars(buffer, buffer + 11, time).ptr;
    constexpr std::string_view kPrime = "\u2032";
    end = std::copy(kPrime.begin(), kPrime.end(), end);
    // Minute 45 with 2 added gives "45′+2"; with 0 or the undefined -11 it stays "45′".
    if (additionalTime > 0) {
        *end++ = '+';
        end = std::to_chars(end, end + 11, additionalTime).ptr;
    }
    return end;
}

}  // namespace

std::optional<std::string> KPLLiveMatchCommentaryEvent::formattedTime(int time, int additionalTime) {
    char buffer[32];
    char* end = writeFormattedTime(buffer, time, additionalTime);
    if (!end) return std::nullopt;
    return std::string(buffer, end);
}

void KPLLiveMatchCommentaryEvent::makeFormattedTime() {
    // Written in place: the text is made for every line of a match.
    char buffer[32];
    char* end = writeFormattedTime(buffer, time_, additionalTime_);
    if (!end) {
        formattedTime_.reset();
    } else if (formattedTime_) {
        // Assigning into the existing string lets it reuse its storage; emplace is needed only
        // when there is no string yet.
        formattedTime_->assign(buffer, end);
    } else {
        formattedTime_.emplace(buffer, end);
    }
}

void KPLLiveMatchCommentaryEvent::setText(std::optional<std::string> text) {
    KPLLiveMatchEvent::setText(std::move(text));
    // The height belongs to the previous text. Without this reset the next read would return a
    // stale value.
    layoutTextHeight_.reset();
}

double KPLLiveMatchCommentaryEvent::layoutTextHeight() const {
    // Fills the mutable cache from a const method, so even reading the height writes to the event.
    if (!layoutTextHeight_) layoutTextHeight_ = layoutTextHeightForText(text_);
    return *layoutTextHeight_;
}

std::shared_ptr<cg::Image> KPLLiveMatchCommentaryEvent::icon() const {
    const auto key = KPLLiveMatchCommentaryEventTypeKey(type_);
    return key ? KPLAdditions::bundledImageNamed(*key) : nullptr;
}

std::shared_ptr<KPLLiveMatchPlayer> KPLLiveMatchCommentaryEvent::actorPlayer() const {
    return players_.size() > 0 ? players_[0] : nullptr;
}

std::shared_ptr<KPLLiveMatchPlayer> KPLLiveMatchCommentaryEvent::passivePlayer() const {
    // Null when the line names fewer than two players. The entry itself may also be null, which
    // the searches handle through hasPlayer.
    return players_.size() > 1 ? players_[1] : nullptr;
}

std::string KPLLiveMatchCommentaryEvent::textRepresentation() const {
    std::string result;
    if (formattedTime_ && !formattedTime_->empty()) result = *formattedTime_ + " ";
    return result + text_.value_or("");
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(
    const KPLLiveMatchPlayer* player, const Events& events) {
    for (const auto& event : events) {
        if (event && hasPlayer(event->actorPlayer(), player)) return event;
    }
    return nullptr;
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchCommentaryEvent::firstCommentaryEventByPassivePlayer(
    const KPLLiveMatchPlayer* player, const Events& events) {
    for (const auto& event : events) {
        if (event && hasPlayer(event->passivePlayer(), player)) return event;
    }
    return nullptr;
}

Events KPLLiveMatchCommentaryEvent::filteredCommentaryEvents(const Events& events,
                                                             const KPLLiveMatchPlayer* byActorPlayer) {
    if (events.empty()) return events;
    Events result;
    for (const auto& event : events) {
        // Keeps the order of the input and shares the event objects with it instead of copying
        // them.
        if (event && hasPlayer(event->actorPlayer(), byActorPlayer)) result.push_back(event);
    }
    return result;
}

bool KPLLiveMatchCommentaryEvent::commentaryEvents(const Events& events,
                                                   const KPLLiveMatchPlayer* containsCommentaryEventWithActorPlayer) {
    return firstCommentaryEventByActorPlayer(containsCommentaryEventWithActorPlayer, events) != nullptr;
}

std::shared_ptr<KPLLiveMatchCommentaryEvent> KPLLiveMatchCommentaryEvent::copy() const {
    // The cast holds because the base copy obtains its object from newEmptyEvent, which this class
    // overrides. A further subclass has to override it as well, or its copies come out as this
    // type.
    return std::static_pointer_cast<KPLLiveMatchCommentaryEvent>(KPLLiveMatchEvent::copy());
}

std::shared_ptr<KPLLiveMatchEvent> KPLLiveMatchCommentaryEvent::newEmptyEvent() const {
    return std::make_shared<KPLLiveMatchCommentaryEvent>();
}

void KPLLiveMatchCommentaryEvent::copyPropertiesInto(KPLLiveMatchEvent& target) const {
    // The base part goes through the virtual setText, which also clears the height cache of the
    // target.
    KPLLiveMatchEvent::copyPropertiesInto(target);
    auto& copy = static_cast<KPLLiveMatchCommentaryEvent&>(target);
    copy.setModificationDate(modificationDate_);
    copy.setTime(time_, additionalTime_);
    copy.setType(type_);
    Players players;
    players.reserve(players_.size());
    // Null entries are kept as null so that the actor stays at index 0 and the passive player at
    // index 1 in the copy.
    for (const auto& player : players_) players.push_back(player ? player->copy() : nullptr);
    copy.setPlayers(std::move(players));
    copy.setTeam(team_);
}

double KPLLiveMatchCommentaryEvent::layoutTextHeightForText(const std::optional<std::string>& text) {
    if (!text) return 0;
    // The height is unbounded, so only the title width limits the layout.
    const cg::Size box{static_cast<cg::Float>(KPLLiveMatchCommentaryEventTitleWidth),
                       std::numeric_limits<cg::Float>::max()};
    return ui::TextMetrics::sizeOfText(*text, ui::Font::systemFontOfSize(KPLLiveMatchCommentaryEventTitleFontSize), box,
                                       KPLLiveMatchCommentaryEventTitleLineBreakMode)
        .height;
}

void KPLLiveMatchCommentaryEvent::encodeWithCoder(ns::KeyedArchiver& coder) const {
    KPLLiveMatchEvent::encodeWithCoder(coder);
    coder.encodeObject(modificationDate_, "modificationDate");
    coder.encodeInteger(time_, "time");
    coder.encodeInteger(additionalTime_, "additionalTime");
    coder.encodeInteger(type_, "type");
    ns::Value::Array players;
    players.reserve(players_.size());
    for (const auto& player : players_) {
        if (player) players.emplace_back(player);
    }
    coder.encodeObject(ns::Value(std::move(players)), "players");
    // Only the name is archived, since the team is a shared object that decoding fetches again
    // through KPLTeam::teamNamed.
    if (team_) coder.encodeObject(ns::Value(team_->name()), "KPLLiveMatchCommentaryEventTeamNameKey");
}

bool KPLLiveMatchCommentaryEvent::initWithCoder(ns::KeyedUnarchiver& coder) {
    if (!KPLLiveMatchEvent::initWithCoder(coder)) return false;
    // The members are set directly instead of through the setters, so the minute text is made just
    // once, after both minute values are in place.
    modificationDate_ = coder.decodeDate("modificationDate");
    time_ = static_cast<int>(coder.decodeInteger("time"));
    additionalTime_ = static_cast<int>(coder.decodeInteger("additionalTime"));
    type_ = static_cast<int>(coder.decodeInteger("type"));
    players_ = coder.decodeArrayOfObjectsOfClass<KPLLiveMatchPlayer>("players").value_or(Players{});
    const auto teamName = coder.decodeString("KPLLiveMatchCommentaryEventTeamNameKey");
    // A missing or empty name leaves the event without a team, and no lookup is made.
    team_ = teamName && !teamName->empty() ? KPLTeam::teamNamed(*teamName) : nullptr;
    // The archive holds neither the minute text nor the text height; work them out again (the
    // height when first asked).
    makeFormattedTime();
    layoutTextHeight_.reset();
    return true;
}
