/*
 * Fills a standings row from XML and works out which zones of a table it falls in. Each zone test
 * asks the table for the row's index, then compares it with bounds built from the table's zone
 * counts. Champions League, preliminary and Europa League places follow one another from the top;
 * promotion is counted from the top separately, and relegation from the bottom. A place is
 * therefore found anew at each call and follows changes to the table.
 */
#include "Classes/Models/Classification/KPLClassificationRow.h"

#include "Classes/Models/Classification/KPLClassification.h"
#include "Classes/operations/KPLFeedAttributes.h"
#include "platform/xml/Document.h"

using KPLFeedAttributes::number;

std::shared_ptr<KPLClassificationRow> KPLClassificationRow::initWithTeam(std::shared_ptr<KPLTeam> team, std::int32_t points) {
    auto row = std::make_shared<KPLClassificationRow>();
    row->team_ = std::move(team);
    row->points_ = points;
    return row;
}

std::shared_ptr<KPLClassificationRow> KPLClassificationRow::initWithXMLNode(const xml::Node& node) {
    auto row = initWithTeam(KPLFeedAttributes::teamWithIcon(node, "nome", "thumb"), number(node, "punti"));
    row->playedMatches_ = number(node, "partite");
    row->wins_ = number(node, "vittorie");
    row->draws_ = number(node, "pareggi");
    row->losses_ = number(node, "sconfitte");
    row->goalsScored_ = number(node, "golfatti");
    row->goalsSuffered_ = number(node, "golsubiti");
    row->penalty_ = number(node, "penalizzazione");
    row->penaltyDescription_ = KPLFeedAttributes::text(node, "penalizzazione_desc");
    return row;
}

bool KPLClassificationRow::isEqual(const ns::Object& other) const {
    if (this == &other) return true;
    // The cast gives null for an object of another class, which makes the result false.
    auto* row = dynamic_cast<const KPLClassificationRow*>(&other);
    // A row without a team is equal only to itself.
    return row && row->points_ == points_ && team_ && row->team_ && ns::objectsEqual(team_, row->team_);
}

std::size_t KPLClassificationRow::hash() const {
    // Built from the same two fields as isEqual, so that equal rows hash alike as long as equal
    // teams do. The unsigned arithmetic wraps, which keeps the default -1 points well defined.
    auto teamHash = static_cast<std::uint32_t>(team_ ? team_->hash() : 0);
    return (static_cast<std::uint32_t>(points_) + 150u * teamHash) ^ 0xB94BFu;
}

namespace {

long indexIn(const KPLClassificationRow& row, const KPLClassification& classification) {
    return classification.indexOfRow(row);
}

}  // namespace

bool KPLClassificationRow::isWinningInClassification(const KPLClassification& c) const { return indexIn(*this, c) == 0; }

bool KPLClassificationRow::isQualifiedForChampionsLeagueInClassification(const KPLClassification& c) const {
    long index = indexIn(*this, c);
    long cl = c.championsLeagueQualifiedCount();
    // The index >= 0 test is needed because -1, meaning not in the table, would pass the upper
    // bound.
    return index >= 0 && cl > 0 && index <= cl - 1;
}

bool KPLClassificationRow::isQualifiedForPreliminaryOfChampionsLeagueInClassification(const KPLClassification& c) const {
    long index = indexIn(*this, c);
    long cl = c.championsLeagueQualifiedCount(), p = c.preliminaryChampionsLeagueQualifiedCount();
    // Starts right after the direct places: with cl 2 and p 1, index 2 alone qualifies.
    return index >= 0 && p > 0 && cl <= index && index <= cl + p - 1;
}

bool KPLClassificationRow::isQualifiedForEuropaLeagueInClassification(const KPLClassification& c) const {
    long index = indexIn(*this, c);
    long cl = c.championsLeagueQualifiedCount(), p = c.preliminaryChampionsLeagueQualifiedCount();
    long e = c.europaLeagueQualifiedCount();
    // Starts after both zones above: with cl 2, p 1 and e 2, indices 3 and 4 qualify.
    return index >= 0 && e > 0 && cl + p <= index && index <= cl + p + e - 1;
}

bool KPLClassificationRow::isPromotedInClassification(const KPLClassification& c) const {
    long index = indexIn(*this, c);
    long promoted = c.promotedCount();
    return index >= 0 && promoted > 0 && index <= promoted - 1;
}

bool KPLClassificationRow::isDemotedInClassification(const KPLClassification& c) const {
    long index = indexIn(*this, c);
    long demoted = c.demotedCount();
    long n = static_cast<long>(c.rows().size());
    // Counted from the end: 20 rows with 3 demoted give indices 17 to 19.
    return index >= 0 && demoted > 0 && n - demoted <= index && index <= n - 1;
}
