#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pos::db {

class Session;

// The books the database keeps with every document: the store day, year and
// running totals (영업매장일계, 영업매장년계), the chain's running stock per
// product (영업전매장누계), head office's sales records (판매자료) and the
// customers' purchase points (고객포인트), moved by triggers in the same
// transaction as the document that moves them (pg_books.sql,
// sqlite_books.sql). Warehouse totals stay head office's.

// Called with one short line per step of a long command.
using BooksProgress = std::function<void(const QString&)>;

// Whether the triggers are installed (*enabled); false when the database could not say.
bool BooksEnabled(Session& session, bool* enabled, QString* error);
// The same, false also when it could not say: for screens that pick a
// statement by it.
bool BooksEnabled(Session& session);

// Installs the triggers and rebuilds every total, record and point row from
// the documents dated from `from` (yyyymmdd) on; older rows stay as the
// opening balance. An empty `from` rebuilds everything. Inside the caller's
// transaction; on PostgreSQL writers of documents and totals wait until it
// commits.
bool EnableBooksStatements(Session& session, const QString& from, const BooksProgress& progress,
                           QString* error);
// The same in a transaction of its own.
bool EnableBooks(Session& session, const QString& from, const BooksProgress& progress, QString* error);
// Removes the triggers, for a head office whose own system keeps the totals;
// the rows stay as they are.
bool DisableBooks(Session& session, QString* error);
// Installs the books' definitions and triggers again when they are there:
// for pos-admin upgrade (new versions of the functions) and secure (the
// functions handed to pos_owner, out of the stores' reach). Inside the
// caller's transaction.
bool RefreshBooks(Session& session, QString* error);
// Before the schema's tables are dropped (init --force): the books' own
// objects, which depend on them.
bool DropBooksObjects(Session& session, QString* error);
// pos-admin upgrade, before the totals get their unique keys: rows of one key
// written twice by an older writer become one row with their sums. *changes
// names the tables merged. Inside the caller's transaction.
bool MergeDuplicateTotals(Session& session, QStringList* changes, QString* error);

// One row the books hold otherwise than the documents say.
struct BooksDifference
{
    QString table;
    QString key;
    QString column;
    QString stored;
    QString computed;
};
// Recomputes the books from the documents dated from `from` on (all when
// empty), for one store or (empty) all, and lists every difference: the day
// rows against the documents, each year's rows against its day rows, the
// running rows against the years, the chain's running stock against the
// stores' (all stores only), the sales records and the purchase rows of
// sale lines against the sales (points are kept at the rate of their day and
// not compared). Reads one snapshot and changes nothing.
bool CheckBooks(Session& session, const QString& store, const QString& from,
                QList<BooksDifference>* differences, const BooksProgress& progress, QString* error);

} // namespace pos::db
