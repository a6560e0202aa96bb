/*
 * Fills sheets with the customers of one store: ranked purchases, a single customer's ledger, an
 * address list and the customers whose consent has to be asked for again. For each report,
 * setupTemplate lays down headings, widths and formats, and build then runs the query, puts the
 * personal-data notice on row 1 and writes the result rows below it. build ends with noticeLook
 * and then finish, and leaves in m_shown a record of whose data the sheet holds. The helpers in
 * the unnamed namespace keep these sheets alike, while FindLedgerCustomers stands apart and serves
 * the search for a ledger customer.
 */
#include "reports/CustomerReports.h"

#include "reports/SheetModel.h"

#include "app/KoreanFormats.h"
#include "db/CustomerConsent.h"
#include "db/Fixed4.h"
#include "db/Session.h"
#include "db/Statement.h"

using namespace pos::db;

namespace pos::reports {

namespace {

// Sheet columns count from 1, which is why the widths arrays below are read at c - 1.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7;
const QString kFont = QStringLiteral("굴림체");
const QString kAmount = QStringLiteral("#,##0");

// Widths are given in characters, kept in 1/256 of a character.
int chars(double width)
{
    // Adding 0.5 before the cast rounds to the nearest unit: 45.3 characters are 11596.8 units and
    // become 11597, where a bare cast would give 11596.
    return static_cast<int>(width * 256 + 0.5);
}

// Writes the headings from column A rightwards and makes the last one the sheet's last column, so
// the number of texts passed decides how wide the sheet is.
void headings(SheetModel& sheet, std::initializer_list<const char*> texts)
{
    int col = A;
    for (const char* t : texts)
        sheet.setColumnHeading(col++, QString::fromUtf8(t));
    // The loop leaves col one past the last heading: seven texts end with col at 8 and a last
    // column of 7.
    sheet.setMaxCol(col - 1);
}

// Aligns whole columns down to the row limit, so rows that build adds later are covered. It works
// through the sheet's selection and leaves the last column selected, so the templates select A1
// again at the end.
void alignColumns(SheetModel& sheet, std::initializer_list<int> cols, SheetHAlign align)
{
    for (int c : cols) {
        sheet.selectRange(1, c, SheetModel::kMaxRows, c);
        sheet.setAlignment(align, false, SheetVAlign::Center, 0);
    }
}

void amountColumns(SheetModel& sheet, int first, int last)
{
    // One selection spans first to last, so the columns have to be adjacent.
    sheet.selectRange(1, first, SheetModel::kMaxRows, last);
    sheet.setNumberFormat(kAmount);
}

// Row 1 says the sheet holds personal data; the customers follow it.
void noticeRow(SheetModel& sheet)
{
    sheet.setText(1, A, kPersonalDataNotice);
    // The sheet ends at the notice until a builder raises the limit for its own rows; with no
    // customers found, the notice is all that remains.
    sheet.setMaxRow(1);
}

// The notice in red, left-aligned across the row (before finish, which keeps colours).
void noticeLook(SheetModel& sheet)
{
    sheet.selectRange(1, A, 1, A);
    // Column A is centred in some templates, and the notice lies in that column, so its cell needs
    // its own left alignment.
    sheet.setAlignment(SheetHAlign::Left, false, SheetVAlign::Center, 0);
    sheet.setFont(kFont, 10, true, false, false, false, 0x0000C0, false, false);
}

// The chosen item of a selector: the first --choose item that is one of its
// items (blanks removed), or the default.
QString chosen(const ReportParams& params, const QStringList& items, const QString& fallback)
{
    // The caller's choices are tried in their order and the first match wins. Blanks are removed
    // on both sides, so "구매 금액" finds "구매금액"; the item is returned in its own spelling, which
    // callers use as a lookup key or compare with the list.
    for (const QString& c : params.choices) {
        QString want = c;
        want.remove(QLatin1Char(' '));
        for (const QString& item : items) {
            QString bare = item;
            bare.remove(QLatin1Char(' '));
            if (bare == want)
                return item;
        }
    }
    return fallback;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be local to this source.
const QString kPersonalDataNotice =
    QStringLiteral("※ 개인정보가 포함된 자료입니다. 업무 목적 외 이용·복사·제공을 금합니다.");

// Splits at the first '~' and trims both halves: "20260101~20260131" gives the two dates, and
// "20260101" gives that day twice. The dates are not checked, and "20260101~" leaves the end
// empty.
CustomerPeriod CustomerPeriod::parse(const QString& date)
{
    const qsizetype cut = date.indexOf(QLatin1Char('~'));
    if (cut < 0)
        return {date.trimmed(), date.trimmed()};
    return {date.left(cut).trimmed(), date.mid(cut + 1).trimmed()};
}

// --- purchases per customer ------------------------------------------------------------

const QStringList& CustomerPurchasesReport::rankChoices()
{
    static const QStringList items = {QStringLiteral("구매건수"), QStringLiteral("구매수량"),
                                      QStringLiteral("구매금액")};
    return items;
}

// The column name is pasted into the text, since a sort column cannot be a bound parameter; it
// must be one of the aliases in the SELECT list, never text typed by a user.
QString CustomerPurchasesReport::sql(const QString& column)
{
    // Name and telephones come from subqueries instead of a join, so a customer without a contact
    // record keeps the row and its sums. A subquery must find at most one record per customer. The
    // customer number as second sort key gives equal ranks a fixed order.
    return QStringLiteral(
               "SELECT P.고객번호, COUNT(*) AS 건수, SUM(P.구매수량) AS 수량, SUM(P.구매금액) AS 금액,\n"
               "       (SELECT C.성명 FROM 공통고객연락처 C WHERE C.고객코드 = P.고객번호) AS 성명,\n"
               "       (SELECT C.자택전화번호 FROM 공통고객연락처 C WHERE C.고객코드 = P.고객번호) AS 자택,\n"
               "       (SELECT C.직장전화번호 FROM 공통고객연락처 C WHERE C.고객코드 = P.고객번호) AS 직장\n"
               "  FROM 고객포인트 P\n"
               " WHERE P.고객번호 > ' '\n"
               "   AND P.구매일자 BETWEEN :p_From일자 AND :p_To일자\n"
               "   AND P.구매구분 = '0'\n"
               "   AND P.구매매장 = :p_Maejang\n"
               " GROUP BY P.고객번호\n"
               " ORDER BY %1 DESC, P.고객번호")
        .arg(column);
}

void CustomerPurchasesReport::setupTemplate(SheetModel& sheet) const
{
    headings(sheet, {"고객코드", "고객성명", "고객연락처", "구매건수", "구매수량", "구매금액", "미납액"});
    for (int c = A; c <= G; ++c)
        sheet.setColumnWidth(c, chars(14));
    alignColumns(sheet, {C}, SheetHAlign::Center);
    amountColumns(sheet, D, G);
    // Puts the selection back on A1 after the column formatting.
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome CustomerPurchasesReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    // Translates the caption of a rank into the alias that sql sorts by. A new rank needs an entry
    // both here and in rankChoices, or the ORDER BY would get an empty name.
    static const QHash<QString, QString> columnOf = {{QStringLiteral("구매건수"), QStringLiteral("건수")},
                                                     {QStringLiteral("구매수량"), QStringLiteral("수량")},
                                                     {QStringLiteral("구매금액"), QStringLiteral("금액")}};
    const QString rank = chosen(params, rankChoices(), QStringLiteral("구매금액"));
    const CustomerPeriod period = CustomerPeriod::parse(params.date);
    sheet.reset();
    Statement st(session, sql(columnOf.value(rank)));
    st.bindText(QStringLiteral("p_From일자"), period.from);
    st.bindText(QStringLiteral("p_To일자"), period.to);
    st.bindText(QStringLiteral("p_Maejang"), params.storeCode);
    // Cleared before the query opens, so a failed run does not report the customers of an earlier
    // one.
    m_shown = {};
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    noticeRow(sheet);
    // Starts on the notice row; the loop steps forward before it writes, so the first customer
    // lands on row 2.
    int row = kFirstCustomerRow - 1;
    for (bool more = st.first(); more; more = st.next()) {
        ++row;
        sheet.setMaxRow(row);
        sheet.setText(row, A, st.text(QStringLiteral("고객번호")));
        sheet.setText(row, B, st.text(QStringLiteral("성명")));
        const QString home = st.text(QStringLiteral("자택"));
        // The office number stands in when there is no home number, and whichever is taken is
        // masked before it reaches the sheet.
        sheet.setText(row, C, app::MaskPhoneNumber(home.isEmpty() ? st.text(QStringLiteral("직장")) : home));
        sheet.setNumber(row, D, st.decimal(QStringLiteral("건수")));
        sheet.setNumber(row, E, st.decimal(QStringLiteral("수량")));
        sheet.setNumber(row, F, st.decimal(QStringLiteral("금액")));
    }
    // The count follows from the last row written: three customers end on row 4, and 4 - 2 + 1 =
    // 3. With none, row is still 1 and the count is 0.
    m_shown = {row - kFirstCustomerRow + 1, QString(), kFirstCustomerRow - 1};
    noticeLook(sheet);
    sheet.finish();
    return ReportOutcome::filled();
}

// --- customer ledger -------------------------------------------------------------------

QString CustomerLedgerReport::sql()
{
    // Blank parts of the product key count as empty text, so that a missing
    // size does not blank the whole key.
    return QStringLiteral(
        "SELECT S.판매일자,\n"
        "       COALESCE(RTRIM(S.품번), '') || '-' || COALESCE(RTRIM(S.색상), '') || '-' || "
        "COALESCE(S.사이즈, '') AS 품번,\n"
        "       SUM(S.판매수량) AS 수량, SUM(S.판매금액) AS 금액,\n"
        "       CASE P.결재구분 WHEN '0' THEN '현금' WHEN '1' THEN '신용카드' WHEN '2' THEN '외상'\n"
        "                       WHEN '3' THEN '기타' END AS 구분\n"
        "  FROM 판매자료 S\n"
        "  JOIN 판매결재 P ON P.매장코드 = S.매장코드 AND P.판매일자 = S.판매일자 AND P.판매전표 = "
        "S.판매전표\n"
        " WHERE S.매장코드 = :p_매장코드\n"
        "   AND S.판매일자 BETWEEN :p_From일자 AND :p_To일자\n"
        "   AND S.고객번호 = :p_고객번호\n"
        " GROUP BY S.판매일자, COALESCE(RTRIM(S.품번), '') || '-' || COALESCE(RTRIM(S.색상), '') || '-' || "
        "COALESCE(S.사이즈, ''), P.결재구분\n"
        " ORDER BY S.판매일자, 2, P.결재구분");
}

void CustomerLedgerReport::setupTemplate(SheetModel& sheet) const
{
    headings(sheet, {"일자", "품번", "수량", "구매금액", "결재방법", "미납액"});
    const double widths[] = {16.4, 26, 11.3, 16.4, 16.4, 12.9};
    for (int c = A; c <= F; ++c)
        sheet.setColumnWidth(c, chars(widths[c - 1]));
    alignColumns(sheet, {A}, SheetHAlign::Center);
    alignColumns(sheet, {B}, SheetHAlign::Left);
    amountColumns(sheet, C, D);
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome CustomerLedgerReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    const CustomerPeriod period = CustomerPeriod::parse(params.date);
    sheet.reset();
    Statement st(session, sql());
    // A missing option becomes an empty customer number; the query still runs with it, and the
    // sheet then counts no customer.
    const QString customer = params.options.value(QStringLiteral("고객코드")).trimmed();
    st.bindText(QStringLiteral("p_매장코드"), params.storeCode);
    st.bindText(QStringLiteral("p_고객번호"), customer);
    st.bindText(QStringLiteral("p_From일자"), period.from);
    st.bindText(QStringLiteral("p_To일자"), period.to);
    m_shown = {};
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // The ledger concerns one person however many rows it has, so the count is 1 even when the
    // period holds no purchases, and the customer's code is recorded with it.
    m_shown = {customer.isEmpty() ? 0 : 1, customer, kFirstCustomerRow - 1};
    noticeRow(sheet);
    int row = kFirstCustomerRow - 1;
    // The totals are summed from the same grouped values that go into the rows, in Fixed4
    // decimals, so they agree with the column above them.
    Fixed4 quantity, amount;
    for (bool more = st.first(); more; more = st.next()) {
        ++row;
        sheet.setMaxRow(row);
        sheet.setText(row, A, st.text(QStringLiteral("판매일자")));
        sheet.setText(row, B, st.text(QStringLiteral("품번")));
        sheet.setNumber(row, C, st.decimal(QStringLiteral("수량")));
        sheet.setNumber(row, D, st.decimal(QStringLiteral("금액")));
        sheet.setText(row, E, st.text(QStringLiteral("구분")));
        quantity += st.decimal(QStringLiteral("수량"));
        amount += st.decimal(QStringLiteral("금액"));
    }
    // The total follows the last purchase directly; in a period without purchases it takes row 2.
    ++row;
    sheet.setMaxRow(row);
    sheet.totalRow(row);
    sheet.setText(row, A, QStringLiteral("총계"));
    sheet.setNumber(row, C, quantity);
    sheet.setNumber(row, D, amount);
    noticeLook(sheet);
    sheet.finish();
    return ReportOutcome::filled();
}

// Returns false with *error set when the query cannot be opened; *error is left untouched on
// success. The result list is emptied first, so it holds no earlier matches in either case.
bool FindLedgerCustomers(Session& session, const QString& store, bool byName, const QString& text,
                         QList<LedgerCustomer>* out, QString* error)
{
    out->clear();
    // The text is matched as it is: '%' and '_' typed by the clerk are no wildcards.
    QString pattern = text;
    // The escape character itself must be doubled first; done later, it would also double the '!'
    // put before '%' and '_'. The text "5%_!" becomes "5!%!_!!".
    pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    // This one unescaped '%' makes it a search by beginning; an empty text leaves "%" alone.
    pattern += QLatin1Char('%');
    Statement st(
        session,
        byName ? QStringLiteral("SELECT 고객코드 AS 고객번호, 성명 AS 고객명, 생년월일, "
                                "자택전화번호 AS 자택전화 FROM 공통고객정보 "
                                "WHERE 주거래처매장 = :p_Store AND 성명 LIKE :p_고객명 ESCAPE '!' "
                                "ORDER BY 성명, 고객코드")
               : QStringLiteral("SELECT 고객코드 AS 고객번호, 성명 AS 고객명, 생년월일, "
                                "자택전화번호 AS 자택전화 FROM 공통고객정보 "
                                "WHERE 주거래처매장 = :p_Store AND 고객코드 LIKE :p_고객번호 ESCAPE '!' "
                                "ORDER BY 고객코드"));
    st.bindText(QStringLiteral("p_Store"), store);
    // The two statements name their pattern parameter differently, so this choice has to follow
    // the same flag as the SQL above.
    st.bindText(byName ? QStringLiteral("p_고객명") : QStringLiteral("p_고객번호"), pattern);
    if (!st.open()) {
        *error = st.lastError();
        return false;
    }
    // Columns are read by position, so both SELECT lists must keep the field order of
    // LedgerCustomer: code, name, birth date, home telephone.
    for (bool more = st.first(); more; more = st.next())
        out->append({st.text(0), st.text(1), st.text(2), st.text(3)});
    return true;
}

// --- customer list ---------------------------------------------------------------------

const QStringList& CustomerListReport::orderChoices()
{
    // The order matters: build takes the first item as the default and recognises sorting by name
    // by comparing with the last.
    static const QStringList items = {QStringLiteral("고객번호순"), QStringLiteral("고객성명순")};
    return items;
}

// The sort text is one of two fixed fragments, so nothing from outside enters the statement.
// Customers of the same name are put in order by code.
QString CustomerListReport::sql(bool byName)
{
    return QStringLiteral("SELECT 고객코드, 성명, 생년월일, 결혼일자, 자택전화번호, 자택우편번호, 자택주소1, "
                          "자택주소2,\n"
                          "       직장전화번호, 직장우편번호, 직장주소1, 직장주소2, DM발송지\n"
                          "  FROM 공통고객정보\n"
                          " WHERE 주거래처매장 = :p_Maejang\n"
                          " ORDER BY %1")
        .arg(byName ? QStringLiteral("성명, 고객코드") : QStringLiteral("고객코드"));
}

void CustomerListReport::setupTemplate(SheetModel& sheet) const
{
    headings(sheet, {"고객코드", "성명", "연락처", "우편번호", "주소", "생년월일", "결혼기념일"});
    const double widths[] = {12.4, 11.1, 12.7, 9.7, 45.3, 12.4, 12.7};
    for (int c = A; c <= G; ++c)
        sheet.setColumnWidth(c, chars(widths[c - 1]));
    alignColumns(sheet, {A, B, D, F, G}, SheetHAlign::Center);
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome CustomerListReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    const bool byName = chosen(params, orderChoices(), orderChoices().first()) == orderChoices().last();
    // Clears with ClearMode::Values over the used range, where the other reports here call reset.
    sheet.clearRange(1, 1, sheet.maxRow(), sheet.maxCol(), SheetModel::ClearMode::Values);
    m_shown = {};
    Statement st(session, sql(byName));
    st.bindText(QStringLiteral("p_Maejang"), params.storeCode);
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // Mail goes only to the customers whose consent to postal DM is in force.
    QString today, error;
    // The consents are fetched once for the whole store and looked up by customer code in the
    // loop. If the server's date or the consents cannot be read, the report fails before a row is
    // written, so no address is listed without its consent having been checked.
    ConsentsByCustomer consents;
    if (!session.serverToday(&today, &error) ||
        !LatestConsents(session, params.storeCode, QString(), today, &consents, &error))
        return ReportOutcome::failed(error);
    noticeRow(sheet);
    int row = kFirstCustomerRow - 1;
    for (bool more = st.first(); more; more = st.next()) {
        ++row;
        sheet.setMaxRow(row);
        sheet.setText(row, A, st.text(QStringLiteral("고객코드")));
        sheet.setText(row, B, st.text(QStringLiteral("성명")));
        sheet.setText(row, F, st.text(QStringLiteral("생년월일")));
        sheet.setText(row, G, st.text(QStringLiteral("결혼일자")));
        // Home when mail goes home; the office otherwise (a blank choice included).
        const bool home = st.text(QStringLiteral("DM발송지")).trimmed() == QLatin1String("0");
        // This prefix is joined to the column names below, as in "자택" + "우편번호", so telephone,
        // postcode and address come from the same side. The SELECT list must keep these paired
        // names.
        const QString side = home ? QStringLiteral("자택") : QStringLiteral("직장");
        sheet.setText(row, C, app::MaskPhoneNumber(st.text(side + QStringLiteral("전화번호"))));
        const QString code = st.text(QStringLiteral("고객코드"));
        // A customer without a recorded answer gets default-constructed values from both lookups
        // and goes through the same test.
        if (!ConsentInForce(consents.value(code).value(kConsentMail), today)) {
            // The message takes the address column and the postcode stays empty; name, telephone
            // and dates were written above and are shown regardless of the consent.
            sheet.setText(row, E, QStringLiteral("DM 수신 미동의"));
            continue;
        }
        sheet.setText(row, D, st.text(side + QStringLiteral("우편번호")));
        sheet.setText(row, E,
                      st.text(side + QStringLiteral("주소1")).trimmed() + QLatin1Char(' ') +
                          st.text(side + QStringLiteral("주소2")));
    }
    m_shown = {row - kFirstCustomerRow + 1, QString(), kFirstCustomerRow - 1};
    noticeLook(sheet);
    sheet.finish();
    return ReportOutcome::filled();
}

// --- customers to ask again for their consent ----------------------------------------

void ConsentRecheckReport::setupTemplate(SheetModel& sheet) const
{
    headings(sheet, {"고객코드", "성명", "연락처", "우편 DM", "SMS", "E-Mail", "재확인 사유"});
    const double widths[] = {12.4, 11.1, 14, 24, 24, 24, 28};
    for (int c = A; c <= G; ++c)
        sheet.setColumnWidth(c, chars(widths[c - 1]));
    alignColumns(sheet, {A, B, C}, SheetHAlign::Center);
    sheet.selectRange(1, A, 1, A);
}

ReportOutcome ConsentRecheckReport::build(Session& session, const ReportParams& params, SheetModel& sheet)
{
    sheet.reset();
    m_shown = {};
    // A given reference day is used as it is; the server is asked for its date only when none was
    // given.
    QString day = params.date, error;
    if (day.isEmpty() && !session.serverToday(&day, &error))
        return ReportOutcome::failed(error);
    // Withdrawn customers are asked for nothing.
    Statement st(session, QStringLiteral("SELECT 고객코드, 성명, 이동전화번호, 자택전화번호, 직장전화번호\n"
                                         "  FROM 공통고객정보\n"
                                         " WHERE 주거래처매장 = :p_Maejang\n"
                                         "   AND COALESCE(고객상태, '0') NOT IN ('1', '9')\n"
                                         " ORDER BY 고객코드"));
    st.bindText(QStringLiteral("p_Maejang"), params.storeCode);
    ConsentsByCustomer consents;
    if (!st.open())
        return ReportOutcome::failed(st.lastError());
    // Expiry is judged against the same day throughout, so a report for another reference day is
    // consistent in itself.
    if (!LatestConsents(session, params.storeCode, QString(), day, &consents, &error))
        return ReportOutcome::failed(error);
    noticeRow(sheet);
    int row = kFirstCustomerRow - 1;
    // Indexed by position in ConsentChannels(), so that list must hold at most three channels, in
    // the order of the headings: postal DM, SMS, e-mail. A further channel would read past the end
    // of this array.
    const int channelColumn[] = {D, E, F};
    for (bool more = st.first(); more; more = st.next()) {
        const QString code = st.text(0);
        const QHash<QString, ConsentAnswer> answers = consents.value(code);
        // Collects the captions of expired channels; they decide whether the customer is listed
        // and later form the reason text.
        QStringList expired;
        for (const ConsentChannel& channel : ConsentChannels()) {
            const auto it = answers.constFind(channel.code);
            if (it != answers.constEnd() && ConsentExpired(*it, day))
                expired << channel.caption;
        }
        // Skips a customer who has answered something and has nothing expired. A current SMS
        // answer with no answer on mail is therefore not listed, while a customer with no answers
        // at all is. The row advances after this test, so skipped customers leave no gaps.
        if (!answers.isEmpty() && expired.isEmpty())
            continue;
        ++row;
        sheet.setMaxRow(row);
        sheet.setText(row, A, code);
        sheet.setText(row, B, st.text(1));
        QString phone;
        // Columns 2 to 4 of the SELECT are mobile, home and office telephone; the first one that
        // is not empty is taken, so their order there sets the preference.
        for (int c = 2; c <= 4 && phone.isEmpty(); ++c)
            phone = st.text(c);
        sheet.setText(row, C, app::MaskPhoneNumber(phone));
        for (int i = 0; i < ConsentChannels().size(); ++i) {
            // All channels are shown, not just the expired ones; a channel without an answer keeps
            // the "미응답" text.
            const auto it = answers.constFind(ConsentChannels()[i].code);
            QString text = QStringLiteral("미응답");
            if (it != answers.constEnd())
                text =
                    ConsentText(*it) + (ConsentExpired(*it, day) ? QStringLiteral(" (2년 경과)") : QString());
            sheet.setText(row, channelColumn[i], text);
        }
        // A customer with answers gets this far only with something expired, so the joined list in
        // the second text is not empty.
        sheet.setText(row, G,
                      answers.isEmpty()
                          ? QStringLiteral("동의 여부 미응답")
                          : QStringLiteral("동의 후 2년 경과: ") + expired.join(QStringLiteral(", ")));
    }
    // Counts the customers listed, not those read from the query.
    m_shown = {row - kFirstCustomerRow + 1, QString(), kFirstCustomerRow - 1};
    noticeLook(sheet);
    sheet.finish();
    return ReportOutcome::filled();
}

} // namespace pos::reports
