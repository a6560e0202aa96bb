/*
 * Runs the stock status inquiry and opens its four drill-downs. The constructor builds the style
 * filter, its look-up list and the two selectors, then checks once whether today falls in a
 * blocked period. Keys pressed in the style box or the list pass through eventFilter(), which
 * starts a look-up, takes the listed row or closes the list. params() adds the filter and
 * selectors to the base parameters, and a double-click in the sheet goes to openDrillDown(), which
 * cuts the row's key into style, colour and size.
 */
#include "reports/TPOS2040RFORM.h"

#include "reports/SheetView.h"
#include "reports/StockStatus.h"
#include "reports/TPOS2041RFORM.h"
#include "reports/TPOS2042RFORM.h"
#include "reports/TPOS2043RFORM.h"
#include "reports/TPOS2044RFORM.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include "db/Statement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace pos::db;
using namespace pos::app;

namespace pos::reports {

namespace {

// Turns a selector caption into the form passed as a choice, so "재고량이 있는것" becomes "재고량이있는것". Only
// plain spaces are removed.
QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

TPOS2040RFORM::TPOS2040RFORM(AppServices& services, QWidget* parent)
    : ReportForm(
          services,
          ReportScreen{QStringLiteral("POS2040R"), QStringLiteral("재고 현황 [ POS2040R ]"),
                       QStringLiteral("기준일자"), ReportDateKind::Day, true,
                       QStringLiteral("  ==> 품번, 입점, 반품, 판매를 더블클릭하면 상세 자료를  보실 수 "
                                      "있습니다.")},
          std::make_unique<StockStatusReport>(), parent)
{
    auto* styleLabel = new QLabel(QStringLiteral("품번"), this);
    m_style = new UpperLineEdit(this);
    m_style->setObjectName(QStringLiteral("styleBox"));
    m_style->setMaxLength(10);
    m_style->setFixedWidth(110);
    SetCaption(styleLabel, m_style);
    // The box and the list send their key presses through eventFilter(), where Space and Enter get
    // their look-up meaning.
    m_style->installEventFilter(this);

    m_stock = new QComboBox(this);
    m_stock->setObjectName(QStringLiteral("stockSelector"));
    m_stock->addItems({QStringLiteral("전체품번"), QStringLiteral("재고량이 있는것")});
    m_stock->setAccessibleName(QStringLiteral("재고 구분"));
    m_reorder = new QComboBox(this);
    m_reorder->setObjectName(QStringLiteral("reorderSelector"));
    // The order of these items matters: openDrillDown() takes index 1 as reorders included.
    m_reorder->addItems({QStringLiteral("리오다미포함"), QStringLiteral("리오다포함")});
    m_reorder->setAccessibleName(QStringLiteral("리오다 구분"));

    selectorBar()->addWidget(styleLabel);
    selectorBar()->addWidget(m_style);
    selectorBar()->addSpacing(8);
    selectorBar()->addWidget(m_stock);
    selectorBar()->addWidget(m_reorder);

    // The look-up list floats under the style box while a search finds several styles.
    m_list = new QTableWidget(0, 2, this);
    m_list->setObjectName(QStringLiteral("styleList"));
    m_list->setAccessibleName(QStringLiteral("품번 목록"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("품번"), QStringLiteral("품번명")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 110);
    m_list->resize(320, 220);
    m_list->hide();
    m_list->installEventFilter(this);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { takeListedStyle(); });

    connect(sheetView(), &SheetView::cellDoubleClicked, this,
            [this](int row, int col) { openDrillDown(row, col); });
    checkBlockedPeriod();
}

// Reads the server's date and the period row, and disables the inquiry controls when the date lies
// inside the period. It runs once, from the constructor, so a form left open keeps the state it
// opened with.
void TPOS2040RFORM::checkBlockedPeriod()
{
    Session& session = services().session;
    Statement today(session, session.dialect().serverDateSelect(QStringLiteral("오늘")));
    Statement block(session,
                    QStringLiteral("SELECT 코드명 FROM 공통기초코드 WHERE 구분 = 'SD' AND 코드 = 'TF'"));
    // If either query fails or returns no row, m_blocked stays false and the controls stay
    // enabled.
    if (!today.open() || today.eof() || !block.open() || block.eof())
        return;
    const QString date = today.text(0);
    const QString period = block.text(0);
    // The period is one string with no separator: the first eight characters are its start and
    // what follows is its end.
    const QString from = period.left(8);
    const QString to = period.mid(8, 16);
    // Both ends are inclusive. The comparison is of text, so it matches calendar order only while
    // all three values are written as year, month and day digits of equal width.
    m_blocked = from <= date && date <= to;
    for (QWidget* w : std::initializer_list<QWidget*>{dateBox(), calendarButton(), m_stock, inquireButton()})
        w->setEnabled(!m_blocked);
}

ReportParams TPOS2040RFORM::params() const
{
    // The base parameters come first, then the stock choice and the reorder choice are appended in
    // that order.
    ReportParams p = ReportForm::params();
    p.options.insert(StockStatusReport::kStyleOption, m_style->text().trimmed());
    p.choices << withoutBlanks(m_stock->currentText()) << withoutBlanks(m_reorder->currentText());
    return p;
}

// Searches by the typed text as a prefix. No match clears the box, one match is filled in at once,
// and several are offered in the list. A call while the list is open only closes it.
void TPOS2040RFORM::lookUpStyle()
{
    const QString text = m_style->text().trimmed().toUpper();
    m_style->setText(text);
    if (m_list->isVisible()) {
        m_list->hide();
        return;
    }
    Statement st(services().session, StockStatusReport::styleLookupSql());
    st.bindText(QStringLiteral("p_품번"), StylePrefixPattern(text));
    if (!st.open()) {
        services().messages.error(st.lastError(), QStringLiteral("오류"));
        return;
    }
    if (st.eof()) {
        services().messages.error(QStringLiteral("[*] 품번코드가 없습니다........"), QStringLiteral("오류"));
        m_style->clear();
        m_style->setFocus();
        return;
    }
    if (st.rowCount() == 1) {
        m_style->setText(st.text(0).trimmed());
        m_stock->setFocus();
        return;
    }
    // The row count has to be set before the loop, because QTableWidget ignores an item set
    // outside its rows.
    m_list->setRowCount(st.rowCount());
    for (int r = 0; !st.eof(); st.next(), ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem(st.text(0)));
        m_list->setItem(r, 1, new QTableWidgetItem(st.text(1)));
    }
    // The style box may sit inside another widget, so its lower left corner is converted to this
    // form's coordinates, in which the list is placed.
    const QPoint below = m_style->mapTo(this, QPoint(0, m_style->height()));
    m_list->move(below);
    m_list->raise();
    m_list->show();
    // The first row is made current before the list gets the focus, so Enter can take it straight
    // away.
    m_list->setCurrentCell(0, 0);
    m_list->setFocus();
}

// Copies the current row's style into the box. With no current row the box keeps its text, and the
// list closes all the same.
void TPOS2040RFORM::takeListedStyle()
{
    const int row = m_list->currentRow();
    if (row >= 0 && m_list->item(row, 0))
        m_style->setText(m_list->item(row, 0)->text().trimmed());
    // Moving the focus makes the list close through its FocusOut event. A disabled selector takes
    // no focus, so the hide below is still needed during a blocked period.
    m_stock->setFocus();
    m_list->hide();
}

// Escape passes true to return to the style box. Loss of focus passes false, since the user has
// already gone elsewhere.
void TPOS2040RFORM::hideList(bool focusStyleBox)
{
    m_list->hide();
    if (focusStyleBox)
        m_style->setFocus();
}

bool TPOS2040RFORM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_style && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUpStyle();
            return true; // the key itself is not typed
        }
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Escape) {
            hideList(true);
            return true;
        }
        // Moving through the list is not a choice; any key that types is.
        const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                           key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
        // Return and Enter are named beside the text test; a key that types nothing, such as
        // Shift, falls through to the base class.
        if (!moves && (key == Qt::Key_Return || key == Qt::Key_Enter || !keyEvent->text().isEmpty())) {
            takeListedStyle();
            return true;
        }
    } else if (watched == m_list && event->type() == QEvent::FocusOut && m_list->isVisible()) {
        hideList(false);
    }
    return ReportForm::eventFilter(watched, event);
}

ReportForm* TPOS2040RFORM::openDrillDown(int row, int col)
{
    // Columns 1 to 4 alone have a drill-down, which also lets the default case below stand for
    // column 4.
    if (col < 1 || col > 4)
        return nullptr;
    const bool merged = m_reorder->currentIndex() == 1;
    // The barcode layout and the reorder setting decide how the key in column 1 is cut, so the
    // selector's present state counts here, even if it was changed after the inquiry.
    const StockRowKeys cut = CutStockRowKey(sheet().text(row, 1), services().context.barcodeLayout, merged);
    DrillDownKeys keys;
    keys.style = cut.style.trimmed();
    keys.colour = cut.colour.trimmed();
    if (col == 1) {
        // Only the ledger follows one size.
        keys.size = cut.size.trimmed();
        keys.sizePosition = sheet().text(row, 9).trimmed();
    }
    const QString date = dateBox()->value();
    ReportForm* form = nullptr;
    switch (col) {
    case 1:
        form = new TPOS2041RFORM(services(), keys, date);
        break;
    case 2:
        form = new TPOS2042RFORM(services(), keys, date);
        break;
    case 3:
        form = new TPOS2043RFORM(services(), keys, date);
        break;
    default:
        form = new TPOS2044RFORM(services(), keys, date);
        break;
    }
    // The inquiry runs before the form is shown, so a failed or empty one is deleted without
    // appearing.
    if (!form->inquire().ok()) {
        delete form;
        return nullptr;
    }
    // The stock status stays blocked until the drill-down is closed.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return form;
}

} // namespace pos::reports
