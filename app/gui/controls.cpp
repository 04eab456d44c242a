// The control factories of controls.h.
#include "controls.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace qmc::gui {

QPushButton* button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void fitWidthTo(QLineEdit* box, const QString& sample) {
    // A line edit's own size hint is 17 "x" wide plus its frame and margins
    // as the style draws them: the same frame around the sample instead.
    const QFontMetrics metrics = box->fontMetrics();
    box->setFixedWidth(box->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17 +
                       metrics.horizontalAdvance(sample));
}

void fitWidthTo(QListWidget* list, const QString& sample) {
    const int itemMargins = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 4;
    list->setFixedWidth(list->fontMetrics().horizontalAdvance(sample) + itemMargins + 2 * list->frameWidth() +
                        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

}  // namespace qmc::gui
