// The weight view's legend (heat_legend.h).
#include "heat_legend.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <iterator>

#include "mesh_shaders.h"

namespace qmc::gui {

namespace {

constexpr int kRampChars = 12;  // the ramp's width, in average characters

QColor colourOfStop(const HeatStop& s) { return QColor::fromRgbF(float(s.red), float(s.green), float(s.blue)); }

}  // namespace

HeatLegend::HeatLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("previewLegend"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tr("The weight of the chosen bone at each vertex: 0 (blue) to 1 (red)"));
}

// One "0" plus 4 pixels of padding, used for both labels, so the "1" is given the room of a "0".
int HeatLegend::labelWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("0")) + 4; }

QSize HeatLegend::sizeHint() const {
    // Two label widths plus a ramp of twelve average characters, and one text line high.
    return {2 * labelWidth() + kRampChars * fontMetrics().averageCharWidth(), fontMetrics().height()};
}

QSize HeatLegend::minimumSizeHint() const { return sizeHint(); }

QRect HeatLegend::ramp() const {
    // The ramp keeps a fifth of the height free above and below, at least 1 pixel. For example, a
    // height of 20 gives a margin of 4 and a ramp 12 pixels tall.
    const int margin = std::max(height() / 5, 1);
    return QRect(labelWidth(), margin, width() - 2 * labelWidth(), height() - 2 * margin);
}

QColor HeatLegend::colourOf(double w) {
    w = std::clamp(w, 0.0, 1.0);
    // The walk stops at the first stop at or above w, or at the last stop. The stops must rise
    // strictly, or t divides by zero. For example, with stops at 0, 0.5 and 1, w = 0.75 stops at
    // the third and gives t = 0.5.
    const HeatStop* next = std::begin(kHeatStops) + 1;
    while (next + 1 != std::end(kHeatStops) && w > next->at) ++next;
    const HeatStop& from = *(next - 1);
    const double t = (w - from.at) / (next->at - from.at);
    const auto mix = [t](double a, double b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.red, next->red), mix(from.green, next->green), mix(from.blue, next->blue));
}

void HeatLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = ramp();
    QLinearGradient gradient(r.topLeft(), r.topRight());
    // The gradient uses the stops' own positions, so the painted ramp matches colourOf and the
    // shader's heat().
    for (const HeatStop& s : kHeatStops) gradient.setColorAt(s.at, colourOfStop(s));
    painter.fillRect(r, gradient);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, labelWidth(), height()), Qt::AlignCenter, QStringLiteral("0"));
    // The "1" starts just past the ramp's right edge, in a label slot as wide as the left one.
    painter.drawText(QRect(r.right() + 1, 0, labelWidth(), height()), Qt::AlignCenter, QStringLiteral("1"));
}

}  // namespace qmc::gui
