// The control factories of controls.h.
#include "controls.h"

#include <algorithm>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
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

ElidedLabel::ElidedLabel(const char* name) {
    setObjectName(QString::fromLatin1(name));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    // The label's own size hint measures a little wider than the advance
    // elidedText() counts: a character's room is kept for that.
    const int room = contentsRect().width() - fontMetrics().averageCharWidth();
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(room, 0)));
}

}  // namespace qmc::gui
