/*
 * Records who looked at customer data, on the server when it answers and otherwise in the
 * counter's journal for later sending. A caller builds a row, tries to record it, and on false
 * shows the refusal text instead of the customer's data.
 */
#include "app/CustomerAccess.h"

#include "app/AppServices.h"
#include "journal/JournalState.h"
#include "journal/SaleJournal.h"
#include "journal/SlipPoster.h"

#include <QSettings>

using namespace pos::db;

namespace pos::app {

// An empty path or a missing key gives an empty id, not an error.
QString ReadOperatorId(const QString& iniPath)
{
    if (iniPath.isEmpty())
        return QString();
    const QSettings ini(iniPath, QSettings::IniFormat);
    return ini.value(QStringLiteral("USERINFOR/USERID")).toString().trimmed();
}

CustomerAccess CustomerAccessRow(AppServices& services, const QString& action, const QString& report,
                                 const QString& customer, int customers)
{
    CustomerAccess row = NewCustomerAccess(services.context.StoreCode, action);
    row.operatorId = ReadOperatorId(services.settings.operatorIniPath);
    row.report = report;
    row.customerCode = customer;
    row.customers = customers;
    return row;
}

// simplified() folds line breaks and runs of spaces, so a reason of several lines takes up one
// line under the message.
QString CustomerAccessRefusedText(const QString& reason)
{
    return QStringLiteral("고객 개인정보 조회 기록을 남길 수 없어 고객 정보를 보여 드릴 수 없습니다.\n%1")
        .arg(reason.simplified());
}

// `error` must not be null; it is written only when the result is false.
bool RecordCustomerAccess(AppServices& services, const CustomerAccess& given, QString* error)
{
    Session& session = services.session;
    CustomerAccess row = given;
    QString serverError;
    // A connection lost since the last command is opened again by this one.
    const bool tried = session.isConnected() || session.connectionLost();
    // When no attempt is made serverError stays empty, and the session's last error stands in for
    // it below.
    if (tried && InsertCustomerAccess(session, {row}, &serverError))
        return true;
    if (serverError.isEmpty())
        serverError = session.lastError();
    // A server that cannot be reached leaves the row to the counter's journal;
    // a server that refused it is told as it is.
    journal::SaleJournal* kept = services.journal ? services.journal->journal() : nullptr;
    // Tested after the insert, so a connection that broke during it counts as unreachable too.
    const bool unreachable = !session.isConnected() || journal::ConnectionLost(session);
    if (!unreachable || !kept || !kept->isOpen()) {
        *error = serverError;
        return false;
    }
    // The kept row carries this session's user unless the caller named a login.
    if (row.login.isEmpty())
        row.login = session.config().user;
    QString journalError;
    if (!kept->keepAccess({row}, &journalError)) {
        *error = journalError;
        return false;
    }
    // Wakes the sender only once the row is kept, so it has something to find.
    services.journal->wakeSender();
    return true;
}

bool RecordCustomerAccess(AppServices& services, const QString& action, const QString& report,
                          const QString& customer, int customers, QString* error)
{
    return RecordCustomerAccess(services, CustomerAccessRow(services, action, report, customer, customers),
                                error);
}

} // namespace pos::app
