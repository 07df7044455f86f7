#pragma once
// KPLLiveMatchCommentaryEvent: one line of a live match's running commentary: its minute, what it
// reports, the team and the players it names, and the height its text takes in the commentary cell
// (measured once, when a screen first asks for it, and kept until the text changes; decoding a
// match never measures).
// Archivable and copyable; built on a decoding queue, then read and changed on the main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/LiveMatch/KPLLiveMatchEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"
#include "platform/ui/TextMetrics.h"

class KPLTeam;

namespace cg {
class Image;
}

// Minute or additional minutes of a commentary line that the feed did not give.
inline constexpr int KPLLiveMatchCommentaryEventUndefinedTime = -11;

// What a commentary line reports. The key string of each value (except None) names both the
// match's list of relevant events of that kind and the kind's icon image.
enum KPLLiveMatchCommentaryEventType : int {
    KPLLiveMatchCommentaryEventTypeNone = 0,
    KPLLiveMatchCommentaryEventTypeYellowCard = 1,
    KPLLiveMatchCommentaryEventTypeRedCard = 2,
    KPLLiveMatchCommentaryEventTypeGoal = 3,
    KPLLiveMatchCommentaryEventTypeOwnGoal = 4,
    KPLLiveMatchCommentaryEventTypeSubstitution = 5,
    KPLLiveMatchCommentaryEventTypeInjury = 6,
};

// The key string of a type ("KPLLiveMatchCommentaryEventTypeGoal"); nil for None and unknown values.
std::optional<std::string> KPLLiveMatchCommentaryEventTypeKey(int type);

// The metrics of the commentary cell's title, which the text height is measured with. The cell
// (KPLLiveMatchCommentaryEventCell) must lay its title out with the same three values.
inline constexpr double KPLLiveMatchCommentaryEventTitleWidth = 258.0;
inline constexpr double KPLLiveMatchCommentaryEventTitleFontSize = 13.0;  // the system font
inline constexpr ui::LineBreakMode KPLLiveMatchCommentaryEventTitleLineBreakMode = ui::LineBreakMode::TailTruncation;

class KPLLiveMatchCommentaryEvent : public KPLLiveMatchEvent {
public:
    NS_CLASS_NAME(KPLLiveMatchCommentaryEvent)
    using Players = std::vector<std::shared_ptr<KPLLiveMatchPlayer>>;

    // Code "-1", minute and additional minutes undefined, type None.
    // Written out (not defaulted), so that make_shared does not zero the whole object before
    // the members are set.
    KPLLiveMatchCommentaryEvent() {}
    static std::shared_ptr<KPLLiveMatchCommentaryEvent> initWithCode(std::optional<std::string> code);

    // Minute of play / minutes of added time; KPLLiveMatchCommentaryEventUndefinedTime when not
    // given. Setting a different value makes the minute text again.
    int time() const { return time_; }
    void setTime(int time);
    int additionalTime() const { return additionalTime_; }
    void setAdditionalTime(int additionalTime);
    // Sets both, making the minute text once.
    void setTime(int time, int additionalTime);
    // "45′+2"; nil when the minute is not a positive number.
    const std::optional<std::string>& formattedTime() const { return formattedTime_; }
    static std::optional<std::string> formattedTime(int time, int additionalTime);

    const std::optional<ns::Date>& modificationDate() const { return modificationDate_; }
    void setModificationDate(std::optional<ns::Date> date) { modificationDate_ = date; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // The shared team object the line concerns; nil when it concerns no team.
    const std::shared_ptr<KPLTeam>& team() const { return team_; }
    void setTeam(std::shared_ptr<KPLTeam> team) { team_ = std::move(team); }
    // The players the line names, in the feed's order: the actor first, then the passive player.
    const Players& players() const { return players_; }
    void setPlayers(Players players) { players_ = std::move(players); }

    // Stores the text; its height is measured again at the next `layoutTextHeight`.
    void setText(std::optional<std::string> text) override;
    // Height of the text laid out in the commentary cell's title (0 for a nil text), measured at the
    // first call after the text was set (on the thread that reads the event: the main thread).
    double layoutTextHeight() const;
    static double layoutTextHeightForText(const std::optional<std::string>& text);

    // The image named after the type's key string in the "KP&L" bundle; nil for type None.
    std::shared_ptr<cg::Image> icon() const;
    std::shared_ptr<KPLLiveMatchPlayer> actorPlayer() const;
    std::shared_ptr<KPLLiveMatchPlayer> passivePlayer() const;
    // The minute text and one space (when there is a minute text), then the text.
    std::string textRepresentation() const;

    // Searches by the code of the actor (players[0]) or passive (players[1]) player, in array order.
    static std::shared_ptr<KPLLiveMatchCommentaryEvent> firstCommentaryEventByActorPlayer(
        const KPLLiveMatchPlayer* player, const std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>& events);
    static std::shared_ptr<KPLLiveMatchCommentaryEvent> firstCommentaryEventByPassivePlayer(
        const KPLLiveMatchPlayer* player, const std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>& events);
    static std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>> filteredCommentaryEvents(
        const std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>& events,
        const KPLLiveMatchPlayer* byActorPlayer);
    static bool commentaryEvents(const std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>& events,
                                 const KPLLiveMatchPlayer* containsCommentaryEventWithActorPlayer);

    // The event's copy plus modification date, minute, added minutes, type, copies of the players
    // and the same team object.
    std::shared_ptr<KPLLiveMatchCommentaryEvent> copy() const;

    // The event's keys, then "modificationDate", "time", "additionalTime", "type" (integers),
    // "players", and "KPLLiveMatchCommentaryEventTeamNameKey" (the team's name) when there is a team.
    // Decoding looks the team up again by name and measures the text again.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    bool initWithCoder(ns::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<KPLLiveMatchEvent> newEmptyEvent() const override;
    void copyPropertiesInto(KPLLiveMatchEvent& copy) const override;

private:
    // Makes the minute text of the minute and added minutes held.
    void makeFormattedTime();

    int time_ = KPLLiveMatchCommentaryEventUndefinedTime;
    int additionalTime_ = KPLLiveMatchCommentaryEventUndefinedTime;
    std::optional<std::string> formattedTime_;
    std::optional<ns::Date> modificationDate_;
    int type_ = KPLLiveMatchCommentaryEventTypeNone;
    std::shared_ptr<KPLTeam> team_;
    Players players_;
    // Nil until measured for the current text.
    mutable std::optional<double> layoutTextHeight_;
};
