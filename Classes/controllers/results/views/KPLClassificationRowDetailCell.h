/*
 * Ten outlets, six labels and four stripe views, are registered by name and held weakly, so the
 * view tree has to keep the views alive. Printing looks up the labels afresh on each call and
 * gathers their texts in column order. The stripes take no part in it.
 */
#pragma once
// KPLClassificationRowDetailCell: the standings row detail: three columns, each a title over a
// value, on dark and light vertical stripes. Nib "KPLClassificationRowDetailCell"; reuse
// identifier "ClassificationRowDetailCell". It adds nothing to the platform's highlight. The printout
// reads it column by column, each title followed by its value.
#include <array>

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/TableViewCell.h"

inline constexpr const char* KPLClassificationRowDetailCellReuseIdentifier = "ClassificationRowDetailCell";

class KPLClassificationRowDetailCell : public ui::TableViewCell {
public:
    NS_CLASS_NAME(KPLClassificationRowDetailCell)
    explicit KPLClassificationRowDetailCell(std::string reuseIdentifier = KPLClassificationRowDetailCellReuseIdentifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
        // The titleLabel outlets are the small upper texts and the captionLabel outlets the large
        // values beneath them. The keys must equal the strings in the arrays of
        // classificationRowDetailCell(), which connects the views in loops over those names.
        registerOutlet("titleLabel1", titleLabel1_);
        registerOutlet("titleLabel2", titleLabel2_);
        registerOutlet("titleLabel3", titleLabel3_);
        registerOutlet("captionLabel1", captionLabel1_);
        registerOutlet("captionLabel2", captionLabel2_);
        registerOutlet("captionLabel3", captionLabel3_);
        registerOutlet("verticalDarkRow1", verticalDarkRow1_);
        registerOutlet("verticalDarkRow2", verticalDarkRow2_);
        registerOutlet("verticalLightRow1", verticalLightRow1_);
        registerOutlet("verticalLightRow2", verticalLightRow2_);
    }
    std::shared_ptr<ui::Label> titleLabel1() const { return titleLabel1_.lock(); }
    std::shared_ptr<ui::Label> titleLabel2() const { return titleLabel2_.lock(); }
    std::shared_ptr<ui::Label> titleLabel3() const { return titleLabel3_.lock(); }
    std::shared_ptr<ui::Label> captionLabel1() const { return captionLabel1_.lock(); }
    std::shared_ptr<ui::Label> captionLabel2() const { return captionLabel2_.lock(); }
    std::shared_ptr<ui::Label> captionLabel3() const { return captionLabel3_.lock(); }
    std::shared_ptr<ui::View> verticalDarkRow1() const { return verticalDarkRow1_.lock(); }
    std::shared_ptr<ui::View> verticalDarkRow2() const { return verticalDarkRow2_.lock(); }
    std::shared_ptr<ui::View> verticalLightRow1() const { return verticalLightRow1_.lock(); }
    std::shared_ptr<ui::View> verticalLightRow2() const { return verticalLightRow2_.lock(); }

    // Unlike the row cell's version, this one does not call the base class, so texts come from
    // these six labels alone.
    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override {
        std::vector<std::string> texts;
        // The list order is the printed order: titles "W", "D", "L" over 6, 3, 1 give W, 6, D, 3,
        // L, 1. The list holds shared pointers, so the labels stay alive throughout the loop.
        for (const auto& label : {titleLabel1(), captionLabel1(), titleLabel2(), captionLabel2(), titleLabel3(), captionLabel3()}) {
            // An unconnected outlet is left out without a placeholder, so the entries after it
            // move up.
            if (!label) continue;
            // textsIn answers a list, so one label may add no entry or several; callers cannot
            // count on exactly six.
            for (auto& text : out.textsIn(*label)) texts.push_back(std::move(text));
        }
        return texts;
    }

private:
    std::weak_ptr<ui::Label> titleLabel1_, titleLabel2_, titleLabel3_;
    std::weak_ptr<ui::Label> captionLabel1_, captionLabel2_, captionLabel3_;
    std::weak_ptr<ui::View> verticalDarkRow1_, verticalDarkRow2_, verticalLightRow1_, verticalLightRow2_;
};
