// The control factories of controls.h.
#include "controls.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace qmc::gui {

namespace {

class AltKeyGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(watched)) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier) && !key->text().isEmpty() &&
               key->text().at(0).isPrint();
    }
};

}  // namespace

void keepAltKeysOutOfTextBoxes() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("altKeyGuard");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* guard = new AltKeyGuard(app);
    guard->setObjectName(name);
    app->installEventFilter(guard);
}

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
