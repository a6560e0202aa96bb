#pragma once

#include "db/CustomerAccessLog.h"

#include <QString>

namespace pos::app {

struct AppServices;

// The operator id of the counter: key USERID of section USERINFOR in the
// operator INI file; empty when the file or key is missing.
QString ReadOperatorId(const QString& iniPath);

// A row of the access log for the signed-on store, stamped now, naming this
// counter, its operator and the session's login: one customer (`customer`)
// or a list (`customers` of them) shown by `report`.
db::CustomerAccess CustomerAccessRow(AppServices& services, const QString& action, const QString& report,
                                     const QString& customer, int customers);

// Records that a screen shows, prints or exports customers' personal data:
// at the server at once, or, when the server cannot be reached, in the
// counter's journal, which the sender stores at the server later. False with
// a Korean *error when neither took it; the screen then shows nothing.
// Outside the caller's transaction (it is the record of a read); a change
// of customer data writes its row in its own transaction instead.
bool RecordCustomerAccess(AppServices& services, const db::CustomerAccess& row, QString* error);

// The same, for a list (`customers` > 1, or an empty `customer`) or one customer.
bool RecordCustomerAccess(AppServices& services, const QString& action, const QString& report,
                          const QString& customer, int customers, QString* error);

// The clerk's message when a record could not be kept.
QString CustomerAccessRefusedText(const QString& reason);

} // namespace pos::app
