/*
 * Checks, numbers, reads, saves and deletes the customers of one store. CheckCustomerInput tests a
 * record without touching the database, and the registry's methods run the statements and leave
 * the reason for a failure in m_lastError. save() and remove() own the transaction: inside it they
 * plan the consent rows, change the customer row, then write consents and access log through
 * writeChange. A new code is computed but not reserved, so save() retries with the next serial
 * when another counter took it. One table of columns and record members drives the list query as
 * well as the insert and update.
 */
#include "customers/CustomerRegistry.h"

#include "app/KoreanFormats.h"
#include "customers/ResidentCipher.h"
#include "db/Session.h"
#include "db/Statement.h"

#include <QDate>

#include <tuple>

#include <utility>

using namespace pos::db;

namespace pos::customers {

namespace {

using Field = QString CustomerRecord::*;

// Pairs a database column with the record member that holds it, so loops can read or bind a
// customer through c.*t.field without naming the members. The column name doubles as the parameter
// name in write().
struct TextColumn
{
    const char* column;
    Field field;
};

// The text columns a customer is read from and written to, in the order of
// the insert.
const TextColumn kTextColumns[] = {
    {"고객코드", &CustomerRecord::code},
    {"성명", &CustomerRecord::name},
    {"주민등록번호", &CustomerRecord::residentNumber},
    {"주거래처매장", &CustomerRecord::mainStore},
    {"성별", &CustomerRecord::sex},
    {"생년월일", &CustomerRecord::birthDate},
    {"생일구분", &CustomerRecord::birthCalendar},
    {"고객등급", &CustomerRecord::grade},
    {"결혼일자", &CustomerRecord::weddingDate},
    {"배우자성명", &CustomerRecord::spouseName},
    {"배우자생년월일", &CustomerRecord::spouseBirthDate},
    {"배우자생일구분", &CustomerRecord::spouseCalendar},
    {"DM발송지", &CustomerRecord::mailTo},
    {"자택전화번호", &CustomerRecord::homePhone},
    {"이동전화번호", &CustomerRecord::mobilePhone},
    {"고객직업코드", &CustomerRecord::jobCode},
    {"직장명", &CustomerRecord::workplace},
    {"직장전화번호", &CustomerRecord::workPhone},
    {"가입일자", &CustomerRecord::joinDate},
    {"사이즈코드", &CustomerRecord::sizeCode},
    {"자택우편번호", &CustomerRecord::homePostcode},
    {"자택주소1", &CustomerRecord::homeAddress1},
    {"자택주소2", &CustomerRecord::homeAddress2},
    {"직장우편번호", &CustomerRecord::workPostcode},
    {"직장주소1", &CustomerRecord::workAddress1},
    {"직장주소2", &CustomerRecord::workAddress2},
    {"이메일", &CustomerRecord::email},
    {"비고", &CustomerRecord::remark},
    {"고객상태", &CustomerRecord::status},
    {"탈퇴일자", &CustomerRecord::leaveDate},
};

// Limits of the typed texts, by their caption on the screen.
struct LengthLimit
{
    const char* caption;
    Field field;
    // Compared with QString::size(), so a Hangul syllable counts as one, not as its number of
    // bytes.
    int limit;
};

// The order decides which message appears when several texts are too long. The two address entries
// measure the second address line.
const LengthLimit kLengthLimits[] = {
    {"성명", &CustomerRecord::name, 20},
    {"배우자성명", &CustomerRecord::spouseName, 20},
    {"직장명", &CustomerRecord::workplace, 20},
    {"SIZE", &CustomerRecord::sizeCode, 4},
    {"자택주소", &CustomerRecord::homeAddress2, 50},
    {"직장주소", &CustomerRecord::workAddress2, 50},
    {"E-Mail", &CustomerRecord::email, 70},
    {"비고", &CustomerRecord::remark, 70},
};

// The caption goes into the message, while the column tells the caller which field the problem
// belongs to.
struct DateField
{
    const char* caption;
    const char* column;
    Field field;
};

const DateField kDateFields[] = {
    {"가입일자", "가입일자", &CustomerRecord::joinDate},
    {"탈퇴일자", "탈퇴일자", &CustomerRecord::leaveDate},
    {"생년월일", "생년월일", &CustomerRecord::birthDate},
    {"결혼일자", "결혼일자", &CustomerRecord::weddingDate},
    {"배우자생년월일", "배우자생년월일", &CustomerRecord::spouseBirthDate},
};

const QString kErrorCaption = QStringLiteral("오류");
const QString kInputCaption = QStringLiteral("입력오류");

// Accepts plain 0 to 9 and refuses other Unicode digits such as full-width ones. An empty text
// passes, so callers check the length themselves.
bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The length and digit tests come first, then QDate refuses impossible days: "20230229" has eight
// digits but is no date.
bool isCalendarDate(const QString& digits)
{
    return digits.size() == 8 && allDigits(digits) &&
           QDate::fromString(digits, QStringLiteral("yyyyMMdd")).isValid();
}

const QString kSerialFormat = QStringLiteral("%1-%2");
// Serials are padded to four digits, so their text order equals their numeric order up to this
// value. The MAX over text in nextCode() depends on that.
constexpr int kLastSerial = 9999;

} // namespace

// The parts are joined without looking at them, so an empty district leaves two spaces between
// city and town.
QString PostcodeRow::address() const
{
    return city + QLatin1Char(' ') + district + QLatin1Char(' ') + town;
}

// Stops at the first problem, so the order of the checks is the order in which the clerk meets the
// messages. Code, name and sex are required, the remaining checks let an empty value pass, and
// nullopt means the record may be saved.
std::optional<CustomerInputProblem> CheckCustomerInput(const CustomerRecord& c)
{
    if (c.code.trimmed().isEmpty())
        return CustomerInputProblem{QStringLiteral("고객코드"),
                                    QStringLiteral("고객코드를 입력하십시요!......"), kErrorCaption};
    if (c.name.isEmpty())
        return CustomerInputProblem{QStringLiteral("성명"), QStringLiteral("[성명]를 입력하십시요!......"),
                                    kErrorCaption};
    if (c.sex.isEmpty())
        return CustomerInputProblem{QStringLiteral("성별"), QStringLiteral("[성별]를 입력하십시요!......"),
                                    kErrorCaption};
    for (const LengthLimit& l : kLengthLimits) {
        // A name of 21 characters is reported as "[성명] 20자 이내로 입력하십시요!......", and one of exactly
        // 20 passes.
        if ((c.*l.field).size() > l.limit) {
            const QString caption = QString::fromUtf8(l.caption);
            return CustomerInputProblem{
                caption, QStringLiteral("[%1] %2자 이내로 입력하십시요!......").arg(caption).arg(l.limit),
                kInputCaption};
        }
    }
    for (const DateField& d : kDateFields) {
        const QString value = c.*d.field;
        if (!value.isEmpty() && !isCalendarDate(value))
            return CustomerInputProblem{QString::fromUtf8(d.column),
                                        QStringLiteral("[%1] 잘못된 날짜입니다. 날짜를 확인하십시요!......")
                                            .arg(QString::fromUtf8(d.caption)),
                                        kInputCaption};
    }
    // Pointers to the record's members avoid copying the texts. They stay valid because the record
    // outlives this call.
    const std::pair<const char*, const QString*> phones[] = {
        {"자택전화번호", &c.homePhone}, {"이동전화번호", &c.mobilePhone}, {"직장전화번호", &c.workPhone}};
    for (const auto& [caption, digits] : phones)
        if (!digits->isEmpty() && !app::IsKoreanPhoneNumber(*digits))
            return CustomerInputProblem{QString::fromUtf8(caption),
                                        QStringLiteral("[%1] 전화번호를 확인하십시요! (예: 010-1234-5678, "
                                                       "02-123-4567, 031-123-4567, 1588-1234)......")
                                            .arg(QString::fromUtf8(caption)),
                                        kInputCaption};
    const std::tuple<const char*, const char*, const QString*> postcodes[] = {
        {"자택주소", "자택우편번호", &c.homePostcode}, {"직장주소", "직장우편번호", &c.workPostcode}};
    // Five or six characters pass, six being the length of the older Korean postcodes. The length
    // is all that is tested here.
    for (const auto& [caption, column, digits] : postcodes)
        if (!digits->isEmpty() && digits->size() != 5 && digits->size() != 6)
            return CustomerInputProblem{
                QString::fromUtf8(column),
                QStringLiteral("[%1] 우편번호는 5자리 숫자입니다......").arg(QString::fromUtf8(caption)),
                kInputCaption};
    // A number that is already encrypted, as in a customer loaded from the table, is let through,
    // since the 13 digit rule applies to clear text.
    if (!c.residentNumber.isEmpty() && !ResidentCipher::isEncrypted(c.residentNumber) &&
        (c.residentNumber.size() != 13 || !allDigits(c.residentNumber)))
        return CustomerInputProblem{QStringLiteral("주민등록번호"),
                                    QStringLiteral("[주민번호] 13자리 숫자를 입력하십시요!......"),
                                    kInputCaption};
    return std::nullopt;
}

// For store "A01", no serial so far gives "A01-0001" and a highest of 41 gives "A01-0042". A
// highest of 9999 gives an empty string, which nextCode() reports as Exhausted.
QString NextCustomerCode(const QString& storeCode, std::optional<int> highestSerial)
{
    const int next = highestSerial ? *highestSerial + 1 : 1;
    if (next < 1 || next > kLastSerial)
        return QString();
    return kSerialFormat.arg(storeCode).arg(next, 4, 10, QLatin1Char('0'));
}

// Shared by save(), which tests for the key before it starts, and write(), which meets the same
// case when encryption yields nothing.
const QString kResidentKeyMissing =
    QStringLiteral("주민등록번호 암호화 키가 설정되지 않아 주민등록번호를 저장할 수 없습니다.");

// Shows the first six digits and the seventh and stars the rest: "0001013000000" becomes
// "000101-3******". Six digits or fewer are returned unchanged, without a hyphen.
QString MaskResidentNumber(const QString& digits)
{
    if (digits.isEmpty())
        return QString();
    QString shown = digits.left(6);
    if (digits.size() > 6)
        shown += QLatin1Char('-') + digits.mid(6, 1) + QString(digits.size() - 7, QLatin1Char('*'));
    return shown;
}

// The cipher may be null. Customers can still be read and saved then, but a save that carries a
// clear resident number is refused.
CustomerRegistry::CustomerRegistry(Session& session, QString storeCode, const ResidentCipher* cipher)
    : m_session(session), m_store(std::move(storeCode)), m_cipher(cipher)
{}

bool CustomerRegistry::loadList(QList<CustomerListEntry>* out)
{
    out->clear();
    // When resident numbers are switched off, the column is left out of the query itself, so the
    // number is never fetched. The reading loop below must apply the same condition, or it would
    // ask for a column the result lacks.
    QStringList columns;
    for (const TextColumn& t : kTextColumns)
        if (m_residentNumbers || t.field != &CustomerRecord::residentNumber)
            columns << QStringLiteral("C.") + QString::fromUtf8(t.column);
    // The outer joins keep a customer whose store or job code has no match. The CASE expressions
    // give NULL for a code they do not list. With DISTINCT, the columns sorted by must also be
    // selected, so name and code have to stay in the column table.
    Statement st(
        m_session,
        QStringLiteral(
            "SELECT DISTINCT %1, C.구매금액,\n"
            "       CASE C.성별 WHEN '0' THEN '남' WHEN '1' THEN '여' END AS 성별1,\n"
            "       CASE C.생일구분 WHEN '0' THEN '양력' WHEN '1' THEN '음력' END AS 생일구분1,\n"
            "       CASE C.DM발송지 WHEN '0' THEN '자택발송' WHEN '1' THEN '직장발송'\n"
            "                       WHEN '2' THEN '미발송' END AS DM발송지1,\n"
            "       M.거래처명, J.코드명\n"
            "  FROM 공통고객정보 C\n"
            "  LEFT JOIN 공통거래처마스터 M ON M.거래처구분 = 'M' AND M.거래처코드 = C.주거래처매장\n"
            "  LEFT JOIN 공통기초코드 J ON J.구분 = 'JB' AND J.코드 = C.고객직업코드\n"
            " WHERE C.주거래처매장 = :p_Maejang\n"
            " ORDER BY C.성명, C.고객코드")
            .arg(columns.join(QStringLiteral(", "))));
    st.bindText(QStringLiteral("p_Maejang"), m_store);
    if (!st.open()) {
        m_lastError = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next()) {
        CustomerListEntry e;
        for (const TextColumn& t : kTextColumns)
            if (m_residentNumbers || t.field != &CustomerRecord::residentNumber)
                e.record.*t.field = st.text(QString::fromUtf8(t.column));
        e.record.purchaseAmount = st.decimal(QStringLiteral("구매금액"));
        e.sexText = st.text(QStringLiteral("성별1"));
        e.calendarText = st.text(QStringLiteral("생일구분1"));
        e.mailToText = st.text(QStringLiteral("DM발송지1"));
        e.storeName = st.text(QStringLiteral("거래처명"));
        out->append(e);
    }
    return true;
}

// Gives entries of the form "code:short name". With the code in front, a search by prefix such as
// SelectComboByCode can find an entry.
bool CustomerRegistry::storeItems(QStringList* out)
{
    out->clear();
    Statement st(m_session, QStringLiteral("SELECT DISTINCT 거래처코드, 거래처약명 FROM 공통거래처마스터 "
                                           "WHERE 거래처구분 = 'M' ORDER BY 거래처코드"));
    if (!st.open()) {
        m_lastError = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append(st.text(0) + QLatin1Char(':') + st.text(1));
    return true;
}

// Same "code:name" form as storeItems(), but sorted by the name instead of the code.
bool CustomerRegistry::jobItems(QStringList* out)
{
    out->clear();
    Statement st(m_session, QStringLiteral("SELECT DISTINCT 코드, 코드명 FROM 공통기초코드 "
                                           "WHERE 구분 = 'JB' ORDER BY 코드명"));
    if (!st.open()) {
        m_lastError = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append(st.text(0) + QLatin1Char(':') + st.text(1));
    return true;
}

// The server's date is used, so counters with differing clocks agree on the day.
bool CustomerRegistry::today(QString* out)
{
    return m_session.serverToday(out, &m_lastError);
}

// Null has two meanings, told apart by *ok: true says the code is empty or not in the table, false
// says the query failed. Callers must test *ok before they treat null as "no such postcode".
std::optional<PostcodeRow> CustomerRegistry::postcode(const QString& code, bool* ok)
{
    *ok = true;
    if (code.isEmpty())
        return std::nullopt;
    Statement st(m_session, QStringLiteral("SELECT 우편번호, 대도시도, 시구읍, 동면, 비고 FROM 공통우편번호 "
                                           "WHERE 우편번호 = :p_우편번호"));
    st.bindText(QStringLiteral("p_우편번호"), code);
    if (!st.open()) {
        m_lastError = st.lastError();
        *ok = false;
        return std::nullopt;
    }
    if (st.eof())
        return std::nullopt;
    return PostcodeRow{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)};
}

bool CustomerRegistry::searchPostcodes(const QString& town, QList<PostcodeRow>* out)
{
    out->clear();
    QString sql = QStringLiteral("SELECT 우편번호, 대도시도, 시구읍, 동면, 비고 FROM 공통우편번호");
    // Matches the beginning of the town name: "역삼" compares the first two characters. The text is
    // bound and compared as it stands, so a typed % or _ is no wildcard as it would be with LIKE.
    // An empty town lists the whole table.
    if (!town.isEmpty())
        sql += QStringLiteral(" WHERE SUBSTR(동면, 1, %1) = :p_동면").arg(town.size());
    sql += QStringLiteral(" ORDER BY 우편번호");
    Statement st(m_session, sql);
    // The parameter exists just when the condition was added, so binding follows the same test.
    if (!town.isEmpty())
        st.bindText(QStringLiteral("p_동면"), town);
    if (!st.open()) {
        m_lastError = st.lastError();
        return false;
    }
    for (bool more = st.first(); more; more = st.next())
        out->append(PostcodeRow{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)});
    return true;
}

// Computes the code after the highest one stored and reserves nothing. Two counters can receive
// the same code, which save() resolves when it inserts.
CustomerRegistry::Outcome CustomerRegistry::nextCode(QString* code)
{
    // The serial follows the store code and its hyphen. On PostgreSQL the
    // server's function reads every customer's code, other stores' included,
    // which a store's login cannot read itself.
    const int prefix = static_cast<int>(m_store.size()) + 1;
    const bool server = m_session.dialect().kind() == Dialect::Kind::PostgreSQL;
    // Both forms return the prefix in column 0 and the serial in column 1, so the code after the
    // query is shared. In the table query GROUP BY makes a store without customers return no row
    // at all.
    Statement st(m_session,
                 server ? QStringLiteral("SELECT :p_From AS 접두, pos_last_customer_serial(:p_Store) AS 일련")
                        : QStringLiteral(
                              "SELECT SUBSTR(고객코드, 1, %1) AS 접두, MAX(SUBSTR(고객코드, %2, 4)) AS 일련\n"
                              "  FROM 공통고객정보\n"
                              " WHERE 고객코드 BETWEEN :p_From AND :p_To\n"
                              " GROUP BY SUBSTR(고객코드, 1, %1)")
                              .arg(prefix)
                              .arg(prefix + 1));
    st.bindText(QStringLiteral("p_From"), m_store + QLatin1Char('-'));
    if (server)
        st.bindText(QStringLiteral("p_Store"), m_store);
    else
        st.bindText(QStringLiteral("p_To"), m_store + QStringLiteral("-ZZZZ"));
    if (!st.open()) {
        m_lastError = st.lastError();
        return Outcome::Failed;
    }
    // No row or an empty value leaves this unset, and a serial that is not a number counts as 0.
    // In either case the next serial is 1.
    std::optional<int> highest;
    if (!st.eof() && !st.text(1).isEmpty()) {
        bool ok = false;
        const int serial = st.text(1).toInt(&ok);
        highest = ok ? serial : 0;
    }
    *code = NextCustomerCode(m_store, highest);
    return code->isEmpty() ? Outcome::Exhausted : Outcome::Done;
}

// On failure *exists is left as it was, so callers set it to false beforehand.
bool CustomerRegistry::codeExists(const QString& code, bool* exists)
{
    Statement st(m_session, QStringLiteral("SELECT COUNT(*) FROM 공통고객정보 WHERE 고객코드 = :p_고객코드"));
    st.bindText(QStringLiteral("p_고객코드"), code);
    if (!st.open()) {
        m_lastError = st.lastError();
        return false;
    }
    *exists = st.integer(0) > 0;
    return true;
}

// Builds an INSERT or an UPDATE from the same columns and parameters, so that one block of
// bindings serves both. *written is set once the statement has run, and is false when an update
// matched no row. It opens no transaction, which is left to save().
bool CustomerRegistry::write(const CustomerRecord& c, const QString& operatorId, bool replace, bool* written)
{
    QStringList columns;
    for (const TextColumn& t : kTextColumns)
        columns << QString::fromUtf8(t.column);
    columns << QStringLiteral("입력사번") << QStringLiteral("구매금액") << QStringLiteral("자택대도시도")
            << QStringLiteral("직장대도시도") << QStringLiteral("자택시구읍") << QStringLiteral("직장시구읍");
    // Each parameter carries its column's name, as ":성명" for 성명, which lets the loop over the
    // column table bind by column.
    QStringList params;
    for (const QString& column : std::as_const(columns))
        params << QLatin1Char(':') + column;
    // A stored customer is written again in place, every column (the code
    // and the main store, its keys, stay): a store needs no right to delete
    // the customers every counter looks up.
    // The two columns no registration writes are written as a new row has
    // them, so that a customer written again is the customer the screen holds.
    QStringList sets = {QStringLiteral("포인트 = 0"), QStringLiteral("대도시도 = NULL")};
    // The two key columns are left out of SET but appear in WHERE, so both statements use the same
    // set of parameters.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i] != QStringLiteral("고객코드") && columns[i] != QStringLiteral("주거래처매장"))
            sets << columns[i] + QStringLiteral(" = ") + params[i];
    Statement st(m_session,
                 replace ? QStringLiteral("UPDATE 공통고객정보 SET %1, 입력일 = %2 "
                                          "WHERE 고객코드 = :고객코드 AND 주거래처매장 = :주거래처매장")
                               .arg(sets.join(QStringLiteral(", ")), m_session.dialect().nowExpr())
                         : QStringLiteral("INSERT INTO 공통고객정보 (%1, 입력일) VALUES (%2, %3)")
                               .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
                                    m_session.dialect().nowExpr()));

    // The regions come from the postcodes; a postcode that is not in the
    // table leaves them empty.
    bool ok = true;
    // Both lookups finish before the customer is written. A failed query ends the save, so a
    // database error is not mistaken for an unknown postcode and stored as an empty region.
    const std::optional<PostcodeRow> home = postcode(c.homePostcode, &ok);
    if (!ok)
        return false;
    const std::optional<PostcodeRow> work = postcode(c.workPostcode, &ok);
    if (!ok)
        return false;

    // This loop has to come first: the bindings after it replace the values for resident number,
    // main store and mailing choice.
    for (const TextColumn& t : kTextColumns)
        st.bindText(QString::fromUtf8(t.column), c.*t.field);
    // The number is sealed for the code this insert writes, which for a new
    // customer may be a later serial than the one typed.
    if (!m_residentNumbers) {
        // An empty value is bound, so an update also overwrites the number the row held.
        st.bindText(QStringLiteral("주민등록번호"), QString());
    } else if (IsClearResidentNumber(c.residentNumber)) {
        // A value that does not count as clear, such as one already encrypted, skips this branch
        // and keeps the binding from the loop.
        const QString sealed = m_cipher ? m_cipher->encrypt(c.residentNumber.trimmed(), c.code) : QString();
        // An empty result covers a missing cipher as well as a failed encryption. Stopping here
        // keeps the clear digits out of the table.
        if (sealed.isEmpty()) {
            m_lastError = kResidentKeyMissing;
            return false;
        }
        st.bindText(QStringLiteral("주민등록번호"), sealed);
    }
    // The registry's own store is written, not the one in the record. In an update it is part of
    // the WHERE, so a customer kept under another store is not matched and *written stays false.
    st.bindText(QStringLiteral("주거래처매장"), m_store.trimmed());
    // "2" is the code loadList() shows as 미발송, so a customer with no choice made gets no mail.
    st.bindText(QStringLiteral("DM발송지"), c.mailTo.isEmpty() ? QStringLiteral("2") : c.mailTo);
    st.bindText(QStringLiteral("입력사번"), operatorId);
    st.bindDecimal(QStringLiteral("구매금액"), c.purchaseAmount);
    st.bindText(QStringLiteral("자택대도시도"), home ? home->city : QString());
    st.bindText(QStringLiteral("자택시구읍"), home ? home->district : QString());
    st.bindText(QStringLiteral("직장대도시도"), work ? work->city : QString());
    st.bindText(QStringLiteral("직장시구읍"), work ? work->district : QString());
    if (!st.exec()) {
        m_lastError = st.lastError();
        return false;
    }
    *written = st.rowsAffected() > 0;
    return true;
}

// The written flag is dropped because an insert that runs without error has stored its row.
bool CustomerRegistry::insert(const CustomerRecord& c, const QString& operatorId)
{
    bool written = false;
    return write(c, operatorId, false, &written);
}

// Gives the latest answer by channel. A customer without any answer yields an empty hash and still
// counts as success.
bool CustomerRegistry::consents(const QString& code, QHash<QString, ConsentAnswer>* out)
{
    out->clear();
    ConsentsByCustomer all;
    if (!LatestConsents(m_session, m_store, code, QString(), &all, &m_lastError))
        return false;
    *out = all.value(code);
    return true;
}

// Works out which consent rows a change needs and writes none of them; writeChange() does that
// later. The new answers come first, then the withdrawals if asked for, and the mail permission is
// judged last so that it reflects both.
bool CustomerRegistry::planConsents(const QString& code, const QString& operatorId,
                                    const CustomerChange& change, bool withdrawAll,
                                    QList<ConsentAnswer>* rows, bool* mailAllowed)
{
    rows->clear();
    *mailAllowed = false;
    QString today;
    if (!this->today(&today))
        return false;
    QHash<QString, ConsentAnswer> latest;
    if (!consents(code, &latest))
        return false;
    // Takes a copy so it can fill in customer, store and operator, plus date and method where the
    // answer left them empty.
    auto add = [&](ConsentAnswer a) {
        a.customerCode = code;
        a.store = m_store;
        a.operatorId = operatorId;
        if (a.date.isEmpty())
            a.date = today;
        if (a.method.isEmpty())
            a.method = kConsentAtCounter;
        rows->append(a);
        // Later steps must see this answer as the current one. If mail is agreed to in the same
        // change that withdraws the customer, an agreeing row is planned and then a withdrawing
        // one.
        latest[a.channel] = a;
    };
    for (const ConsentAnswer& a : change.answers)
        add(a);
    if (withdrawAll) {
        for (const ConsentChannel& channel : ConsentChannels()) {
            const auto it = latest.constFind(channel.code);
            // Channels never answered or already refused are skipped, so saving a withdrawn
            // customer again adds no further withdrawals.
            if (it == latest.constEnd() || !it->agreed)
                continue;
            ConsentAnswer withdrawn;
            withdrawn.channel = channel.code;
            withdrawn.agreed = false;
            add(withdrawn);
        }
    }
    // No answer counts as no permission, and an agreement must also be in force today.
    const auto mail = latest.constFind(kConsentMail);
    *mailAllowed = mail != latest.constEnd() && ConsentInForce(*mail, today);
    return true;
}

// Must run inside the caller's transaction, so that a failure here also undoes the change to the
// customer row.
bool CustomerRegistry::writeChange(const QString& code, const QList<ConsentAnswer>& rows,
                                   const CustomerChange& change)
{
    for (const ConsentAnswer& a : rows)
        if (!AddConsent(m_session, a, &m_lastError))
            return false;
    // Without an access entry from the caller, just the consents are written.
    if (!change.access)
        return true;
    CustomerAccess row = *change.access;
    row.customerCode = code;
    // A count the caller left at 0 becomes 1, for the one customer concerned; another count is
    // kept.
    if (row.customers == 0)
        row.customers = 1;
    return InsertCustomerAccess(m_session, {row}, &m_lastError);
}

// Stores a new customer or replaces an existing one together with consents and log entry.
// *savedCode is filled after the commit and can differ from the code passed in, so callers should
// go on with that one.
CustomerRegistry::Outcome CustomerRegistry::save(const CustomerRecord& customer, bool isNew,
                                                 const QString& operatorId, QString* savedCode,
                                                 const CustomerChange& change)
{
    // Works on a copy, because the code, the leaving date and the resident number may change on
    // the way.
    CustomerRecord c = customer;
    c.code = c.code.trimmed();
    if (!m_residentNumbers)
        c.residentNumber.clear();
    // Tested before the first transaction, so a missing key costs no database work and no rounds
    // of the loop.
    if (m_residentNumbers && IsClearResidentNumber(c.residentNumber) && !(m_cipher && m_cipher->hasKey())) {
        m_lastError = kResidentKeyMissing;
        return Outcome::Failed;
    }
    // These are the same two status codes PurgeWithdrawnCustomers selects by.
    const bool withdrawn = c.status == QLatin1String("1") || c.status == QLatin1String("9");
    // The retention period of a withdrawn customer's data runs from this date.
    if (withdrawn && c.leaveDate.isEmpty() && !today(&c.leaveDate))
        return Outcome::Failed;
    // Each round is a complete transaction with one code. The limit stops a counter that keeps
    // losing the race for a serial from trying forever.
    for (int round = 0; round < 100; ++round) {
        if (!m_session.begin()) {
            m_lastError = m_session.lastError();
            return Outcome::Failed;
        }
        auto fail = [this] {
            m_session.rollback();
            return Outcome::Failed;
        };
        // The consents are read while a replaced row is still stored.
        QList<ConsentAnswer> consentRows;
        bool mailAllowed = false;
        if (!planConsents(c.code, operatorId, change, withdrawn, &consentRows, &mailAllowed))
            return fail();
        // A fresh copy per round, since consents are planned again for the code of that round.
        // Without a mail consent in force the copy is stored with "2", no mailing, whatever the
        // screen had chosen.
        CustomerRecord stored = c;
        if (!mailAllowed)
            stored.mailTo = QStringLiteral("2");
        // A stored customer is replaced in place; one another counter deleted
        // meanwhile is stored again, as the registration on screen has it.
        bool replaced = false;
        // False with no row replaced is not an error: it leads on to the insert below. An update
        // that fails ends the save at once.
        if (!isNew && !write(stored, operatorId, true, &replaced))
            return fail();
        if (replaced || insert(stored, operatorId)) {
            // The consents and the log use c.code, which by now is the code the row was stored
            // under.
            if (!writeChange(c.code, consentRows, change))
                return fail();
            if (!m_session.commit()) {
                m_lastError = m_session.lastError();
                return fail();
            }
            *savedCode = c.code;
            return Outcome::Done;
        }
        // The rollback must precede the check below: PostgreSQL refuses further statements in a
        // transaction after one has failed.
        m_session.rollback();
        // A new customer whose code another counter stored meanwhile takes
        // the next free serial; any other failure ends the save.
        bool taken = false;
        // If the code is not taken, the insert failed for some other reason, and another serial
        // would not help.
        if (!isNew || !codeExists(c.code, &taken) || !taken)
            return Outcome::Failed;
        // If "A01-0042" was taken meanwhile, this yields "A01-0043" and the next round repeats the
        // whole save, including the encryption of the number for the new code. Exhausted goes
        // straight to the caller.
        const Outcome next = nextCode(&c.code);
        if (next != Outcome::Done)
            return next;
    }
    return Outcome::Failed;
}

// Withdraws the consents, logs the access and deletes the row in one transaction. NotFound says
// there was nothing to delete, Failed that the database refused.
CustomerRegistry::Outcome CustomerRegistry::remove(const QString& given, const CustomerChange& change)
{
    const QString code = given.trimmed();
    if (!m_session.begin()) {
        m_lastError = m_session.lastError();
        return Outcome::Failed;
    }
    auto fail = [this] {
        m_session.rollback();
        return Outcome::Failed;
    };
    bool exists = false;
    if (!codeExists(code, &exists))
        return fail();
    if (!exists) {
        m_session.rollback();
        return Outcome::NotFound;
    }
    // A deleted customer's consents are withdrawn: the history keeps the code,
    // and a code given again later starts without them.
    QList<ConsentAnswer> consentRows;
    bool mailAllowed = false;
    const QString operatorId = change.access ? change.access->operatorId : QString();
    // An empty change is passed for planning, so answers in the caller's change are not recorded
    // and just the withdrawals are. The caller's change still supplies the log entry.
    if (!planConsents(code, operatorId, {}, true, &consentRows, &mailAllowed) ||
        !writeChange(code, consentRows, change))
        return fail();
    // On the server a store deletes its customer through a function of the
    // server's: it holds no DELETE on the table every counter looks up.
    const bool server = m_session.dialect().kind() == Dialect::Kind::PostgreSQL;
    Statement del(m_session, server
                                 ? QStringLiteral("SELECT pos_delete_customer(:p_고객코드)")
                                 : QStringLiteral("DELETE FROM 공통고객정보 WHERE 고객코드 = :p_고객코드"));
    del.bindText(QStringLiteral("p_고객코드"), code);
    // The server's function is called through SELECT, so it is opened and its count read as a
    // result column. The plain DELETE is executed and reports its affected rows.
    if (!(server ? del.open() : del.exec())) {
        m_lastError = del.lastError();
        return fail();
    }
    // Zero means the row vanished after the check above. The rollback then also discards the
    // withdrawals and the log entry already written.
    if ((server ? del.integer(0) : del.rowsAffected()) == 0) {
        m_session.rollback();
        return Outcome::NotFound;
    }
    if (!m_session.commit()) {
        m_lastError = m_session.lastError();
        return fail();
    }
    return Outcome::Done;
}

} // namespace pos::customers
