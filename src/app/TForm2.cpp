/*
 * Shows a store its notices and records that it has acknowledged them. The choice between unread
 * and previous notices drives loadList, which fills the grid and selects a row; showCurrentNotice
 * then fetches that notice's title and text. Acknowledging dates the store's row in 공지사항확인, which
 * moves the notice from the unread list to the previous one. A row without 확인일자 is what counts as
 * unread throughout.
 */
#include "app/TForm2.h"

#include "app/AppServices.h"
#include "app/TXStrGrid.h"
#include "app/Widgets.h"
#include "db/Statement.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace pos::db;

namespace pos::app {

// False has two meanings, so *ok must be read first: with *ok true there are no unread notices,
// with *ok false the query failed and *error says why.
bool HasUnreadNotices(Session& session, const QString& storeCode, bool* ok, QString* error)
{
    Statement st(session, QStringLiteral("SELECT 공지번호 FROM 공지사항확인 "
                                         "WHERE 매장코드 = :p_매장코드 AND 확인일자 IS NULL"));
    st.bindText(QStringLiteral("p_매장코드"), storeCode);
    *ok = st.open();
    if (!*ok) {
        *error = st.lastError();
        return false;
    }
    return !st.eof();
}

TForm2::TForm2(AppServices& services, const QString& storeCode, QWidget* parent)
    : QDialog(parent), m_services(services), m_store(storeCode),
      m_unread(new QRadioButton(QStringLiteral("미확인공지사항"), this)),
      m_previous(new QRadioButton(QStringLiteral("이전공지사항"), this)), m_list(new TXStrGrid(this)),
      m_title(new QLineEdit(this)), m_acknowledge(new QPushButton(QStringLiteral("공지사항확인"), this)),
      m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("공지사항"));
    setModal(true);
    resize(640, 520);

    auto* close = new QPushButton(QStringLiteral("종료"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bar = new QHBoxLayout;
    bar->addWidget(close);
    bar->addStretch();

    m_unread->setObjectName(QStringLiteral("unreadChoice"));
    m_previous->setObjectName(QStringLiteral("previousChoice"));
    auto* choice = new QButtonGroup(this);
    choice->addButton(m_unread);
    choice->addButton(m_previous);
    m_unread->setChecked(true);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(m_unread);
    choiceRow->addWidget(m_previous);
    choiceRow->addStretch();
    // The two buttons exclude each other, so this one signal covers a change in either direction;
    // connecting both would load the list twice. It is connected after the initial setChecked, so
    // construction runs no query.
    connect(m_unread, &QRadioButton::toggled, this, &TForm2::loadList);

    m_list->setObjectName(QStringLiteral("noticeList"));
    m_list->setAccessibleName(QStringLiteral("공지사항 목록"));
    m_list->setFixedCols(0);
    m_list->setGridColCount(3);
    // The heading row plus one blank data row, which loadList fills first.
    m_list->setGridRowCount(2);
    m_list->setHCol({"공지번호", "제목", "입력일"});
    m_list->setGridColWidth(0, 104);
    m_list->setGridColWidth(1, 423);
    m_list->setGridColWidth(2, 75);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setGrid3D(true);
    m_list->setAlignCenterCols({"0"});
    m_list->setAlignLeftCols({"1"});
    m_list->setAlignRightCols({"2"});
    connect(m_list, &TXStrGrid::cellClicked, this, [this](int, int) { showCurrentNotice(); });

    m_title->setObjectName(QStringLiteral("titleBox"));
    m_title->setReadOnly(true);
    auto* titleLabel = new QLabel(QStringLiteral("제목"), this);
    SetCaption(titleLabel, m_title);
    m_acknowledge->setObjectName(QStringLiteral("acknowledgeButton"));
    connect(m_acknowledge, &QPushButton::clicked, this, &TForm2::acknowledge);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_acknowledge);

    m_text->setObjectName(QStringLiteral("noticeText"));
    m_text->setAccessibleName(QStringLiteral("공지 내용"));
    m_text->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(choiceRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(titleRow);
    layout->addWidget(m_text, 2);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setting a button that is already checked emits no toggled signal, so the list is loaded
    // directly in that case. Each showing thus begins with a fresh unread list.
    if (m_unread->isChecked())
        loadList();
    else
        m_unread->setChecked(true); // loads through the choice
}

void TForm2::loadList()
{
    // Cleared before the query, so that a failed load does not leave an old notice on screen.
    m_title->clear();
    m_text->clear();
    ClearGridFrom(m_list, 1, 0);
    // Only the fixed words NULL or NOT NULL are put into the SQL text; the store code is bound.
    // Newest numbers come first.
    const QString sql =
        QStringLiteral("SELECT a.공지번호, a.제목, a.시작일, a.종료일 FROM 공지사항 a "
                       "JOIN 공지사항확인 b ON b.공지번호 = a.공지번호 "
                       "WHERE b.매장코드 = :p_매장코드 AND b.확인일자 IS %1 ORDER BY a.공지번호 DESC")
            .arg(m_unread->isChecked() ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
    Statement st(m_services.session, sql);
    st.bindText(QStringLiteral("p_매장코드"), m_store);
    // Traced before opening, so a statement that fails is in the trace as well.
    m_services.trace.write(QStringLiteral("SQL.SQL"), sql);
    if (!st.open()) {
        m_services.messages.error(st.lastError(), QStringLiteral("오류"));
        return;
    }
    for (; !st.eof(); st.next()) {
        // The last row is always the blank one: it is filled, then a new blank row is added below.
        // Starting from two rows, three notices fill rows 1 to 3 and leave five rows.
        const int row = m_list->gridRowCount() - 1;
        m_list->setCell(row, 0, st.text(QStringLiteral("공지번호")));
        m_list->setCell(row, 1, st.text(QStringLiteral("제목")));
        m_list->setCell(row, 2, st.text(QStringLiteral("시작일")));
        m_list->setGridRowCount(m_list->gridRowCount() + 1);
    }
    // Drops the spare blank row, five back to four in that example. With no notices nothing was
    // added, so the blank data row stays under the heading.
    if (st.rowCount() > 0)
        m_list->setGridRowCount(m_list->gridRowCount() - 1);
    m_list->setCurrent(1, 0);
    // Called directly because the grid's connection reacts to clicks, not to a selection made in
    // code.
    showCurrentNotice();
}

void TForm2::showCurrentNotice()
{
    // Column 0 holds the notice number, the key for both this query and acknowledge(); moving that
    // column means changing both.
    const QString number = m_list->cell(m_list->gridRow(), 0);
    Statement st(m_services.session,
                 QStringLiteral("SELECT 제목, 내용 FROM 공지사항 WHERE 공지번호 = :p_공지번호"));
    st.bindText(QStringLiteral("p_공지번호"), number);
    if (!st.open()) {
        m_services.messages.error(st.lastError(), QStringLiteral("오류"));
        return;
    }
    m_title->setText(st.text(QStringLiteral("제목")));
    m_text->setPlainText(st.text(QStringLiteral("내용")));
}

void TForm2::acknowledge()
{
    const QString number = m_list->cell(m_list->gridRow(), 0);
    if (number.isEmpty())
        return; // an empty list: there is nothing to acknowledge
    Session& session = m_services.session;
    // The dialect's date expression goes into the SQL text because the database must evaluate it;
    // bound, it would be plain text. Both keys are in the condition, so other stores'
    // acknowledgements of the same notice are untouched.
    Statement st(session, QStringLiteral("UPDATE 공지사항확인 SET 확인일자 = %1 "
                                         "WHERE 공지번호 = :p_공지번호 AND 매장코드 = :p_매장코드")
                              .arg(session.dialect().serverDateExpr()));
    st.bindText(QStringLiteral("p_공지번호"), number);
    st.bindText(QStringLiteral("p_매장코드"), m_store);
    // Each step runs only if the one before succeeded, and any failure leads to the rollback, so
    // the date is either committed or not kept.
    if (!session.begin() || !st.exec() || !session.commit()) {
        session.rollback();
        m_services.messages.plain(QStringLiteral("서버입력오류"));
        return;
    }
    m_services.messages.plain(QStringLiteral("확인되었습니다"));
    // Reloading removes the notice just acknowledged from the unread list. From the previous list,
    // checking the unread button triggers the same reload through its signal.
    if (m_unread->isChecked())
        loadList();
    else
        m_unread->setChecked(true);
}

} // namespace pos::app
