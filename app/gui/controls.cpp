// The control factories of controls.h.
#include "controls.h"

#include <QPushButton>

namespace qmc::gui {

QPushButton* button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace qmc::gui
