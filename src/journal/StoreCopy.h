#pragma once

#include "db/Session.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pos::journal {

// The counter's own copy of what selling needs from head office's server, so
// that the counter keeps selling while the server cannot be reached: the
// store's price rows (영업제품단가), the styles and sizes they refer to
// (영업작지디테일), the store's settings rows (환경설정: store name, barcode
// layout, the password hash 'PS'), its partner row with the tax settings
// (공통거래처마스터) and the registration-limit period (등록제한).
//
// The copy is a SQLite file with the same table and column names as the
// server (the tables as schema.sql creates them), so item entry's own
// statements run unchanged against it through session(). Several stores may
// be kept in one file: every refresh replaces the rows of one store only.
// The file is created mode 0600, since it holds the stores' password hashes.
//
// One object per thread: its session belongs to the thread that opened it.
class StoreCopy
{
public:
    // The copy's file in the folder of the counter's journal file.
    static QString pathBeside(const QString& journalPath);

    explicit StoreCopy(const QString& path);
    ~StoreCopy();
    StoreCopy(const StoreCopy&) = delete;
    StoreCopy& operator=(const StoreCopy&) = delete;

    const QString& path() const { return m_path; }

    // Opens the file, creating it (and its folder) when missing and making
    // the tables of this program's layout; a file of another layout is
    // emptied first (a copy is only a copy: the next sign-on fills it again).
    // False with the reason in *error.
    bool open(QString* error);
    bool isOpen() const { return m_session.isConnected(); }
    // The session on the copy, for the statements that read it.
    db::Session& session() { return m_session; }

    // Copies `store`'s rows from `server` (connected, under the store's own
    // login or head office's) and replaces the store's rows of the copy with
    // them in one transaction of the copy, so a reader sees either the old
    // rows or the new ones. Price rows that ended before `fromDate`
    // (yyyymmdd; empty: all) are left out: nothing is sold before the
    // closing date. A password kept on the server in the clear is never
    // copied; the hash kept here stays then. False with the reason in *error;
    // the copy is then as it was.
    bool refresh(db::Session& server, const QString& store, const QString& fromDate, QString* error);

    // Keeps the password hash of a store that signed on online, as the
    // server stores it (or as sign-on made it for a password kept in the
    // clear), so that it can sign on here while the server is out of reach.
    bool keepPasswordHash(const QString& store, const QString& hash, QString* error);
    // The hash kept for the store; empty when it never signed on here.
    QString passwordHash(const QString& store);
    // When the store's rows were last copied (local time); invalid when never.
    QDateTime refreshedAt(const QString& store);

    // The tables the copy keeps, in the order a refresh writes them.
    static const QStringList& tables();

private:
    bool makeLayout(QString* error);
    QStringList columnsOf(const QString& table);
    // Stamps the store's row of 사본매장 (갱신일시 or 암호일시) with the local time.
    bool markStore(const QString& store, const QString& column, QString* error);

    QString m_path;
    db::Session m_session;
};

} // namespace pos::journal
