#pragma once

#include <QString>
#include <QStringList>

namespace pos::db {
class Session;
} // namespace pos::db

namespace pos::customers {

// Head office's `pos-admin purge-residents`: every stored resident number is
// emptied, in one transaction, and the log says so. *count is how many
// customers held one (with `dryRun` they are counted and nothing changes).
bool PurgeResidentNumbers(db::Session& session, bool dryRun, int* count, QString* error);

// The personal fields a withdrawn customer loses: name, telephone numbers,
// addresses (with their regions), e-mail, birth and wedding dates, the spouse's
// fields, and the resident number. The code, the store, the status, the dates
// of joining and leaving and the purchases stay.
const QStringList& WithdrawalForgottenColumns();
// What the registration screen tells the clerk before a customer is marked
// withdrawn.
QString WithdrawalNoticeText();

// Head office's `pos-admin purge-withdrawn --after-days N`: customers marked
// withdrawn ('1', '9') whose withdrawal date lies N days or more before the
// server's today (or who have none) lose the personal fields above, in one
// transaction, with one row of the access log each. *codes names the
// customers changed (with `dryRun` those that would be; nothing changes); a
// customer already emptied is not counted again.
bool PurgeWithdrawnCustomers(db::Session& session, int afterDays, bool dryRun, QStringList* codes,
                             QString* error);

} // namespace pos::customers
