// How the main window is built and laid out (form1.h): the three tabs' pages,
// the lower area (debug box or material panel), the preview and
// the dividers between them, the status bar, the menu, and the size, place
// and dividers kept from the last run. What the controls do is in form1.cpp.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "edit_page.h"
#include "export_page.h"
#include "form1.h"
#include "import_page.h"
#include "long_work.h"
#include "material_panel.h"
#include "mesh_status_bar.h"
#include "preview/preview_panel.h"
#include "recent_files_menu.h"
#include "window_settings.h"

namespace qmc::gui {

namespace {

QLabel* label(const QString& caption) { return new QLabel(caption); }

}  // namespace

void Form1::buildControls() {
    setObjectName(QStringLiteral("Form1"));

    exportPage_ = new ExportPage(*this);
    importPage_ = new ImportPage(*this);
    editPage_ = new EditPage(*this);
    pages_ = {exportPage_, importPage_, editPage_};

    SSTab1_ = new QTabWidget;
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    // Alt with the letter selects a tab; the letters are none of the pages',
    // the material panel's or the menu's.
    SSTab1_->addTab(exportPage_, QStringLiteral("E&xport Meshes"));
    SSTab1_->addTab(importPage_, QStringLiteral("&Import Meshes"));
    SSTab1_->addTab(editPage_, QStringLiteral("Edi&t Meshes"));
    // All three captions stay whole, whatever the font: the window is made
    // wide enough instead of the tabs scrolling.
    SSTab1_->tabBar()->setUsesScrollButtons(false);
    SSTab1_->tabBar()->setElideMode(Qt::ElideNone);
    connect(SSTab1_, &QTabWidget::currentChanged, this, &Form1::SSTab1_Click);

    // The lower area: the debug box or the material panel, never both.
    Text1_ = new QPlainTextEdit;
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setReadOnly(true);
    Text1_->setUndoRedoEnabled(false);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* debugPage = new QWidget;
    debugPage->setObjectName(QStringLiteral("debugPage"));
    auto* debugLayout = new QVBoxLayout(debugPage);
    debugLayout->setContentsMargins(0, 0, 0, 0);
    debugLayout->addWidget(label(QStringLiteral("Debug output:")));
    debugLayout->addWidget(Text1_);

    materialPanel_ = new MaterialPanel(importPage_->document().mesh, *this, desktop_);
    lowerArea_ = new QStackedWidget;
    lowerArea_->setObjectName(QStringLiteral("lowerArea"));
    lowerArea_->addWidget(debugPage);
    lowerArea_->addWidget(materialPanel_);

    preview_ = new PreviewPanel;
    connect(preview_, &PreviewPanel::debugLine, this, &Form1::pText);

    // What grows with the window is the preview, then the lower area; no
    // divider can squeeze a pane below what its controls need.
    splitLeft_ = new QSplitter(Qt::Vertical);
    splitLeft_->setObjectName(QStringLiteral("splitLeft"));
    splitLeft_->addWidget(SSTab1_);
    splitLeft_->addWidget(lowerArea_);
    splitLeft_->setStretchFactor(1, 1);
    splitMain_ = new QSplitter(Qt::Horizontal);
    splitMain_->setObjectName(QStringLiteral("splitMain"));
    splitMain_->addWidget(splitLeft_);
    splitMain_->addWidget(preview_);
    splitMain_->setStretchFactor(1, 1);
    for (QSplitter* divider : {splitLeft_, splitMain_}) divider->setChildrenCollapsible(false);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(splitMain_);
    setCentralWidget(central);
    statusLine_ = new MeshStatusBar;
    setStatusBar(statusLine_);
    work_ = new LongWork(this);
    statusLine_->follow(*work_);
}

void Form1::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    recentFiles_ = new RecentFilesMenu(file);
    file->addMenu(recentFiles_);
    connect(recentFiles_, &RecentFilesMenu::chosen, this, &Form1::openRecent);
    QAction* scale = file->addAction(QStringLiteral("Set &Scaling"), this, &Form1::mnuFileScale_Click);
    scale->setObjectName(QStringLiteral("mnuFileScale"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Open and save reach the selected tab's buttons; they need no item of
    // their own in the menu.
    auto* open = new QAction(this);
    open->setObjectName(QStringLiteral("actOpen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, [this] { pressOnTab(&MeshPage::openButton); });
    auto* save = new QAction(this);
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { pressOnTab(&MeshPage::saveButton); });
    addActions({open, save});

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* about = help->addAction(QStringLiteral("&About"), this, &Form1::mnuHelpAbout_Click);
    about->setObjectName(QStringLiteral("mnuHelpAbout"));
}

void Form1::restoreWindow() {
    // The smallest size is what the contents need (a larger font makes it
    // larger); the size and place are the last run's, or else what the
    // contents ask for in the middle of the screen.
    layout()->activate();
    const double scale = devicePixelRatioF();
    if (!restoreGeometry(window_settings::readBytesAtScale(window_settings::kGeometry, scale))) {
        resize(sizeHint());
        if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    splitMain_->restoreState(window_settings::readBytesAtScale(window_settings::kMainDivider, scale));
    splitLeft_->restoreState(window_settings::readBytesAtScale(window_settings::kLeftDivider, scale));
}

void Form1::rememberWindow() const {
    const double scale = devicePixelRatioF();
    window_settings::writeBytesAtScale(window_settings::kGeometry, scale, saveGeometry());
    window_settings::writeBytesAtScale(window_settings::kMainDivider, scale, splitMain_->saveState());
    window_settings::writeBytesAtScale(window_settings::kLeftDivider, scale, splitLeft_->saveState());
}

}  // namespace qmc::gui
