/*
 * Builds a standings table from an XML element and finds a row's place in it. The attributes and
 * the "squadra" children are read in two independent passes, each overwriting what the object held
 * before. Row order is kept as read, since the zone tests of the rows depend on the index found
 * here.
 */
#include "Classes/Models/Classification/KPLClassification.h"

#include "Classes/operations/KPLFeedAttributes.h"
#include "platform/xml/Document.h"

using KPLFeedAttributes::number;

std::shared_ptr<KPLClassification> KPLClassification::initWithXMLNode(const xml::Node& node) {
    auto classification = std::make_shared<KPLClassification>();
    classification->takeAttributesInfosFromXMLNode(node);
    classification->takeRowsFromXMLNode(node);
    return classification;
}

void KPLClassification::takeAttributesInfosFromXMLNode(const xml::Node& node) {
    setSeason(KPLFeedAttributes::text(node, "anno"));
    // A missing attribute becomes "", which matches no known value and so gives a null nation; the
    // tournament below works the same way.
    setNation(nationFromXMLRepresentation(KPLFeedAttributes::text(node, "nazione").value_or("")));
    setTournament(tournamentFromXMLRepresentation(KPLFeedAttributes::text(node, "serie").value_or("")));
    averagePlayedMatches_ = number(node, "partite");
    promotedCount_ = number(node, "promo");
    demotedCount_ = number(node, "retro");
    championsLeagueQualifiedCount_ = number(node, "qcl");
    preliminaryChampionsLeagueQualifiedCount_ = number(node, "pcl");
    europaLeagueQualifiedCount_ = number(node, "cuefa");
}

void KPLClassification::takeRowsFromXMLNode(const xml::Node& node) {
    // Collected aside and then moved in, so a second call replaces the rows instead of appending
    // to them.
    Rows rows;
    for (const auto& child : node.elementsForName("squadra")) rows.push_back(KPLClassificationRow::initWithXMLNode(child));
    rows_ = std::move(rows);
}

KPLNationIdentifier KPLClassification::nationFromXMLRepresentation(std::string_view value) {
    return value == "it" ? KPLNationItaly : nullptr;
}

KPLTournamentIdentifier KPLClassification::tournamentFromXMLRepresentation(std::string_view value) {
    return value == "Serie A" ? KPLTournamentSerieA : nullptr;
}

long KPLClassification::indexOfRow(const KPLClassificationRow& row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Equality is by points and team, so a row object from another parse can be found here
        // too.
        if (rows_[i]->isEqual(row)) return static_cast<long>(i);
    }
    return -1;
}
