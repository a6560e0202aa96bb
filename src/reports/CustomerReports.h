#pragma once

#include "reports/ReportBuilder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::reports {

// The from and to dates of a period as the headless command and the period
// screens hand it over: "yyyymmdd~yyyymmdd" (one date alone is both).
struct CustomerPeriod
{
    QString from;
    QString to;
    static CustomerPeriod parse(const QString& date);
    QString joined() const { return from + QLatin1Char('~') + to; }
};

// Every customer report carries personal data and says so on its first row,
// on screen, on paper and in every file; the customers start on the row
// after it. Telephone numbers are masked in the middle ("010-****-5678").
inline constexpr int kFirstCustomerRow = 2;
extern const QString kPersonalDataNotice;

// 고객별 구매 현황: per customer who bought in the store during a period,
// the number of purchases, the quantity and the amount, ranked by the chosen
// one ("구매건수", "구매수량" or "구매금액", the default), then by customer.
class CustomerPurchasesReport : public ReportBuilder
{
public:
    static const QStringList& rankChoices();
    // The statement, ordered by `column` ("건수", "수량" or "금액").
    static QString sql(const QString& column);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    ShownCustomers shownCustomers() const override { return m_shown; }

private:
    ShownCustomers m_shown;
};

// 고객 구매 원장: one customer's purchases in the store during a period, by
// day, product and payment method, with a total row. The customer is the
// option "고객코드".
class CustomerLedgerReport : public ReportBuilder
{
public:
    static QString sql();

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    ShownCustomers shownCustomers() const override { return m_shown; }

private:
    ShownCustomers m_shown;
};

// 고객 LIST: every customer whose main store is the store, with the address
// and telephone mail goes to, by code ("고객번호순", the default) or by name
// ("고객성명순"). The resident number is not part of it. The postcode and
// address are given only for a customer whose consent to postal DM is in
// force on the server's today; the others read "DM 수신 미동의".
class CustomerListReport : public ReportBuilder
{
public:
    static const QStringList& orderChoices();
    static QString sql(bool byName);

    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    ShownCustomers shownCustomers() const override { return m_shown; }

private:
    ShownCustomers m_shown;
};

// 동의 재확인 대상: the store's customers to ask again for their marketing
// consent on the reference day (--date): those with an agreement older than
// two years on some channel, and those who never answered for any channel.
// One row per customer, by code, with the last answer of each channel and
// why the customer is listed.
class ConsentRecheckReport : public ReportBuilder
{
public:
    void setupTemplate(SheetModel& sheet) const override;
    ReportOutcome build(db::Session& session, const ReportParams& params, SheetModel& sheet) override;
    ShownCustomers shownCustomers() const override { return m_shown; }

private:
    ShownCustomers m_shown;
};

// A customer the ledger's look-ups find.
struct LedgerCustomer
{
    QString code;      // 고객번호
    QString name;      // 고객명
    QString birthDate; // 생년월일
    QString homePhone; // 자택전화
};

// The ledger's look-ups: the store's own customers whose code (ordered by
// code) or name (ordered by name) begins with the text; an empty text finds
// every one of them.
bool FindLedgerCustomers(db::Session& session, const QString& store, bool byName, const QString& text,
                         QList<LedgerCustomer>* out, QString* error);

} // namespace pos::reports
