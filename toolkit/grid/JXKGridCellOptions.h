/*
 * Holds the zoom limits and indicator settings of a cell as plain values. The grid gets one for
 * each cell it lays out, and the cell's host copies the values into its scroll view in
 * applyOptions. The setters check nothing, so whoever fills the object keeps the minimum at or
 * below the maximum.
 */
#pragma once
// JXKGridCellOptions: the zoom range and scroll indicators of one grid cell. The defaults (zoom
// from 1 to 1) leave zooming off.
#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

class JXKGridCellOptions : public ns::Object {
public:
    NS_CLASS_NAME(JXKGridCellOptions)

    cg::Float minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(cg::Float scale) { minimumZoomScale_ = scale; }
    cg::Float maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(cg::Float scale) { maximumZoomScale_ = scale; }
    int indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(int style) { indicatorStyle_ = style; }
    cg::EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(cg::EdgeInsets insets) { scrollIndicatorInsets_ = insets; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }

private:
    // Read together with the maximum: a host counts as zoomable when the two differ by more than
    // 0.00001, so 1 and 3 allow zooming and 2 and 2 do not.
    cg::Float minimumZoomScale_ = 1;
    cg::Float maximumZoomScale_ = 1;
    int indicatorStyle_ = 0;
    cg::EdgeInsets scrollIndicatorInsets_;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
};
