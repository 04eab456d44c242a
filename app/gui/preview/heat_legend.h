// The key to the weight view's colours, beside the line under the preview:
// the colours from weight 0 to weight 1 (kHeatStops, as the shader draws
// them) between a "0" and a "1".
#pragma once

#include <QColor>
#include <QWidget>

namespace qmc::gui {

class HeatLegend final : public QWidget {
public:
    explicit HeatLegend(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the colours run, in the widget: weight 0 at the left edge,
    // weight 1 at the right.
    QRect ramp() const;
    // The colour of weight w (0..1).
    static QColor colourOf(double w);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int labelWidth() const;
};

}  // namespace qmc::gui
