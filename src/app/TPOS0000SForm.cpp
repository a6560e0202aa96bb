/*
 * Signs a store on at the counter, against the server or, in offline mode, against the password
 * hash and period in the local copy. Showing the dialog runs prepare, which resets the failure
 * count and the signed-on flag, fills in the date and works out the closing date. Confirming then
 * checks the fields first and the password last, and success writes the store and work date into
 * the shared session context. Wrong passwords on either path go through one counter, which rejects
 * the dialog at the third. The offline flag and the local copy must be set before showing, because
 * prepare chooses its branch from them.
 */
#include "app/TPOS0000SForm.h"

#include "app/Password.h"
#include "app/SessionContext.h"
#include "app/StartUp.h"
#include "app/Widgets.h"
#include "db/Messages.h"
#include "db/Security.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "journal/StoreCopy.h"

#include <QDate>

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

using namespace pos::db;

namespace pos::app {

// The session, context and messages are kept as references and not owned, so they must outlive the
// dialog.
TPOS0000SForm::TPOS0000SForm(Session& session, SessionContext& context, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_session(session), m_context(context),
      m_messages(messages), m_id(new UpperLineEdit(this)), m_password(new UpperLineEdit(this)),
      m_date(new DateEdit(this)), m_ok(new QToolButton(this)), m_cancel(new QToolButton(this)),
      m_build(new QLabel(this)), m_offlineNote(new QLabel(this))
{
    setObjectName(QStringLiteral("TPOS0000SForm"));
    setWindowTitle(QStringLiteral("로그인"));
    setFixedSize(420, 250);
    setModal(true);

    auto* title = new QLabel(QStringLiteral("매장 판매 관리"), this);
    QFont tf = title->font();
    tf.setPointSize(16);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));

    auto caption = [this](const QString& text, QWidget* box) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        SetCaption(l, box);
        return l;
    };
    m_id->setObjectName(QStringLiteral("idBox"));
    m_id->setMaxLength(10);
    m_password->setObjectName(QStringLiteral("passwordBox"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordMaxLength);
    m_date->setObjectName(QStringLiteral("dateBox"));
    m_date->setCheckOnLeave(&m_messages);

    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ok->setIconSize(QSize(32, 32));
    m_ok->setAccessibleName(QStringLiteral("확인"));
    m_ok->setToolTip(QStringLiteral("확인"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancel->setIconSize(QSize(32, 32));
    m_cancel->setAccessibleName(QStringLiteral("취소"));
    m_cancel->setToolTip(QStringLiteral("취소"));

    m_build->setObjectName(QStringLiteral("buildLabel"));
    m_build->setEnabled(false);
    m_offlineNote->setObjectName(QStringLiteral("offlineNote"));
    m_offlineNote->setText(QStringLiteral("본사 서버에 연결할 수 없어 오프라인으로 로그인합니다."));
    m_offlineNote->setAccessibleName(m_offlineNote->text());
    m_offlineNote->setStyleSheet(QStringLiteral("color: #ffd54f; font-weight: bold;"));
    // Hidden until prepare shows it for an offline sign-on.
    m_offlineNote->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(28, 18, 28, 12);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(caption(QStringLiteral("사용자 ID"), m_id), 1, 0);
    grid->addWidget(m_id, 1, 1);
    grid->addWidget(caption(QStringLiteral("비밀번호"), m_password), 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(caption(QStringLiteral("처리일자"), m_date), 3, 0);
    grid->addWidget(m_date, 3, 1);
    grid->addWidget(m_ok, 1, 2, 2, 1, Qt::AlignCenter);
    grid->addWidget(m_cancel, 3, 2, Qt::AlignCenter);
    grid->addWidget(m_offlineNote, 4, 0, 1, 3);
    grid->addWidget(m_build, 5, 0, 1, 3, Qt::AlignRight);

    // Enter walks from the id to the password to the date and signs on only from the date box, so
    // the clerk passes the processing date on the way. The OK button signs on from anywhere.
    connect(m_id, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, m_date, qOverload<>(&QWidget::setFocus));
    connect(m_date, &DateEdit::enterPressed, this, &TPOS0000SForm::ok);
    connect(m_ok, &QToolButton::clicked, this, &TPOS0000SForm::ok);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
}

// The window is frameless, so the dialog paints its own background and border.
void TPOS0000SForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x5f));
    g.setColorAt(1, QColor(0x3b, 0x6e, 0xa5));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x9f, 0xb8, 0xd6));
    // A one-pixel outline drawn with drawRect reaches one pixel past the given width and height.
    // At 420 by 250 the rectangle is cut to 419 by 249, so the right and bottom lines fall on the
    // last visible pixels.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TPOS0000SForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Subtracting the dialog's own centre from the screen's gives the top left corner. On a 1920
    // by 1080 area at the origin that is (959, 539) less (209, 124), so the dialog moves to (750,
    // 415).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    prepare();
}

void TPOS0000SForm::prepare()
{
    // Both settings are made on each show, so a dialog shown again in the other mode loses the
    // note and the locked date of the earlier one.
    m_offlineNote->setVisible(m_offline);
    m_date->setReadOnly(m_offline);
    if (m_offline) {
        prepareOffline();
        return;
    }
    // The day comes from the server's clock, not the counter's. If it cannot be read, the dialog
    // still opens and ok() refuses a date that is not eight characters long.
    const Dialect& d = m_session.dialect();
    Statement today(m_session, d.serverDateSelect(QStringLiteral("오늘")));
    if (today.open())
        m_date->setValue(today.text(0));
    else
        m_messages.error(today.lastError(), QStringLiteral("오류"));
    m_id->setFocus();
    m_failures = 0;
    m_signedOn = false;

    QString error;
    // A missing or null period returns false with an empty error and stays silent here; ok() reads
    // it again and refuses the sign-on if it is still missing.
    if (!readClosingDate(&error) && !error.isEmpty())
        m_messages.error(error, QStringLiteral("오류"));
    m_build->setText(QString::fromUtf8(kBuildLabel));
}

void TPOS0000SForm::prepareOffline()
{
    // The server's clock cannot be asked: the day is the counter's own today.
    const QDate today = QDate::currentDate();
    m_date->setValue(today.toString(QStringLiteral("yyyyMMdd")));
    m_id->setFocus();
    m_failures = 0;
    m_signedOn = false;
    // The period as last copied; without one only today is open, which is
    // the only day an offline sign-on sells on anyway.
    qint64 days = 0;
    // If there is no copy, or it cannot be opened or read, days stays 0 and the closing date is
    // today.
    if (m_copy) {
        QString error;
        if (m_copy->open(&error)) {
            Statement period(m_copy->session(), QStringLiteral("SELECT 기간 FROM 등록제한"));
            // A negative period would put the closing date after today, so it counts as 0.
            if (period.open() && !period.eof())
                days = std::max<qint64>(0, period.integer(0));
        }
    }
    // With a period of 7, on the 15th the closing date is the 8th.
    m_closingDate = today.addDays(-days).toString(QStringLiteral("yyyyMMdd"));
    m_context.ClosingDate = m_closingDate;
    m_build->setText(QString::fromUtf8(kBuildLabel));
}

// Both the member and the context value are cleared first, so no earlier closing date survives a
// failure. ok() takes the empty member as the sign to read again.
bool TPOS0000SForm::readClosingDate(QString* error)
{
    error->clear();
    m_closingDate.clear();
    m_context.ClosingDate.clear();
    Statement period(m_session, QStringLiteral("SELECT 기간 FROM 등록제한"));
    if (!period.open()) {
        *error = period.lastError();
        return false;
    }
    // A missing row or null value is not taken as a period of 0 days: the caller gets false and no
    // error text.
    if (period.eof() || period.isNull(QStringLiteral("기간")))
        return false;
    // The server does the subtraction, so the closing date follows its clock like the processing
    // date does.
    Statement closing(m_session, m_session.dialect().serverDateMinusDaysSelect(QStringLiteral("p_기간"),
                                                                               QStringLiteral("마감일자")));
    closing.bindInt(QStringLiteral("p_기간"), period.integer(0));
    if (!closing.open()) {
        *error = closing.lastError();
        return false;
    }
    const QString date = closing.text(QStringLiteral("마감일자"));
    // Dates are compared as yyyymmdd text, which works only when they have eight characters.
    if (date.size() != 8)
        return false;
    m_closingDate = date;
    m_context.ClosingDate = date;
    return true;
}

bool TPOS0000SForm::checkDatabase(const QString& id)
{
    // A store's login signs on only for its own store, before anything of the
    // store is read; head office's logins may sign on for any store.
    bool known = false;
    m_session.loginStore(&known);
    QStringList missing;
    QString error;
    // When the login's store cannot be told, the columns are not looked up, and the upgrade
    // message below goes out without a list of them.
    if (known && !MissingColumns(m_session, &missing, &error)) {
        m_messages.error(error, QStringLiteral("오류"));
        return false;
    }
    if (!known || !missing.isEmpty()) {
        m_messages.error(
            QStringLiteral("데이터베이스를 이 프로그램에 맞게 갱신해야 합니다. 본사에서 "
                           "pos-admin upgrade --db URL 을 실행하십시오.%1")
                .arg(missing.isEmpty()
                         ? QString()
                         : QStringLiteral(" (없는 열: %1)").arg(missing.join(QStringLiteral(", ")))),
            QStringLiteral("오류"));
        return false;
    }
    // Here the store code is at fault rather than the password, so the focus returns to the id
    // box.
    if (!LoginServesStore(m_session, id)) {
        m_messages.warning(kOtherStoreRefused, QStringLiteral("입력오류"));
        m_password->clear();
        m_id->setFocus();
        return false;
    }
    return true;
}

// Without a local copy, or without a hash for this store, *known is false and no password is
// compared. The upgrade flag is ignored, since nothing is rewritten offline.
bool TPOS0000SForm::checkOfflinePassword(const QString& id, const QString& password, bool* known)
{
    const QString hash = m_copy ? m_copy->passwordHash(id) : QString();
    *known = !hash.isEmpty();
    bool upgrade = false;
    return *known && VerifyPassword(hash, password, &upgrade);
}

// On success *keptHash is the stored value, or the new hash when that value was in the clear. It
// is set before the update is tried, so the local copy can get the hash even if the server's row
// stays as it was.
bool TPOS0000SForm::checkPassword(const QString& id, const QString& password, QString* keptHash)
{
    Statement st(m_session,
                 QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = :p_ID AND 구분 = 'PS'"));
    st.bindText(QStringLiteral("p_ID"), id);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    // An unknown id fails without a message of its own, so the clerk sees the same warning as for
    // a wrong password.
    if (st.eof())
        return false;
    const QString stored = st.text(0);
    bool upgrade = false;
    if (!VerifyPassword(stored, password, &upgrade))
        return false;
    *keptHash = upgrade ? QString() : stored;
    if (upgrade) {
        // A password head office stored in the clear is kept hashed from now on.
        // The sign-on does not depend on this write succeeding.
        const QString hash = HashPassword(password);
        *keptHash = hash;
        // An empty hash is not written over the stored password, and ok() does not pass one to the
        // local copy either.
        if (!hash.isEmpty() && m_session.begin()) {
            // The old value in the WHERE clause limits the update to the password just checked;
            // one changed in the meantime is left alone.
            Statement up(m_session,
                         QStringLiteral("UPDATE 환경설정 SET 설정값1 = :p_Hash "
                                        "WHERE 매장코드 = :p_ID AND 구분 = 'PS' AND 설정값1 = :p_Old"));
            up.bindText(QStringLiteral("p_Hash"), hash);
            up.bindText(QStringLiteral("p_ID"), id);
            up.bindText(QStringLiteral("p_Old"), stored);
            if (up.exec())
                m_session.commit();
            else
                m_session.rollback();
        }
    }
    return true;
}

void TPOS0000SForm::ok()
{
    // Cleared before any check, so a refused attempt leaves no work date from an earlier sign-on.
    m_context.WorkDate.clear();
    const QString id = m_id->text();
    const QString password = m_password->text();
    const QString date = m_date->value();
    // Blanks are trimmed only for this test; the id and password go on as the boxes hold them.
    if (date.trimmed().size() != 8 || password.trimmed().isEmpty() || id.trimmed().isEmpty()) {
        m_messages.warning(QStringLiteral("사용자ID와 비밀번호, 처리일자를 정확하게 입력하세요"),
                           QStringLiteral("입력오류"));
        m_id->setFocus();
        return;
    }
    if (m_offline) {
        okOffline(id, password, date);
        return;
    }
    // A refusal here, or for a missing closing date below, does not use up one of the three
    // attempts; only a failed checkPassword does.
    if (!checkDatabase(id))
        return;
    // Read again when showing the dialog could not: the server may be back.
    QString error;
    if (m_closingDate.isEmpty() && !readClosingDate(&error)) {
        m_messages.error(
            QStringLiteral("등록제한 기간을 읽지 못해 로그인할 수 없습니다. 본사에 문의하십시오.%1")
                .arg(error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)),
            QStringLiteral("오류"));
        m_id->setFocus();
        return;
    }
    QString keptHash;
    if (checkPassword(id, password, &keptHash)) {
        // Kept for a sign-on while the server is out of reach; the sign-on
        // does not depend on it.
        if (m_copy && !keptHash.isEmpty())
            m_copy->keepPasswordHash(id, keptHash, &error);
        m_context.StoreCode = id;
        m_context.WorkDate = date;
        m_signedOn = true;
        accept();
        return;
    }
    countFailure();
}

// Asks the server nothing: the login and column checks are left out, and the closing date is the
// one prepareOffline set.
void TPOS0000SForm::okOffline(const QString& id, const QString& password, const QString& date)
{
    bool known = false;
    if (checkOfflinePassword(id, password, &known)) {
        m_context.StoreCode = id;
        m_context.WorkDate = date;
        m_signedOn = true;
        accept();
        return;
    }
    // A store never signed on here counts like an unknown id on the server,
    // so three tries end the program here too.
    countFailure(
        known ? QString()
              : QStringLiteral("본사 서버에 연결할 수 없습니다. 이 계산대에서 본사 서버로 로그인한 적이 "
                               "없는 매장은 오프라인으로 로그인할 수 없습니다."));
}

// Attempts with different ids add to the same count, since only preparing the dialog sets it back
// to 0. The first and second failures warn and leave the dialog open; the third brings the count
// to 3 and rejects it, whatever reason was passed in.
void TPOS0000SForm::countFailure(const QString& why)
{
    ++m_failures;
    if (m_failures >= 3) {
        m_messages.error(QStringLiteral("비밀번호가 3번 틀려 프로그램을 종료합니다"),
                         QStringLiteral("비밀번호 오류"));
        reject();
        return;
    }
    m_messages.warning(why.isEmpty() ? QStringLiteral("사용자ID와 비밀번호를 정확하게 입력하세요") : why,
                       QStringLiteral("입력오류"));
    // The code stays; the clerk types the password again where it is hidden,
    // never into the code box where it would show in the clear.
    m_password->clear();
    m_password->setFocus();
}

} // namespace pos::app
