/*
 * Reads and writes one store's rows of 환경설정 and checks or changes the password kept in its 'PS'
 * row. Ordinary settings and the password are written by separate paths: save() goes through the
 * kinds of EditedSettingRows(), and changePassword() updates 'PS' alone. Both writers refuse bad
 * input before they begin a transaction, and hand a failed write to RecoverFromWriteError with the
 * same text. No setting is kept between calls, so each call works on the table as it stands.
 */
#include "settings/EnvironmentSettings.h"

#include "app/Password.h"
#include "db/Messages.h"
#include "db/Session.h"
#include "db/Statement.h"
#include "db/TableInserter.h"
#include "db/WriteRecovery.h"

#include <QRegularExpression>

using namespace pos::db;
using namespace pos::app;

namespace pos::settings {

namespace {

const QString kSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");

} // namespace

// Built at the first call and kept for the rest of the program, so callers may hold the reference.
// The code goes into 구분 and the label into 설정명.
const QList<SettingRow>& EditedSettingRows()
{
    static const QList<SettingRow> rows = {
        {QStringLiteral("01"), QStringLiteral("매장코드")},
        {QStringLiteral("02"), QStringLiteral("매장명")},
        {QStringLiteral("03"), QStringLiteral("주소1")},
        {QStringLiteral("04"), QStringLiteral("주소2")},
        {QStringLiteral("05"), QStringLiteral("매장전화")},
        {QStringLiteral("06"), QStringLiteral("대표자")},
        {QStringLiteral("07"), QStringLiteral("제품코드1")},
        {QStringLiteral("08"), QStringLiteral("제품코드2")},
        {QStringLiteral("09"), QStringLiteral("제품코드3")},
        {QStringLiteral("10"), QStringLiteral("통신방법")},
    };
    return rows;
}

// "0108" passes (start 1, length 8), while "108" and "01-8" do not. An empty value passes too, so
// a store without a layout can still save its other settings.
bool IsLayoutSetting(const QString& value)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return value.isEmpty() || fourDigits.match(value).hasMatch();
}

EnvironmentSettings::EnvironmentSettings(Session& session, Messages& messages)
    : m_session(session), m_messages(messages)
{}

bool EnvironmentSettings::load(const QString& store, SettingValues* values)
{
    // Emptied before the query, so after a failure the caller holds no values of an earlier load.
    values->clear();
    Statement st(m_session, QStringLiteral("SELECT * FROM 환경설정 WHERE 매장코드 = :P_매장코드"));
    st.bindText(QStringLiteral("P_매장코드"), store);
    if (!st.open()) {
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    // The query does not filter by kind, so the 'PS' value comes along under its own code; a
    // caller that shows the values has to pass over it. If a kind occurred twice, the row read
    // last would win.
    for (; !st.eof(); st.next())
        values->insert(st.text(QStringLiteral("구분")), st.text(QStringLiteral("설정값1")));
    return true;
}

// Checks the layout values, then writes all edited kinds in one transaction, so the store ends up
// with either the full set or its old rows. A code missing from `values` is not skipped: it is
// written as an empty text.
EnvironmentSettings::Result EnvironmentSettings::save(const QString& store, const SettingValues& values)
{
    // The sales screen cuts scanned codes by these rows: a value it cannot read
    // would stop it at its next show.
    for (const QString& code : {QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09")}) {
        if (!IsLayoutSetting(values.value(code))) {
            m_messages.warning(
                QStringLiteral("제품코드는 시작 위치와 길이를 네 자리 숫자로 입력하세요. (예: 0108)"),
                QStringLiteral("입력오류"));
            return Result::Refused;
        }
    }

    // Each kind the screen edits is written again; head office's rows (such
    // as '11', without which transfers out cannot open) and the password stay.
    // A kind the store has is updated in place, a missing one inserted: the
    // store needs no right to delete settings rows, which every sign-on reads.
    const QList<SettingRow>& rows = EditedSettingRows();
    Statement update(m_session, QStringLiteral("UPDATE 환경설정 SET 설정값1 = :p_설정값1, 설정명 = :p_설정명 "
                                               "WHERE 매장코드 = :p_매장코드 AND 구분 = :p_구분"));
    MultiRowInserter insert(m_session, QStringLiteral("환경설정"),
                            {QStringLiteral("매장코드"), QStringLiteral("구분"), QStringLiteral("설정값1"),
                             QStringLiteral("설정명")});
    // Runs inside the transaction. The row count of each UPDATE decides whether the kind also
    // needs an INSERT: for a store that has only '01' and '02', two updates hit and the other
    // eight kinds are added to `insert`. flush() has to come after the loop and before the commit,
    // or added rows could be left out.
    auto write = [&]() {
        for (const SettingRow& row : rows) {
            update.bindText(QStringLiteral("p_설정값1"), values.value(row.code));
            update.bindText(QStringLiteral("p_설정명"), row.label);
            update.bindText(QStringLiteral("p_매장코드"), store);
            update.bindText(QStringLiteral("p_구분"), row.code);
            if (!update.exec())
                return false;
            if (update.rowsAffected() == 0)
                insert.add({store, row.code, values.value(row.code), row.label});
        }
        return insert.flush();
    };
    // The order of the conditions matters: nothing is written unless begin() succeeded, and
    // nothing is committed unless every write did. A failure at any of the three steps ends in the
    // same recovery.
    if (!m_session.begin() || !write() || !m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, kSaveCancelled);
        return Result::Failed;
    }
    m_messages.info(QStringLiteral(" 저장이 완료 되었습니다....."), QStringLiteral("저장완료"));
    return Result::Saved;
}

// There are two kinds of false. A wrong password or a missing 'PS' row leaves *error false and
// shows nothing, so the caller has to tell the clerk; a failed query sets *error and has already
// shown its message.
bool EnvironmentSettings::checkPassword(const QString& store, const QString& typed, bool* error)
{
    if (error)
        *error = false;
    Statement st(m_session,
                 QStringLiteral("SELECT 설정값1 FROM 환경설정 WHERE 매장코드 = :p_ID AND 구분 = 'PS'"));
    st.bindText(QStringLiteral("p_ID"), store);
    if (!st.open()) {
        if (error)
            *error = true;
        m_messages.error(st.lastError(), QStringLiteral("오류"));
        return false;
    }
    if (st.eof())
        return false;
    // VerifyPassword needs somewhere to put this flag; it is not used here, and the check writes
    // nothing back.
    bool upgrade = false;
    return VerifyPassword(st.text(0), typed, &upgrade);
}

EnvironmentSettings::Result EnvironmentSettings::changePassword(const QString& store, const QString& password)
{
    // Trimming serves this test only: a password of nothing but blanks is refused, but blanks
    // around other characters are hashed as typed.
    if (password.trimmed().isEmpty()) {
        m_messages.warning(QStringLiteral("새 비밀번호를 입력하세요"), QStringLiteral("입력오류"));
        return Result::Refused;
    }
    // The sign-on box takes no more than this: a longer password would lock
    // the store out.
    if (password.size() > kPasswordMaxLength) {
        m_messages.warning(QStringLiteral("비밀번호는 %1자 이내로 입력하세요").arg(kPasswordMaxLength),
                           QStringLiteral("입력오류"));
        return Result::Refused;
    }
    // Hashed before the transaction begins, so a failure here leaves nothing to roll back and an
    // empty hash never replaces the stored password.
    const QString hash = HashPassword(password);
    if (hash.isEmpty()) {
        m_messages.error(QStringLiteral("비밀번호를 암호화하지 못했습니다."), QStringLiteral("오류"));
        return Result::Failed;
    }
    Statement st(
        m_session,
        QStringLiteral("UPDATE 환경설정 SET 설정값1 = :p_Pass WHERE 매장코드 = :p_ID AND 구분 = 'PS'"));
    st.bindText(QStringLiteral("p_Pass"), hash);
    st.bindText(QStringLiteral("p_ID"), store);
    if (!m_session.begin() || !st.exec()) {
        RecoverFromWriteError(m_session, m_messages, kSaveCancelled);
        return Result::Failed;
    }
    if (st.rowsAffected() == 0) {
        // Head office removed the row (or never made it): there is no
        // password to change, and making one here is head office's to decide.
        m_session.rollback();
        m_messages.warning(QStringLiteral("이 매장의 비밀번호 자료가 없어 비밀번호를 변경하지 못했습니다. "
                                          "본사에 문의하십시오."),
                           QStringLiteral("변경불가"));
        return Result::NotFound;
    }
    // Reached only when the UPDATE found the row, so Saved means that the new hash is committed.
    if (!m_session.commit()) {
        RecoverFromWriteError(m_session, m_messages, kSaveCancelled);
        return Result::Failed;
    }
    return Result::Saved;
}

} // namespace pos::settings
