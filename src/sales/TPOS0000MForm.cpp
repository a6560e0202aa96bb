/*
 * Runs the sales screen, where typed or scanned text and function keys become lines of a slip that
 * is then posted. eventFilter() turns keys into commands; some change the slip at once, others set
 * the entry mode that processEnter() applies at the next Enter, and afterChange() then redraws
 * grid and totals. Product and settings reads go through readOrFallBack(), which moves to the
 * store's local copy when the server is gone. Posting uses the journal once setJournal() was
 * called, else the database directly. runCreationSteps() must come before the first show, because
 * runShowSteps() exits without a work date.
 */
#include "sales/TPOS0000MForm.h"

#include "app/CustomerAccess.h"
#include "app/KoreanFormats.h"
#include "app/Offline.h"
#include "app/SessionContext.h"
#include "app/StartUp.h"
#include "app/TForm2.h"
#include "app/TPOS0000SForm.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "db/Messages.h"
#include "db/Schema.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/WriteRecovery.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SlipPoster.h"
#include "journal/StoreCopy.h"
#include "sales/JournalPosting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace pos::db;
using namespace pos::app;

namespace pos::sales {

namespace {

// The first prompt stands until a box takes the focus, the second appears whenever the input box
// gets it, and the third follows an Enter that was carried out.
const char* kPromptFirst = "품번을 등록하세요.....";
const char* kPromptFocus = "품번,수량,DC율,금액을 입력하세요.....";
const char* kPromptNext = "품번을 입력하세요.....";

// One width for each visible column. buildUi() indexes this array up to
// SaleSlip::FirstInternalColumn, so a new visible column needs an entry here, or the read runs
// past the end. The widths add up to 759 pixels, within the grid's 784.
const int kColumnWidths[13] = {33, 79, 45, 47, 94, 38, 31, 82, 78, 74, 58, 51, 49};

// The label belongs to its parent widget, so the returned pointer is only for further styling.
// buddy may be null for a label that names no box.
QLabel* caption(QWidget* parent, const QString& text, const QRect& geometry, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    if (buddy)
        SetCaption(l, buddy);
    return l;
}

} // namespace

// The session, context, messages, settings and trace are kept as references and must outlive the
// screen. m_lookup is tied to the server's session; the lookup on the local copy is made later by
// copyLookup(). buildUi() has to run before the loop, because findChildren() finds only widgets
// that already exist.
TPOS0000MForm::TPOS0000MForm(Session& session, SessionContext& context, Messages& messages,
                             const Settings& settings, const StatementTrace& trace, QWidget* parent)
    : QWidget(parent), m_session(session), m_context(context), m_messages(messages), m_settings(settings),
      m_trace(trace), m_services{session, context, messages, settings, trace}, m_lookup(session, trace),
      m_posting(session, context, messages)
{
    buildUi();
    // The screen sees every key before the box with the focus (and leaves it to
    // the box too). Only the boxes that can hold the focus are watched: a key a
    // box ignores travels on to its parents, and must not run a command twice.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->window() == this)
            w->installEventFilter(this);
}

// The unique_ptr members are destroyed here, where JournalPosting is a complete type.
TPOS0000MForm::~TPOS0000MForm() = default;

// Creates the widgets with fixed positions for a window of 800 by 544 pixels; no layout moves
// them, so a changed size means checking the neighbours by hand. The widgets have the form or one
// of its panels as parent and are deleted with it. The lists and panels over the screen start
// hidden.
void TPOS0000MForm::buildUi()
{
    setObjectName(QStringLiteral("TPOS0000MForm"));
    setWindowTitle(QStringLiteral("판 매 등 록"));
    setFixedSize(800, 544);

    m_hiddenButton = new QToolButton(this);
    m_hiddenButton->setObjectName(QStringLiteral("periodToggle"));
    m_hiddenButton->setGeometry(0, 0, 8, 9);
    m_hiddenButton->setAutoRaise(true);
    m_hiddenButton->setFocusPolicy(Qt::NoFocus);
    // This button of 8 by 9 pixels in the corner is what opens and closes the registration-limit
    // panel.
    connect(m_hiddenButton, &QToolButton::clicked, this, &TPOS0000MForm::togglePeriodPanel);

    m_title = new QLabel(QStringLiteral("판 매 등 록"), this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setGeometry(14, 6, 220, 34);
    QFont tf = m_title->font();
    tf.setPointSize(18);
    tf.setBold(true);
    m_title->setFont(tf);

    m_periodPanel = new QFrame(this);
    m_periodPanel->setObjectName(QStringLiteral("periodPanel"));
    m_periodPanel->setFrameShape(QFrame::Panel);
    m_periodPanel->setFrameShadow(QFrame::Raised);
    m_periodPanel->setGeometry(236, 6, 190, 34);
    m_periodBox = new QLineEdit(m_periodPanel);
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    m_periodBox->setAccessibleName(QStringLiteral("등록제한기간"));
    m_periodBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_periodBox->setGeometry(6, 5, 90, 24);
    // The constructor's loop may install the same filter again. Qt then only moves it to the front
    // of the box's filters, so a key still reaches eventFilter() once.
    m_periodBox->installEventFilter(this);
    m_periodButton = new QPushButton(QStringLiteral("등록"), m_periodPanel);
    m_periodButton->setObjectName(QStringLiteral("periodRegister"));
    m_periodButton->setGeometry(100, 5, 84, 24);
    connect(m_periodButton, &QPushButton::clicked, this, &TPOS0000MForm::registerPeriod);
    m_periodPanel->hide();

    // The link to head office's server, read from across the counter.
    m_linkLabel = new QLabel(this);
    m_linkLabel->setObjectName(QStringLiteral("linkStatus"));
    m_linkLabel->setGeometry(236, 6, 198, 36);
    m_linkLabel->setAlignment(Qt::AlignCenter);
    QFont lf = m_linkLabel->font();
    lf.setPointSize(15);
    lf.setBold(true);
    m_linkLabel->setFont(lf);

    m_storeLabel = new QLabel(this);
    m_storeLabel->setObjectName(QStringLiteral("storeLabel"));
    m_storeLabel->setGeometry(440, 6, 350, 18);
    m_slipLabel = new QLabel(this);
    m_slipLabel->setObjectName(QStringLiteral("slipLabel"));
    m_slipLabel->setGeometry(440, 25, 120, 18);
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    m_dateLabel->setGeometry(568, 25, 222, 18);
    m_statusLabel = new QLabel(QStringLiteral("<판매> <0%> <0:정상>"), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setGeometry(568, 43, 222, 16);
    m_buildLabel = new QLabel(QString::fromUtf8(kBuildLabel), this);
    m_buildLabel->setObjectName(QStringLiteral("buildLabel"));
    m_buildLabel->setGeometry(14, 43, 200, 16);
    m_buildLabel->setEnabled(false);
    for (QLabel* l : {m_storeLabel, m_slipLabel, m_dateLabel}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    m_grid = new TXStrGrid(this);
    m_grid->setObjectName(QStringLiteral("slipGrid"));
    m_grid->setAccessibleName(QStringLiteral("판매 내역"));
    m_grid->setGeometry(8, 62, 784, 300);
    m_grid->setGridColCount(SaleSlip::ColumnCount);
    m_grid->setGridRowCount(2);
    m_grid->setHCol(SaleSlip::headers());
    // The clerk sees the line as sold (columns 0 to 12); the columns after
    // them keep the price groups and the values posting reads, and are
    // hidden: no width, out of the cursor's reach and off the scroll range.
    for (int c = 0; c < SaleSlip::ColumnCount; ++c)
        m_grid->setGridColWidth(c, c < SaleSlip::FirstInternalColumn ? kColumnWidths[c] : 0);
    m_grid->setDefaultRowHeight(21);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // The current line is scrolled into view once the event loop runs, after
    // the rows a scan added are laid out, not within the scan itself.
    m_grid->setAutoScroll(false);
    m_grid->setAlignCenterCols({"1", "2", "3", "6", "10", "11", "12"});
    m_grid->setAlignRightCols({"4", "5", "7", "8", "9"});
    m_grid->setFixedColsAlignment(Qt::AlignHCenter);
    // Called while a cell is painted, so the colours follow the slip without being stored: red
    // text on a line marked "V" as refund, and white behind the current cell only.
    m_grid->OnGetCellColor = [this](int row, int col, int, QColor& brush, QFont&, QColor& fontColor) {
        fontColor =
            m_grid->cell(row, SaleSlip::Refund) == QLatin1String("V") ? QColor(Qt::red) : QColor(Qt::black);
        const bool current = row == m_grid->gridRow() && col == m_grid->gridCol();
        brush = current ? QColor(Qt::white) : QColor(0xc0, 0xc0, 0xc0);
    };
    connect(m_grid, &TXStrGrid::currentCellChanged, this, [this](int row, int col) {
        // m_syncing is set while syncGrid() moves the current cell itself; without the test that
        // move would be written back into the slip as if the clerk had made it.
        if (m_syncing || row < 0)
            return;
        // The signal counts from the first cell after the fixed row and column, the slip counts
        // these too, hence the 1 added to both: cell (0, 0) here is (1, 1) in the slip. The whole
        // viewport is repainted because the old current cell has to lose its white as well.
        m_slip.setCurrent(row + 1, col + 1);
        m_grid->viewport()->update();
    });
    // A click on the grid picks the line, and the focus goes straight back to the input box so
    // that the next scan lands there.
    connect(m_grid, &TXStrGrid::cellClicked, this, [this](int, int) { m_input->setFocus(); });

    // Customer area.
    m_customerNo = new QLineEdit(this);
    m_customerNo->setObjectName(QStringLiteral("customerNo"));
    m_customerNo->setGeometry(72, 370, 110, 22);
    m_customerNo->setReadOnly(true);
    // The boxes the search fills pass the focus on to the name box when
    // clicked; Tab skips them, so that it leaves the customer area instead
    // of coming back to the name box.
    m_customerNo->setFocusPolicy(Qt::ClickFocus);
    m_customerNo->installEventFilter(this);
    caption(this, QStringLiteral("고객번호"), {8, 370, 62, 22}, m_customerNo);
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("customerSearch"));
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_searchButton->setAccessibleName(QStringLiteral("고객 찾기"));
    m_searchButton->setToolTip(QStringLiteral("고객 찾기"));
    m_searchButton->setGeometry(184, 370, 24, 22);
    m_searchButton->setFocusPolicy(Qt::NoFocus);
    connect(m_searchButton, &QToolButton::clicked, this, &TPOS0000MForm::searchCustomer);
    m_customerName = new UpperLineEdit(this);
    m_customerName->setObjectName(QStringLiteral("customerName"));
    m_customerName->setGeometry(276, 370, 110, 22);
    m_customerName->installEventFilter(this);
    connect(m_customerName, &QLineEdit::returnPressed, this, &TPOS0000MForm::searchCustomer);
    // Erasing the name of the customer taken detaches the customer from the slip.
    connect(m_customerName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from the clerk's typing only, not from setText() or clear(), so
        // takeCustomer() and clearCustomer() can fill and empty the box without coming back here.
        if (text.isEmpty() && !m_customerNo->text().isEmpty())
            clearCustomer();
    });
    caption(this, QStringLiteral("고 객 명"), {216, 370, 58, 22}, m_customerName);
    m_points = new NumberEdit(this);
    m_points->setObjectName(QStringLiteral("points"));
    m_points->setGeometry(454, 370, 88, 22);
    m_points->setFocusPolicy(Qt::NoFocus);
    caption(this, QStringLiteral("포 인 트"), {394, 370, 58, 22}, m_points);
    m_birthDate = new DateEdit(this);
    m_birthDate->setObjectName(QStringLiteral("birthDate"));
    m_birthDate->setGeometry(72, 396, 110, 22);
    m_birthDate->setFocusPolicy(Qt::ClickFocus);
    m_birthDate->installEventFilter(this);
    caption(this, QStringLiteral("생년월일"), {8, 396, 62, 22}, m_birthDate);
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("phone"));
    m_phone->setReadOnly(true);
    m_phone->setGeometry(276, 396, 110, 22);
    m_phone->setFocusPolicy(Qt::ClickFocus);
    m_phone->installEventFilter(this);
    caption(this, QStringLiteral("전화번호"), {216, 396, 58, 22}, m_phone);

    m_qtyTotal = new NumberEdit(this);
    m_qtyTotal->setObjectName(QStringLiteral("quantityTotal"));
    m_qtyTotal->setGeometry(620, 370, 170, 22);
    caption(this, QStringLiteral("수량합계"), {556, 370, 62, 22}, m_qtyTotal);
    m_amountTotal = new NumberEdit(this);
    m_amountTotal->setObjectName(QStringLiteral("amountTotal"));
    m_amountTotal->setGeometry(620, 396, 170, 22);
    caption(this, QStringLiteral("금액합계"), {556, 396, 62, 22}, m_amountTotal);
    for (NumberEdit* e : {m_qtyTotal, m_amountTotal}) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
        // The totals are results of the slip, written by afterChange(), and take no focus.
        e->setFocusPolicy(Qt::NoFocus);
    }

    // Command buttons.
    struct Command
    {
        const char* text;
        const char* name;
        void (TPOS0000MForm::*slot)();
    };
    // The slot pointers are of type void, but post() returns bool, so its entry holds nullptr and
    // the loop below connects it through a lambda. The order of the entries decides the place of
    // each button.
    const Command commands[] = {
        {"판매환불[F2]", "refundButton", &TPOS0000MForm::refund},
        {"일괄DC율[F3]", "bulkDcButton", &TPOS0000MForm::bulkDiscount},
        {"판매수량[F4]", "quantityButton", &TPOS0000MForm::quantity},
        {"실판매금액[F5]", "actualAmountButton", &TPOS0000MForm::actualAmount},
        {"개별DC율[F6]", "lineDcButton", &TPOS0000MForm::lineDiscount},
        {"판매유형[F7]", "saleTypeButton", &TPOS0000MForm::showSaleTypes},
        {"판매구분[F8] ", "categoryButton", &TPOS0000MForm::showCategories},
        {"판매삭제[Del]", "deleteButton", &TPOS0000MForm::deleteLine},
        {"판매처리[F10]", "postButton", nullptr},
        {"메뉴[F11]", "menuButton", &TPOS0000MForm::menu},
        {"종료[F12]", "exitButton", &TPOS0000MForm::exitProgram},
    };
    int i = 0;
    for (const Command& c : commands) {
        auto* b = new QPushButton(QString::fromUtf8(c.text), this);
        b->setObjectName(QString::fromLatin1(c.name));
        // The buttons take no focus, so a click leaves it where it was, and the constructor's loop
        // does not put the key filter on them.
        b->setFocusPolicy(Qt::NoFocus);
        // The first six buttons fill the upper row. In the lower row the entries from index 9 on
        // move one place to the right: index 8 is in column 2 at x = 270, index 9 in column 9 - 6
        // + 1 = 4 at x = 532, which leaves column 3 free between posting and the menu.
        const int row = i < 6 ? 0 : 1;
        const int col = i < 6 ? i : i - 6 + (i >= 9 ? 1 : 0);
        b->setGeometry(8 + col * 131, 426 + row * 34, 128, 30);
        if (c.slot)
            connect(b, &QPushButton::clicked, this, c.slot);
        else
            connect(b, &QPushButton::clicked, this, [this] { post(); });
        ++i;
    }

    m_input = new UpperLineEdit(this);
    m_input->setObjectName(QStringLiteral("inputBox"));
    m_input->setGeometry(86, 502, 320, 32);
    QFont inf = m_input->font();
    inf.setPointSize(14);
    m_input->setFont(inf);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, &TPOS0000MForm::processEnter);
    // Tab and Shift+Tab go between the input box and the customer name box.
    setTabOrder(m_input, m_customerName);
    auto* inputCaption = caption(this, QStringLiteral("입 력 창"), {8, 502, 76, 32}, m_input);
    QFont cf = inputCaption->font();
    cf.setBold(true);
    inputCaption->setFont(cf);
    m_prompt = new QLabel(QString::fromUtf8(kPromptFirst), this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setGeometry(414, 500, 378, 36);
    QFont pf = m_prompt->font();
    pf.setPointSize(13);
    pf.setBold(true);
    m_prompt->setFont(pf);
    m_prompt->setStyleSheet(QStringLiteral("color: #0b3d91;"));

    // Lists and panels shown over the screen.
    m_typeList = new QListWidget(this);
    m_typeList->setObjectName(QStringLiteral("saleTypeList"));
    m_typeList->setAccessibleName(QStringLiteral("판매유형"));
    m_typeList->addItems(kSaleTypeItems);
    m_typeList->setGeometry(544, 300, 112, 190);
    m_typeList->hide();
    connect(m_typeList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The current row is also set by the program while the list is hidden, in runShowSteps()
        // and discardSlip(), and no question about a customer may appear then.
        if (!m_typeList->isVisible() || row < 0)
            return;
        // A type beginning with '1' is a tailored sale and needs a customer. The test runs as soon
        // as the row becomes current, before the type is chosen with Enter or a double click.
        if (kSaleTypeItems.value(row).startsWith(QLatin1Char('1')) &&
            m_customerNo->text().trimmed().isEmpty()) {
            m_messages.question(QStringLiteral("고객정보가 없습니다."), QStringLiteral("정보가 없습니다."));
            m_typeList->hide();
            // The customer number box does not keep the focus: eventFilter() passes it on to the
            // name box, where the search starts.
            m_customerNo->setFocus();
        }
    });
    // A double click and the Enter handled in eventFilter() end in the same method, so both ways
    // of choosing behave alike.
    connect(m_typeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseSaleType(m_typeList->row(item)); });

    m_categoryList = new QListWidget(this);
    m_categoryList->setObjectName(QStringLiteral("categoryList"));
    m_categoryList->setAccessibleName(QStringLiteral("판매구분"));
    m_categoryList->addItems(kSaleCategoryItems);
    m_categoryList->setGeometry(660, 300, 112, 110);
    m_categoryList->hide();
    connect(m_categoryList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseCategory(m_categoryList->row(item)); });

    m_tailorPanel = new QGroupBox(QStringLiteral("마춤 세부 내역"), this);
    m_tailorPanel->setObjectName(QStringLiteral("tailoringPanel"));
    m_tailorPanel->setGeometry(296, 286, 244, 170);
    m_tailorPanel->setAutoFillBackground(true);
    m_tailorSize = new UpperLineEdit(m_tailorPanel);
    m_tailorSize->setObjectName(QStringLiteral("tailorSize"));
    m_tailorSize->setMaxLength(4);
    m_tailorSize->setGeometry(86, 24, 80, 24);
    caption(m_tailorPanel, QStringLiteral("마 춤 시\n사 이 즈"), {10, 20, 72, 32}, m_tailorSize);
    auto* delivery = new QGroupBox(QStringLiteral("배달유형"), m_tailorPanel);
    delivery->setGeometry(10, 54, 224, 44);
    m_deliveryStore = new QRadioButton(QStringLiteral("매장"), delivery);
    m_deliveryStore->setObjectName(QStringLiteral("deliveryStore"));
    m_deliveryStore->setGeometry(12, 18, 80, 20);
    m_deliveryHome = new QRadioButton(QStringLiteral("자택"), delivery);
    m_deliveryHome->setObjectName(QStringLiteral("deliveryHome"));
    m_deliveryHome->setGeometry(110, 18, 80, 20);
    m_deliveryStore->setChecked(true);
    m_deliveryDate = new DateEdit(m_tailorPanel, DateEdit::Kind::Day, QLatin1Char('-'));
    m_deliveryDate->setObjectName(QStringLiteral("deliveryDate"));
    m_deliveryDate->setGeometry(86, 104, 110, 24);
    m_deliveryDate->setCheckOnLeave(&m_messages);
    caption(m_tailorPanel, QStringLiteral("전달예정일"), {10, 104, 74, 24}, m_deliveryDate);
    m_deliveryCalendar = new CalendarButton(m_deliveryDate, m_tailorPanel);
    m_deliveryCalendar->setObjectName(QStringLiteral("deliveryCalendar"));
    m_deliveryCalendar->setGeometry(198, 104, 26, 24);
    m_tailorOk = new QPushButton(QStringLiteral("   확인"), m_tailorPanel);
    m_tailorOk->setObjectName(QStringLiteral("tailorOk"));
    m_tailorOk->setGeometry(86, 136, 110, 26);
    connect(m_tailorOk, &QPushButton::clicked, this, &TPOS0000MForm::confirmTailoring);
    // Enter in the size box leads on to the delivery choice and does not confirm the panel;
    // confirming takes the button.
    connect(m_tailorSize, &QLineEdit::returnPressed, m_deliveryStore, qOverload<>(&QWidget::setFocus));
    m_tailorPanel->hide();

    m_pickList = new QTableWidget(this);
    m_pickList->setObjectName(QStringLiteral("customerPickList"));
    m_pickList->setAccessibleName(QStringLiteral("고객 선택"));
    m_pickList->setColumnCount(5);
    m_pickList->setHorizontalHeaderLabels({"고객번호", "고객명", "전화번호", "주소", "생년월일"});
    m_pickList->setColumnWidth(0, 100);
    m_pickList->setColumnWidth(1, 80);
    m_pickList->setColumnWidth(2, 100);
    m_pickList->setColumnWidth(3, 230);
    m_pickList->setColumnWidth(4, 80);
    m_pickList->verticalHeader()->hide();
    m_pickList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pickList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pickList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pickList->setGeometry(89, 173, 623, 172);
    m_pickList->installEventFilter(this);
    m_pickList->hide();
    connect(m_pickList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { takeCustomer(row); });

    // The panel shares its place with the link label, which was created later and would otherwise
    // lie on top of it.
    m_periodPanel->raise();
    // The grid gets the empty slip's rows and the link label its first text, so the screen is
    // complete before the first show.
    syncGrid();
    showLinkState();
}

// --- creation and show steps -------------------------------------------------

void TPOS0000MForm::setStoreCopy(journal::StoreCopy* copy)
{
    // The lookup on the old copy has its statements tied to that copy's session, so it is dropped
    // here, and copyLookup() makes a new one when it is needed.
    m_copy = copy;
    m_copyLookup.reset();
}

// Once a journal state is set it alone decides, because others can change it too; m_offline only
// counts before that.
bool TPOS0000MForm::offline() const
{
    return m_journalState ? !m_journalState->online() : m_offline;
}

// Writes both places offline() may read, so the answer is right with or without a journal state.
// The label is refreshed here directly, as without a journal state no changed signal would do it.
void TPOS0000MForm::setOffline(bool offline)
{
    m_offline = offline;
    if (m_journalState)
        m_journalState->setOnline(!offline);
    showLinkState();
}

void TPOS0000MForm::showLinkState()
{
    // Without a journal state nothing can be waiting, so the count shown is 0. The text alone is
    // compared below, which is enough: it differs between online and offline, so an equal text
    // means an equal colour.
    const int unsent = m_journalState ? m_journalState->unsentCount() : 0;
    const bool out = offline();
    const QString text =
        out ? QStringLiteral("오프라인 · 미전송 %1건").arg(unsent) : QStringLiteral("온라인");
    if (m_linkLabel->text() == text)
        return;
    m_linkLabel->setText(text);
    m_linkLabel->setAccessibleName(text);
    m_linkLabel->setStyleSheet(
        out ? QStringLiteral("background: #c62828; color: white; border-radius: 4px;")
            : QStringLiteral("background: #2e7d32; color: white; border-radius: 4px;"));
}

// Being offline without a local copy still gives the server's session; a read on it then fails and
// is reported by the caller.
Session& TPOS0000MForm::readSession()
{
    return offline() && m_copy ? m_copy->session() : m_session;
}

// Returns null when there is no copy or it cannot be opened, and the caller must be ready for
// that. The copy is opened before the lookup is built, because the lookup's statements need its
// session. The object stays owned by the form and is reused for later scans.
ItemLookup* TPOS0000MForm::copyLookup()
{
    if (!m_copy)
        return nullptr;
    QString error;
    if (!m_copy->open(&error))
        return nullptr;
    if (!m_copyLookup)
        m_copyLookup = std::make_unique<ItemLookup>(m_copy->session(), m_trace);
    return m_copyLookup.get();
}

// Returns true only when the screen has really moved to the copy, so the caller may read again. An
// ordinary database error, with the connection still there and the server in reach, returns false
// and stays an error: selling from the copy must not hide it. The copy is opened before
// setOffline(), so the screen does not go offline with nothing to read from.
bool TPOS0000MForm::fallBackToCopy(const QString& error)
{
    if (!m_copy || !(journal::ConnectionLost(m_session) || IsServerUnreachable(error)))
        return false;
    QString copyError;
    if (!m_copy->open(&copyError))
        return false;
    setOffline(true);
    return true;
}

// Connects, signs the store on and looks for unread notices, and returns false when the screen
// must not be shown. A connection failure ends the start unless the store can work from its local
// copy.
bool TPOS0000MForm::runCreationSteps()
{
    // An empty work date stands for no sign-on: runShowSteps() leaves the program when the date
    // does not have eight characters.
    m_context.WorkDate.clear();
    bool offline = false;
    if (!m_session.connect(m_settings.db)) {
        // Out of reach, with a copy from an earlier sign-on: the store signs
        // on against it and sells from it.
        QString copyError;
        // The order of the tests matters: the file must exist before open() is tried, and an error
        // other than an unreachable server, such as a refused login, is shown to the clerk instead
        // of being worked around.
        offline = m_copy && QFileInfo::exists(m_copy->path()) && IsServerUnreachable(m_session.lastError()) &&
                  m_copy->open(&copyError);
        if (!offline) {
            m_messages.error(m_session.lastError(), QStringLiteral("데이터베이스 연결 오류"));
            return false;
        }
    }
    // Set before the sign-on is created, so the link label is already right behind it.
    setOffline(offline);
    if (offline) {
        m_signOn = new TPOS0000SForm(m_session, m_context, m_messages, this);
        m_signOn->setStoreCopy(m_copy);
        m_signOn->setOffline(true);
        m_signOn->exec();
        // Notices are head office's: they wait for the next sign-on on the server.
        return signedOn();
    }
    // Checked before the sign-on is shown, so a database without tables gives one clear message
    // with the command that creates them.
    if (!SchemaExists(m_session)) {
        m_messages.error(
            QStringLiteral("데이터베이스에 스키마가 없습니다 (%1). 먼저 pos-admin init --db %1 로 "
                           "만드세요.")
                .arg(m_settings.db.displayUrl()),
            QStringLiteral("데이터베이스 연결 오류"));
        return false;
    }
    m_signOn = new TPOS0000SForm(m_session, m_context, m_messages, this);
    m_signOn->setStoreCopy(m_copy);
    m_signOn->exec();
    if (!signedOn())
        return false;
    bool ok = false;
    QString error;
    // A failure to read the notices is reported but does not undo the sign-on: the method still
    // returns true and the store can sell.
    const bool unread = HasUnreadNotices(m_session, m_context.StoreCode, &ok, &error);
    if (!ok)
        m_messages.error(error, QStringLiteral("오류"));
    else if (unread && m_noticesOpener)
        m_noticesOpener(this);
    return true;
}

void TPOS0000MForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show event, so runShowSteps() must bear being repeated, for example on the way
    // back from the menu. It does not clear the slip; menu() settles an unsaved one before it
    // hides the screen.
    runShowSteps();
}

// Calls read with the session to use, and a second time with the local copy when the server fails
// during the first call. read must therefore give a complete result each time it runs, and on
// failure fill the error text and return false. Messages are shown here, so a caller only stops
// when it gets false.
bool TPOS0000MForm::readOrFallBack(const std::function<bool(Session&, QString*)>& read)
{
    QString error;
    // A connection lost earlier is made again first: the server answered since.
    if (!offline() && journal::ConnectionLost(m_session) && !m_session.reconnect() &&
        !fallBackToCopy(m_session.lastError())) {
        m_messages.error(m_session.lastError(), QStringLiteral("오류"));
        return false;
    }
    // When the reconnect above failed but the copy could be opened, offline() is now true and
    // readSession() already gives the copy.
    if (read(readSession(), &error))
        return true;
    // Comparing the session's address keeps a failed read on the copy from being tried on the same
    // copy again.
    if (&readSession() == &m_session && fallBackToCopy(error) && read(readSession(), &error))
        return true;
    m_messages.error(error, QStringLiteral("오류"));
    return false;
}

bool TPOS0000MForm::loadSettingsRows()
{
    // The statement is made inside the read, because it belongs to the session in use, but is held
    // out here, because its rows are read after readOrFallBack() has returned. A second attempt
    // replaces the first one's statement.
    std::unique_ptr<Statement> rows;
    const bool read = readOrFallBack([&rows, this](Session& session, QString* error) {
        rows = std::make_unique<Statement>(session,
                                           QStringLiteral("SELECT * FROM 환경설정 WHERE 매장코드 = "
                                                          ":p_매장코드 AND 구분 BETWEEN '01' AND '09'"));
        rows->bindText(QStringLiteral("p_매장코드"), m_context.StoreCode);
        if (rows->open())
            return true;
        *error = rows->lastError();
        return false;
    });
    if (!read)
        return false;
    Statement& st = *rows;
    // Without any row the name of a store signed on earlier must not stay on the screen.
    if (st.eof())
        m_context.StoreName.clear();
    for (; !st.eof(); st.next()) {
        // "07" becomes 7; a 구분 that is not a number becomes 0 and is passed over like the kinds
        // without a case.
        const int kind = st.text(QStringLiteral("구분")).toInt();
        const QString value = st.text(QStringLiteral("설정값1"));
        BarcodeLayout& layout = m_context.barcodeLayout;
        bool ok = true;
        switch (kind) {
        case 2:
            m_context.StoreName = value;
            break;
        case 7:
            // Kinds 7, 8 and 9 say where style, colour and size stand in a barcode. productEntry()
            // cuts every scan by this layout, so a value that cannot be read stops the show steps
            // rather than leaving scans to be cut wrongly.
            ok = ParseLayoutSetting(value, &layout.styleStart, &layout.styleLength);
            break;
        case 8:
            ok = ParseLayoutSetting(value, &layout.colourStart, &layout.colourLength);
            break;
        case 9:
            ok = ParseLayoutSetting(value, &layout.sizeStart, &layout.sizeLength);
            break;
        default:
            break;
        }
        if (!ok) {
            m_messages.error(QStringLiteral("'%1' is not a valid integer value (환경설정 %2)")
                                 .arg(value)
                                 .arg(kind, 2, 10, QLatin1Char('0')),
                             QStringLiteral("오류"));
            return false;
        }
    }
    return true;
}

// The context and the label are set together, because posting starts from the number in the
// context and the clerk reads the one on the label.
void TPOS0000MForm::showSlipNumber(const QString& number)
{
    m_context.SlipNumber = number;
    m_slipLabel->setText(QStringLiteral("번호 : ") + number);
}

void TPOS0000MForm::refreshSlipNumber()
{
    // Without a journal the number comes from the database alone; when that fails, the old number
    // stays on the screen.
    if (!m_journalPosting) {
        bool ok = false;
        QString error;
        const QString number =
            NextSlipNumber(m_session, m_context.StoreCode, m_context.WorkDate, &ok, &error);
        if (!ok) {
            m_messages.error(error, QStringLiteral("오류"));
            return;
        }
        showSlipNumber(number);
        return;
    }
    // With a journal the server is asked only while it counts as online, and its answer is handed
    // to the journal, which works out the number to show. A missing journal state counts as
    // online.
    if (!m_journalState || m_journalState->online()) {
        // The result of the reconnect is not looked at: if it failed, the query below fails too,
        // and its branches deal with that.
        if (journal::ConnectionLost(m_session))
            m_session.reconnect();
        bool ok = false;
        QString error;
        const QString number =
            NextSlipNumber(m_session, m_context.StoreCode, m_context.WorkDate, &ok, &error);
        if (ok)
            m_journalPosting->setServerNext(number);
        else if (!journal::ConnectionLost(m_session)) {
            m_messages.error(error, QStringLiteral("오류"));
            return;
        } else if (m_journalState) {
            // A lost connection is no error here. The screen goes offline and the journal gives
            // the number from what it knows; journalChanged() returns early while the state is
            // offline, so this does not start another refresh.
            m_journalState->setOnline(false);
        }
    }
    // While slips of the day wait in the journal, the next one follows them.
    showSlipNumber(m_journalPosting->nextNumber());
}

void TPOS0000MForm::setJournal(journal::SaleJournal* journal, journal::JournalState* state,
                               const QString& openError)
{
    // The state may be null, and a journal that is null or not open is passed on as null, with
    // openError telling why. The method is meant for one call: a second one with the same state
    // would connect the slots twice and show each notice twice.
    m_journalState = state;
    m_services.journal = state;
    m_journalPosting = std::make_unique<JournalPosting>(
        m_posting, m_session, m_context, m_messages, journal && journal->isOpen() ? journal : nullptr, state);
    m_journalPosting->setOpenError(openError);
    if (!state)
        return;
    connect(state, &journal::JournalState::changed, this, &TPOS0000MForm::journalChanged);
    connect(state, &journal::JournalState::changed, this, &TPOS0000MForm::showLinkState);
    connect(state, &journal::JournalState::refusedNotice, this,
            [this](const QString& key, const QString& text) {
                // The refusal is acknowledged after the message, so it does not count as seen
                // before it was shown to the clerk.
                m_messages.error(text, QStringLiteral("판매자료 전송 오류"));
                if (m_journalState)
                    m_journalState->acknowledgeRefusal(key);
            });
}

void TPOS0000MForm::journalChanged()
{
    // Back in reach with every slip sent: the number is the server's again.
    if (!signedOn() || !m_journalState || !m_journalState->online())
        return;
    // Comparing the shown number with the server's avoids a query on every change signal; only a
    // difference leads to a refresh.
    const QString shown = m_context.SlipNumber;
    if (m_journalState->unsentCount() == 0 && shown != m_journalPosting->serverNext())
        refreshSlipNumber();
}

void TPOS0000MForm::runShowSteps()
{
    // This runs inside the show event, so leaving the program is queued until that event has been
    // handled.
    if (m_context.WorkDate.size() != 8) {
        QTimer::singleShot(0, this, &TPOS0000MForm::exitProgram);
        return;
    }
    // Each read that fails has already shown its message, and the steps stop there, leaving the
    // rest of the screen as it was.
    if (!loadSettingsRows())
        return;
    const bool taxRead = readOrFallBack([this](Session& session, QString* error) {
        Statement tax(session, QStringLiteral("SELECT 단수구분, 부가세구분, 부가세처리 FROM 공통거래처마스터 "
                                              "WHERE 거래처구분 = 'M' AND 거래처코드 = :p_매장코드"));
        tax.bindText(QStringLiteral("p_매장코드"), m_context.StoreCode);
        if (!tax.open()) {
            *error = tax.lastError();
            return false;
        }
        // MakeJournalSlip() takes the rounding and VAT rules for each line from here, so they have
        // to be read before a slip can be posted.
        m_context.tax = {tax.text(QStringLiteral("단수구분")), tax.text(QStringLiteral("부가세구분")),
                         tax.text(QStringLiteral("부가세처리"))};
        return true;
    });
    if (!taxRead)
        return;
    m_storeLabel->setText(QStringLiteral("매장 : ") + m_context.StoreName + QLatin1Char('(') +
                          m_context.StoreCode + QLatin1Char(')'));
    // The work date is eight characters, year, month and day without separators, so the cuts are
    // at 4 and 6. The size test at the top keeps them within the text.
    const QString& d = m_context.WorkDate;
    m_dateLabel->setText(
        QStringLiteral("판매일자  %1 년 %2 월 %3 일").arg(d.left(4), d.mid(4, 2), d.mid(6, 2)));
    refreshSlipNumber();

    m_grid->setFixedRowsAlignment(Qt::AlignHCenter);
    m_mode = EntryMode::ProductCode;
    m_deliveryDate->setValue(m_context.WorkDate);
    m_deliveryCalendar->prepare();
    m_input->clear();
    clearCustomer();
    m_qtyTotal->setNumber(Fixed4());
    m_amountTotal->setNumber(Fixed4());
    // The list is hidden here, so its handler does nothing and no question about a customer
    // appears.
    m_typeList->setCurrentRow(0);
    m_input->setFocus();
}

// --- grid --------------------------------------------------------------------

void TPOS0000MForm::syncGrid()
{
    // The flag covers setRows() and setCurrent(), both of which can move the grid's current cell;
    // the handler in buildUi() then leaves the slip alone.
    m_syncing = true;
    // The grid shares the slip's rows; only the rows the last command changed are redrawn.
    m_grid->setRows(m_slip.rows(), m_slip.takeChangedFrom());
    m_grid->setCurrent(m_slip.currentRow(), m_slip.currentCol());
    m_syncing = false;
    // Several changes within one event lead to one scroll, because the flag stays set until the
    // queued call has run. The form as context of the timer keeps the call from running after the
    // form is gone.
    if (!m_scrollPending) {
        m_scrollPending = true;
        QTimer::singleShot(0, this, [this] {
            m_scrollPending = false;
            m_grid->scrollTo(m_grid->currentIndex());
        });
    }
}

// A command that changes the slip has to end here; otherwise the grid and the two totals would
// show the slip as it was before.
void TPOS0000MForm::afterChange()
{
    syncGrid();
    m_qtyTotal->setNumber(Fixed4::fromInt(m_slip.quantityTotal()));
    m_amountTotal->setNumber(Fixed4::fromInt(m_slip.amountTotal()));
}

// --- input box -----------------------------------------------------------------

void TPOS0000MForm::setPrompt(const QString& text)
{
    m_prompt->setText(text);
}

void TPOS0000MForm::setMode(EntryMode mode, const QString& prompt)
{
    m_mode = mode;
    setPrompt(prompt);
}

// Whatever value was entered, the next Enter is a product code again: a quantity or discount mode
// holds for one entry.
void TPOS0000MForm::finishEnter()
{
    afterChange();
    m_input->clear();
    m_mode = EntryMode::ProductCode;
    setPrompt(QString::fromUtf8(kPromptNext));
}

// Used for a code that was read but cannot be sold. The box is emptied so that the next scan does
// not run on behind the refused code.
void TPOS0000MForm::failEntry(const QString& text, const QString& caption)
{
    m_messages.warning(text, caption);
    m_input->clear();
    m_input->setFocus();
}

// Splits the code by the store's barcode layout, reads the product and its prices, and lets the
// slip choose the price and add the line. Returns true only when a line was added. After a failed
// read the code stays in the box, so Enter can try it again; a refused code is cleared by
// failEntry().
bool TPOS0000MForm::productEntry()
{
    const ProductCodeParts parts = SplitProductCode(m_input->text(), m_context.barcodeLayout, true);
    if (parts.normalized != m_input->text())
        m_input->setText(parts.normalized);
    // The product's detail row and the store's price rows, from the server,
    // or from the local copy while the server is out of reach.
    ItemLookup::Detail detail;
    QList<SalePriceRow> rows;
    const bool read = readOrFallBack([&](Session& session, QString* error) {
        // Statements are bound to one session, so the session handed in decides which lookup is
        // used: the form's own for the server, the other for the local copy.
        ItemLookup* lookup = &session == &m_session ? &m_lookup : copyLookup();
        if (!lookup) {
            *error = m_session.lastError();
            return false;
        }
        bool ok = false;
        detail = lookup->detail(parts.style, parts.colour, parts.size, &ok);
        // Prices are read only for a product that was found, which leaves rows empty for an
        // unknown one; the test of found below therefore has to come before the test of rows, or
        // the clerk would get the wrong message.
        if (ok && detail.found)
            rows = lookup->prices(m_context.StoreCode, parts.style, parts.colour, m_context.WorkDate, &ok);
        if (!ok)
            *error = lookup->lastError();
        return ok;
    });
    if (!read)
        return false;
    if (!detail.found) {
        failEntry(QStringLiteral("품번이나 색상 혹은 사이즈입력 오류입니다.."),
                  QStringLiteral("입력정보 오류"));
        return false;
    }
    if (rows.isEmpty()) {
        failEntry(QStringLiteral("제품정보가 없습니다."), QStringLiteral("제품정보 오류"));
        return false;
    }
    // There are prices, but the slip cannot work out a normal and a discounted price from them. It
    // then adds nothing, and the clerk is sent to head office for the price registration.
    if (!m_slip.addLine(parts.size, detail.sizePosition, detail.brand, rows)) {
        failEntry(
            QStringLiteral(
                "이 제품의 단가로는 정상가와 할인가를 정할 수 없습니다. 본사의 단가 등록을 확인하세요."),
            QStringLiteral("제품정보 오류"));
        return false;
    }
    return true;
}

// The mode set by the last command decides what the typed text means. A product that was not taken
// returns without finishEnter(), so the box keeps what productEntry() left in it and no totals are
// touched.
void TPOS0000MForm::processEnter()
{
    const QString typed = m_input->text();
    switch (m_mode) {
    case EntryMode::ProductCode:
        if (!productEntry())
            return;
        break;
    case EntryMode::Quantity:
        m_slip.setQuantity(typed);
        break;
    case EntryMode::ActualAmount:
        m_slip.setActualAmount(typed);
        break;
    case EntryMode::LineDiscount:
        m_slip.setLineDiscount(typed);
        break;
    case EntryMode::BulkDiscount:
        m_slip.setBulkDiscount(typed);
        break;
    }
    finishEnter();
}

// --- line commands ---------------------------------------------------------------

void TPOS0000MForm::refund()
{
    // The refund mark does not need an Enter. The line turns red through the grid's colour
    // callback, and at posting the mark becomes '1' in 작업구분 while the amounts stay positive.
    if (!m_slip.hasLine())
        return;
    m_slip.toggleRefund();
    afterChange();
    m_input->clear();
}

void TPOS0000MForm::deleteLine()
{
    if (!m_slip.hasLine())
        return;
    m_slip.deleteLine();
    afterChange();
    m_input->clear();
    // The next scan goes to the product entry, wherever Del was pressed.
    m_input->setFocus();
}

// Only says what the next Enter means; the line changes in processEnter(). The text in the box is
// left alone, so the number may be typed before or after the command.
void TPOS0000MForm::quantity()
{
    if (!m_slip.hasLine())
        return;
    setMode(EntryMode::Quantity, QStringLiteral("수량을 입력 하세요....   "));
}

// Works like quantity(): the amount is applied to the slip at the next Enter.
void TPOS0000MForm::actualAmount()
{
    if (!m_slip.hasLine())
        return;
    setMode(EntryMode::ActualAmount, QStringLiteral("Key금액을 입력 하세요....   "));
}

void TPOS0000MForm::lineDiscount()
{
    if (!m_slip.hasLine())
        return;
    // The slip decides whether the current line may have a discount. A refusal comes before
    // setMode(), so the entry mode in force stays as it was.
    if (!m_slip.lineDiscountAllowed()) {
        m_messages.error(QStringLiteral("할인율은 정상과 할인만 조정가능합니다."), QStringLiteral("오류"));
        return;
    }
    setMode(EntryMode::LineDiscount, QStringLiteral("개별DC율을 입력 하세요....   "));
    m_input->setFocus();
}

void TPOS0000MForm::bulkDiscount()
{
    if (!m_slip.hasLine())
        return;
    // Same order as in lineDiscount(), with the slip's own test for a discount on all lines.
    if (!m_slip.bulkDiscountAllowed()) {
        m_messages.error(QStringLiteral("할인율은 정상과 할인만 조정가능합니다."), QStringLiteral("오류"));
        return;
    }
    setMode(EntryMode::BulkDiscount, QStringLiteral("일괄DC율을 입력 하세요....   "));
    m_input->setFocus();
}

void TPOS0000MForm::showSaleTypes()
{
    if (!m_slip.hasLine())
        return;
    setPrompt(QStringLiteral("판매유형을 선택 하세요....   "));
    // The list takes the focus, so eventFilter() sees its keys: Enter chooses, Escape closes, and
    // a letter or digit closes it and goes on into the input box.
    m_typeList->show();
    m_typeList->raise();
    m_typeList->setFocus();
}

void TPOS0000MForm::showCategories()
{
    if (!m_slip.hasLine())
        return;
    setPrompt(QStringLiteral("판매구분을 선택 하세요....   "));
    m_categoryList->show();
    m_categoryList->raise();
    m_categoryList->setFocus();
}

void TPOS0000MForm::chooseSaleType(int item)
{
    // Enter on a list without a current row passes -1, which is turned away here.
    if (item < 0 || item >= kSaleTypeItems.size())
        return;
    const QString text = kSaleTypeItems[item];
    m_slip.setSaleType(text);
    afterChange();
    m_typeList->hide();
    // A tailored sale needs its size and delivery next, so the panel opens for the line just
    // changed; any other type is finished and gives the focus back to the input box.
    if (text.startsWith(QLatin1Char('1')))
        openTailoringPanel(m_slip.currentRow());
    else
        m_input->setFocus();
}

// Fills size and delivery from the line, so opening the panel again shows what was confirmed for
// it before.
void TPOS0000MForm::openTailoringPanel(int row)
{
    m_tailorSize->setText(m_slip.cell(row, SaleSlip::TailorSize));
    const bool home = m_slip.cell(row, SaleSlip::DeliveryType) == QLatin1String("1");
    // Both buttons are set because unchecking the checked one of a group has no effect in Qt;
    // checking the other one is what switches. With home false, the second call moves the choice
    // to the store.
    m_deliveryHome->setChecked(home);
    m_deliveryStore->setChecked(!home);
    m_tailorPanel->show();
    m_tailorPanel->raise();
    m_tailorSize->setFocus();
}

// Needs no further panel, so the line is finished at once and the focus returns for the next scan.
void TPOS0000MForm::chooseCategory(int item)
{
    if (item < 0 || item >= kSaleCategoryItems.size())
        return;
    m_slip.setCategory(kSaleCategoryItems[item]);
    afterChange();
    m_categoryList->hide();
    m_input->setFocus();
}

void TPOS0000MForm::confirmTailoring()
{
    // The size is required: without it the panel stays open and nothing is written to the line.
    if (m_tailorSize->text().isEmpty()) {
        m_messages.question(QStringLiteral("맞춤사이즈가 없습니다."), QStringLiteral("정보가 없습니다."));
        m_tailorSize->setFocus();
        return;
    }
    // Delivery is kept as "1" for home and "0" for store, the form openTailoringPanel() reads
    // back. MakeJournalSlip() stores these three values only while the line's type begins with
    // '1'.
    m_slip.setTailoring(m_tailorSize->text(),
                        m_deliveryHome->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                        m_deliveryDate->value());
    afterChange();
    m_tailorPanel->hide();
    m_input->setFocus();
}

// Also called when a code is typed while a list is open, so it must leave the focus in the input
// box before the characters are sent on.
void TPOS0000MForm::escape()
{
    m_typeList->hide();
    m_categoryList->hide();
    m_tailorPanel->hide();
    m_pickList->hide();
    // Whatever was open, the next scan goes to the product entry. A list
    // keeping the focus while hidden would take the scanner's Enter for a
    // customer or a type.
    m_input->setFocus();
}

// --- customer ----------------------------------------------------------------------

void TPOS0000MForm::searchCustomer()
{
    // Customers are head office's: none is looked up from the local copy,
    // and a slip taken meanwhile posts without one.
    const QString offlineText =
        QStringLiteral("본사 서버에 연결할 수 없어 고객을 조회할 수 없습니다. 고객 없이 "
                       "판매하십시오.");
    if (offline()) {
        m_messages.warning(offlineText, QStringLiteral("오프라인"));
        m_input->setFocus();
        return;
    }
    bool ok = false;
    QString error;
    m_pickRows = SearchCustomers(m_session, m_context.StoreCode, m_customerName->text(), &ok, &error);
    if (!ok) {
        // The connection may break during the search. The screen then goes offline and the clerk
        // gets the same advice as when it was offline from the start; other errors are shown as
        // they are.
        if (fallBackToCopy(error)) {
            m_messages.warning(offlineText, QStringLiteral("오프라인"));
            m_input->setFocus();
            return;
        }
        m_messages.error(error, QStringLiteral("오류"));
        return;
    }
    if (m_pickRows.isEmpty()) {
        m_messages.question(QStringLiteral("고객에 대한 정보가 존재 하지 않습니다"),
                            QStringLiteral("정보가 없습니다."));
        m_customerName->setFocus();
        return;
    }
    // A single match is taken without showing the list. takeCustomer() records its own access, so
    // none is recorded for a list here.
    if (m_pickRows.size() == 1) {
        takeCustomer(0);
        return;
    }
    // Customers' personal data is shown once the showing is on record.
    if (!RecordCustomerAccess(m_services, kAccessListed, QStringLiteral("POS0000M"), QString(),
                              static_cast<int>(m_pickRows.size()), &error)) {
        // The rows are dropped with the refusal, so no later takeCustomer() can take a customer
        // from a list that was not allowed to be shown.
        m_pickRows.clear();
        m_messages.error(CustomerAccessRefusedText(error), QStringLiteral("오류"));
        return;
    }
    // A table row and its entry in m_pickRows have the same index, and takeCustomer() relies on
    // that, so the table must not be sorted on its own.
    m_pickList->setRowCount(static_cast<int>(m_pickRows.size()));
    for (int r = 0; r < m_pickRows.size(); ++r) {
        const CustomerRow& c = m_pickRows[r];
        const QStringList cells = {c.number, c.name, MaskPhoneNumber(c.phone), c.address, c.birthDate};
        for (int col = 0; col < cells.size(); ++col)
            m_pickList->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    // The first row is current from the start, so Enter alone takes the first customer.
    m_pickList->setCurrentCell(0, 0);
    m_pickList->show();
    m_pickList->raise();
    m_pickList->setFocus();
}

void TPOS0000MForm::takeCustomer(int row)
{
    // A row of -1, when nothing is selected, or one past the rows of the last search is ignored.
    if (row < 0 || row >= m_pickRows.size())
        return;
    const CustomerRow c = m_pickRows[row];
    m_pickList->hide();
    QString refused;
    // Recorded before any box is filled: when the record is refused, nothing of this customer
    // appears and the boxes keep what they held.
    if (!RecordCustomerAccess(m_services, kAccessShown, QStringLiteral("POS0000M"), c.number, 1, &refused)) {
        m_messages.error(CustomerAccessRefusedText(refused), QStringLiteral("오류"));
        m_customerName->setFocus();
        return;
    }
    m_customerNo->setText(c.number);
    m_customerName->setText(c.name);
    m_phone->setText(MaskPhoneNumber(c.phone));
    m_birthDate->setValue(c.birthDate);
    bool ok = false;
    QString error;
    const Fixed4 points = CustomerPoints(m_session, c.number, m_context.WorkDate, &ok, &error);
    // Points are only information for the clerk. If they cannot be read, the customer is still
    // taken and the box shows zero.
    if (!ok)
        m_messages.error(error, QStringLiteral("오류"));
    m_points->setNumber(points);
    m_input->setFocus();
}

// The number box is what post() passes on as customer, so emptying it also makes the slip post
// without one.
void TPOS0000MForm::clearCustomer()
{
    m_customerNo->clear();
    m_customerName->clear();
    m_phone->clear();
    m_birthDate->clear();
    m_points->setNumber(Fixed4());
}

// --- posting, menu and exit -----------------------------------------------------------

bool TPOS0000MForm::post()
{
    // True means the caller may go on, which includes a slip with nothing to post. False means the
    // slip is still on the screen, refused or failed, and askToSaveUnsaved() then keeps the clerk
    // here.
    return m_journalPosting ? postThroughJournal() : postDirect();
}

bool TPOS0000MForm::postDirect()
{
    QString number = m_context.SlipNumber;
    const SalePosting::Result r = m_posting.post(m_slip, m_customerNo->text(), &number);
    // SalePosting::post() changes the number when another counter had taken it, so the screen
    // first shows the number the slip was really stored under.
    if (number != m_context.SlipNumber)
        showSlipNumber(number);
    if (r == SalePosting::Result::NothingToPost)
        return true;
    if (r != SalePosting::Result::Posted)
        return false;
    // If the next number cannot be read, the slip is cleared all the same, since it is already
    // stored and must not be posted a second time.
    refreshSlipNumber();
    clearAfterPosting();
    return true;
}

void TPOS0000MForm::clearAfterPosting()
{
    m_slip.clear();
    afterChange();
    m_input->clear();
    clearCustomer();
}

bool TPOS0000MForm::postThroughJournal()
{
    QString number = m_context.SlipNumber;
    const JournalPosting::Result r = m_journalPosting->post(m_slip, m_customerNo->text(), &number);
    // Posted asks for the next number, while Taken shows the number post() left in the variable.
    // Both clear the slip; the other results return early and leave it as it is.
    switch (r) {
    case JournalPosting::Result::NothingToPost:
        return true;
    case JournalPosting::Result::Refused:
    case JournalPosting::Result::Failed:
        return false;
    case JournalPosting::Result::Posted:
        refreshSlipNumber();
        break;
    case JournalPosting::Result::Taken:
        showSlipNumber(number);
        break;
    }
    clearAfterPosting();
    return true;
}

// Unlike clearAfterPosting(), this also puts the type list back to its first entry. Nothing is
// stored.
void TPOS0000MForm::discardSlip()
{
    m_slip.clear();
    afterChange();
    m_input->clear();
    clearCustomer();
    m_typeList->setCurrentRow(0);
}

// The return value says whether the clerk chose to save, and *cancelled whether the caller must
// stop. Yes with a successful post gives true and false, yes with a failed one true and true. No
// gives false and false and leaves the slip in place, so the caller has to deal with it.
bool TPOS0000MForm::askToSaveUnsaved(bool* cancelled)
{
    *cancelled = false;
    if (!m_slip.isUnsaved())
        return false;
    const bool yes = m_messages.ask(QStringLiteral("저장되지 않은 내용이 있습니다. 저장 하시겠습니까?"),
                                    QStringLiteral("미저장 자료"));
    if (yes && !post())
        *cancelled = true;
    return yes;
}

void TPOS0000MForm::menu()
{
    bool cancelled = false;
    const bool saved = askToSaveUnsaved(&cancelled);
    if (cancelled)
        return;
    // The clerk said no, so the slip is dropped here; the screen would otherwise come back from
    // the menu with lines nobody wanted.
    if (!saved && m_slip.isUnsaved())
        discardSlip();
    // Without an opener the screen stays visible, because nothing would bring it back after
    // hide().
    if (!m_menuOpener)
        return;
    hide();
    m_menuOpener(this);
}

bool TPOS0000MForm::confirmUnsentOnExit()
{
    if (!signedOn() || !m_journalState)
        return true;
    // The count is read anew, since slips may have been sent while the clerk was answering the
    // question before this one.
    m_journalState->refresh();
    const int unsent = m_journalState->unsentCount();
    if (unsent == 0)
        return true;
    // The slips stay in the journal and go at the next start; the clerk
    // decides whether to wait for the sender.
    return m_messages.ask(QStringLiteral("미전송 판매자료가 %1건 있습니다. 종료하시겠습니까?").arg(unsent),
                          QStringLiteral("미전송 자료"));
}

// Asks about the unsaved slip first and the unsent ones second, because saving the slip can add to
// those waiting in the journal.
void TPOS0000MForm::exitProgram()
{
    bool cancelled = false;
    askToSaveUnsaved(&cancelled);
    if (cancelled || !confirmUnsentOnExit())
        return;
    // Tells closeEvent() that the questions were answered, so they are not asked twice.
    m_closing = true;
    close();
}

void TPOS0000MForm::closeEvent(QCloseEvent* event)
{
    // Before a sign-on there is no slip to lose, so the window closes without a question.
    if (!m_closing && signedOn()) {
        // Closing the window any other way asks about an unsaved slip and
        // unsent slips too.
        bool cancelled = false;
        askToSaveUnsaved(&cancelled);
        if (cancelled || !confirmUnsentOnExit()) {
            event->ignore();
            return;
        }
    }
    m_closing = true;
    event->accept();
    // Queued, so that this window's own close is finished before the remaining windows are closed.
    QTimer::singleShot(0, qApp, &QApplication::closeAllWindows);
}

// --- hidden registration-limit panel ---------------------------------------------------

void TPOS0000MForm::togglePeriodPanel()
{
    // The period is read from and written to the server's session only, so the panel does not open
    // while the server is out of reach.
    if (!ServerReachable(m_services))
        return;
    m_periodPanel->setVisible(!m_periodPanel->isVisible());
    // Read on each toggle, so the box shows the stored period and not a number typed earlier and
    // never registered.
    Statement st(m_session, QStringLiteral("SELECT 기간 FROM 등록제한"));
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return;
    }
    // No row: the box stays empty rather than showing a period nobody set.
    m_periodBox->setText(st.eof() ? QString() : st.decimal(0).format(QStringLiteral("#,0")));
}

void TPOS0000MForm::registerPeriod()
{
    Fixed4 days;
    // The box is filled in the format "#,0", so the text is made plain before it is parsed. 0 and
    // 30 are accepted; 1.5, -3 and a text that is not a number are refused.
    if (!Fixed4::parse(PlainNumberText(m_periodBox->text()), &days) || !days.isWhole() || days.isNegative()) {
        m_messages.warning(QStringLiteral("등록제한 기간은 0 이상의 정수(일 수)로 입력하세요."),
                           QStringLiteral("입력오류"));
        m_periodBox->setFocus();
        return;
    }
    // The period holds for every store: a store's login leaves it to head office.
    if (m_session.isStoreLogin()) {
        m_messages.warning(QStringLiteral("등록제한 기간은 본사에서만 변경할 수 있습니다."),
                           QStringLiteral("등록불가"));
        return;
    }
    // The update runs in its own transaction, and each step that fails goes through the common
    // write recovery and leaves the method, so no transaction stays open behind it.
    if (!m_session.begin()) {
        RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 등록제한입력오류....."));
        return;
    }
    // There is no condition on a store: the one period applies to all of them, which is why a
    // store's login was turned away above.
    Statement st(m_session, QStringLiteral("UPDATE 등록제한 SET 기간 = :p_기간"));
    st.bindInt(QStringLiteral("p_기간"), days.truncated());
    if (!st.exec()) {
        RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 등록제한입력오류....."));
        return;
    }
    if (st.rowsAffected() == 0) {
        // Without a row there is no period to change, and sign-on refuses
        // every store until head office stores one.
        m_session.rollback();
        m_messages.warning(QStringLiteral("등록제한 자료가 없어 기간을 변경하지 못했습니다."),
                           QStringLiteral("등록불가"));
        return;
    }
    if (!m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, QStringLiteral(" 등록제한입력오류....."));
        return;
    }
    m_messages.error(QStringLiteral("정상처리되었습니다......"), QStringLiteral("Net Work Error"));
}

// --- keys --------------------------------------------------------------------------------

bool TPOS0000MForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps an event from the widget, and going on to the end lets the widget have
    // it too. Focus events set the prompt and pass the focus on, and key presses become commands.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_input) {
            setPrompt(QString::fromUtf8(kPromptFocus));
        } else if (watched == m_customerName) {
            setPrompt(QStringLiteral("고객명을 입력 하세요....             "));
        } else if (watched == m_customerNo || watched == m_birthDate || watched == m_phone) {
            // The customer boxes are only filled by a search. The move is queued because the focus
            // is still changing while this event is handled.
            QTimer::singleShot(0, m_customerName, qOverload<>(&QWidget::setFocus));
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_pickList) {
        // A click elsewhere closes the customer list, so it does not stay open without the focus.
        m_pickList->hide();
    } else if (event->type() == QEvent::KeyRelease && watched == m_periodBox) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            m_input->setFocus();
    } else if (event->type() == QEvent::KeyPress && widget && widget != this && widget->window() == this &&
               isVisible()) {
        // Only presses on the widgets of this visible window come here. Message boxes and other
        // windows keep their own keys, and the form itself is left out, so a key that travels up
        // from a box is not handled again.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_pickList && enter) {
            // Enter is used up for all three lists, so the list does not act on it a second time.
            takeCustomer(m_pickList->currentRow());
            return true;
        }
        if (watched == m_typeList && enter) {
            chooseSaleType(m_typeList->currentRow());
            return true;
        }
        if (watched == m_categoryList && enter) {
            chooseCategory(m_categoryList->currentRow());
            return true;
        }
        // A code typed or scanned while a list is open is product entry: the
        // list closes and the characters go on into the input box.
        if ((watched == m_pickList || watched == m_typeList || watched == m_categoryList) &&
            !key->text().isEmpty() && key->text().at(0).isLetterOrNumber()) {
            escape();
            // The original event belongs to the list, so a new one with the same key and text is
            // sent to the input box; without it the first character of a scan would be lost. It
            // passes through this filter again, where a letter or digit is no command and goes on
            // into the box.
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(m_input, &typed);
            return true;
        }
        // A key held down runs its command once, so a long press on F10 does not post again and
        // again. Delete is the exception and may remove line after line. The repeated key still
        // reaches the box.
        if (key->isAutoRepeat() && key->key() != Qt::Key_Delete)
            return false;
        // The keys of the two buttons "메뉴[F11]" and "종료[F12]", which ask
        // the same questions as the buttons (an unsaved slip, unsent slips).
        // The screen may be hidden or closed afterwards, so the key goes no
        // further.
        if (key->key() == Qt::Key_F11 || key->key() == Qt::Key_F12) {
            if (key->key() == Qt::Key_F11)
                menu();
            else
                exitProgram();
            return true;
        }
        // The screen sees every key before the box with the focus and leaves it to the box too.
        switch (key->key()) {
        // These keys call the same methods as the buttons, so a change to a command holds for
        // both.
        case Qt::Key_F2:
            refund();
            break;
        case Qt::Key_F3:
            bulkDiscount();
            break;
        case Qt::Key_F4:
            quantity();
            break;
        case Qt::Key_F5:
            actualAmount();
            break;
        case Qt::Key_F6:
            lineDiscount();
            break;
        case Qt::Key_F7:
            showSaleTypes();
            break;
        case Qt::Key_F8:
            showCategories();
            break;
        case Qt::Key_F10:
            post();
            break;
        case Qt::Key_Delete:
            // The box with the focus gets the Delete as well after this; deleteLine() has already
            // emptied the input box and moved the focus there.
            deleteLine();
            break;
        case Qt::Key_Escape:
            escape();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::sales
