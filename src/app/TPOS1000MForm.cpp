/*
 * Builds the work menu from a static table and opens screens by form id through the catalogue it
 * is given. The constructor turns the table rows and a few tool buttons into actions, and those
 * with a form id call open(). open() asks for the server first, then has the catalogue create the
 * window, places it and shows it. The close item, the close button and any other close end in
 * closeEvent, which emits closed() to whoever listens. The form keeps no list of the windows it
 * opened, just a count used to stagger them.
 */
#include "app/TPOS1000MForm.h"

#include "app/AppServices.h"
#include "app/Offline.h"
#include "app/TForm2.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

using namespace pos::db;

namespace pos::app {

namespace {

struct MenuItem
{
    const char* caption; // "-" is a separator
    const char* formId;  // empty: no screen ("종료(X)" closes the menu)
    bool hidden;
};

// The two hidden flags work separately: this one hides the menu's title in the bar, the flag of an
// item hides that entry. Both give way when hidden items are switched on in the settings.
struct MenuDef
{
    const char* title;
    bool hidden;
    std::initializer_list<MenuItem> items;
};

// Table order is screen order. The spaces inside a caption are part of it, since item() compares
// captions exactly.
const MenuDef kMenus[] = {
    {"영업 자료 입력",
     false,
     {{"동업계 매출 등록", "TPOS1010MForm", false},
      {"-", "", false},
      {"입  점  조  회", "TPOS1020MForm", false},
      {"반  품  등  록", "TPOS1030MForm", false},
      {"R  /  T  반  출", "TPOS1040MForm", false},
      {"R  /  T  반  입", "TPOS1050MForm", false},
      {"재  고  실  사", "TPOS1060MForm", false},
      {"-", "", false}}},
    {"판 매 관 리",
     false,
     {{"일일 매장 정산서", "TPOS2010RFORM", false},
      {"판  매  현  황", "TPOS2020RFORM", false},
      {"동업계 매출 현황", "TPOS2030RFORM", false}}},
    {"재 고 관 리",
     false,
     {{"재  고   현  황", "TPOS2040RFORM", false},
      {"일별 수불 현황", "TPOS2050RFORM", false},
      {"매장별 재고 현황", "TPOS2090RFORM", false},
      {"-", "", false},
      {"입  점   현  황", "TPOS2100RFORM", false},
      {"반  품   현  황", "TPOS2110RFORM", false},
      {"재고  실사  현황", "TPOS2120RFORM", false},
      {"재매입현황", "TPOS2130RFORM", false}}},
    {"고 객 관 리",
     false,
     {{"고  객  등  록", "TZZ00130AForm", false},
      {"-", "", false},
      {"고객별 구매현황", "TPOS2060RFORM", false},
      {"고객 구매 원장", "TPOS2070RFORM", false},
      {"고 객 List", "TPOS2080RFORM", false},
      {"동의 재확인 대상", "TPOS2140RFORM", false},
      {"고객 DM 스티커 인쇄", "", false}}},
    {"메세지 관 리",
     true,
     {{"메세지 보내기", "TPOS1160MForm", true}, {"받은 메세지 확인", "TPOS1170MForm", true}}},
    {"시스템 관리",
     false,
     {{"자료 송,수신 처리", "TPOS1100MForm", true},
      {"-", "", true},
      {"제품 정보 조회", "TPOS1110MForm", true},
      {"할인 기간 설정", "TPOS1120MForm", true},
      {"기초 코드 등록", "TPOS1130MForm", true},
      {"환 경 설 정", "TPOS1140MForm", false},
      {"동업계 설정", "TPOS1150MForm", false},
      {"-", "", false},
      {"종료(X)", "", false}}},
};

} // namespace

TPOS1000MForm::TPOS1000MForm(AppServices& services, ScreenCatalog catalog, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_services(services),
      m_catalog(std::move(catalog)), m_menuBar(new QMenuBar(this)), m_toolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("TPOS1000MForm"));
    setWindowTitle(QStringLiteral("[ 작 업 메 뉴]"));
    // The window destroys itself once closed, so a holder must drop its pointer when closed()
    // arrives.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(792, 28);
    move(0, 0);
    setFocusPolicy(Qt::StrongFocus);

    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    // A native menu bar can be moved out of the window by the platform, which would leave this
    // strip without its menu.
    m_menuBar->setNativeMenuBar(false);
    // A deployment that wants the hidden items sets [menu] show_hidden = true.
    const bool showHidden = m_services.settings.showHiddenMenu;
    for (const MenuDef& def : kMenus) {
        QMenu* menu = m_menuBar->addMenu(QString::fromUtf8(def.title));
        menu->menuAction()->setVisible(!def.hidden || showHidden);
        for (const MenuItem& it : def.items) {
            const QString caption = QString::fromUtf8(it.caption);
            // A separator is an action too, so the visibility rule below covers both kinds. Its
            // text is empty, not "-", and item("-") therefore finds nothing.
            QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
            action->setVisible(!it.hidden || showHidden);
            const QString formId = QString::fromLatin1(it.formId);
            // The close entry is recognised by its caption alone. If the caption changes in the
            // table but not here, the entry falls through to the last branch and is disabled.
            if (caption == QStringLiteral("종료(X)")) {
                connect(action, &QAction::triggered, this, &QWidget::close);
            } else if (!formId.isEmpty()) {
                // An empty std::function throws when called, so it is tested first, and without
                // one the item is disabled. The answer is taken once, while the menu is built.
                action->setEnabled(m_catalog.available && m_catalog.available(formId));
                // The id is captured by value because the local variable is gone by the time the
                // item is chosen.
                connect(action, &QAction::triggered, this, [this, formId] { open(formId); });
            } else if (!action->isSeparator()) {
                action->setEnabled(false); // "고객 DM 스티커 인쇄" opens nothing
            }
        }
    }

    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(20, 20));
    // An action with an empty form id is returned unconnected and enabled, which lets the caller
    // attach its own slot, as the close button does below.
    auto addTool = [this](QStyle::StandardPixmap icon, const QString& text, const QString& formId) {
        QAction* a = m_toolBar->addAction(style()->standardIcon(icon), text);
        if (!formId.isEmpty()) {
            a->setEnabled(m_catalog.available && m_catalog.available(formId));
            connect(a, &QAction::triggered, this, [this, formId] { open(formId); });
        }
        return a;
    };
    addTool(QStyle::SP_FileDialogDetailedView, QStringLiteral("동업계 매출 등록"),
            QStringLiteral("TPOS1010MForm"));
    addTool(QStyle::SP_FileDialogInfoView, QStringLiteral("고  객  등  록"), QStringLiteral("TZZ00130AForm"));
    addTool(QStyle::SP_FileIcon, QStringLiteral(" "), QString());
    m_toolBar->addSeparator();
    QAction* close = addTool(QStyle::SP_DialogCloseButton, QStringLiteral("종료"), QString());
    close->setObjectName(QStringLiteral("closeTool"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The blank widget keeps 16 pixels between the close button and the notices action.
    auto* gap = new QWidget(m_toolBar);
    gap->setFixedWidth(16);
    m_toolBar->addWidget(gap);
    QAction* notices = m_toolBar->addAction(QStringLiteral("공지사항보기"));
    notices->setObjectName(QStringLiteral("noticesTool"));
    connect(notices, &QAction::triggered, this, &TPOS1000MForm::openNotices);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_menuBar);
    layout->addWidget(m_toolBar);
    // The stretch takes the spare width, so both bars stay together at the left.
    layout->addStretch();
}

QAction* TPOS1000MForm::item(const QString& caption) const
{
    // A menu title is compared before the entries under it, and the first match in bar order wins.
    // Hidden entries are found as well.
    for (QAction* menu : m_menuBar->actions()) {
        if (menu->text() == caption)
            return menu;
        if (!menu->menu())
            continue;
        for (QAction* a : menu->menu()->actions())
            if (a->text() == caption)
                return a;
    }
    return nullptr;
}

QWidget* TPOS1000MForm::open(const QString& formId)
{
    if (!m_catalog.create)
        return nullptr;
    // Every screen of the menu reads and writes head office's data: while
    // the counter sells from its local copy none opens.
    if (!ServerReachable(m_services))
        return nullptr;
    // The catalogue may answer null for an id it cannot build. The counter below is then left
    // alone, so a failed open uses up no position.
    QWidget* screen = m_catalog.create(formId);
    if (!screen)
        return nullptr;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Each copy a little lower and to the right, so several stay visible.
    const int step = (m_opened++ % 8) * 24;
    screen->move(step, height() + 8 + step);
    screen->show();
    return screen;
}

void TPOS1000MForm::openNotices()
{
    if (!ServerReachable(m_services))
        return;
    // exec() blocks until the dialog is closed, so the dialog can live on the stack.
    TForm2 notices(m_services, m_services.context.StoreCode, this);
    notices.exec();
}

void TPOS1000MForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The menu takes the keyboard from the sales screen it replaces.
    activateWindow();
    // The form itself takes the focus, not one of its bars, so that F10 arrives in keyPressEvent.
    setFocus();
}

void TPOS1000MForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_F10) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Hidden menus are passed over, since activating one would show nothing.
    for (QAction* menu : m_menuBar->actions()) {
        if (menu->isVisible() && menu->menu()) {
            m_menuBar->setActiveAction(menu);
            break;
        }
    }
}

void TPOS1000MForm::closeEvent(QCloseEvent* event)
{
    // Deletion follows this event, so directly connected receivers of closed() still find a living
    // object.
    event->accept();
    emit closed();
}

} // namespace pos::app
