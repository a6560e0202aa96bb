#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::journal {

// The columns of a stored sales line (영업판매) in the order they are
// written; `입력일` is not among them: the server's clock fills it when the
// slip posts.
const QStringList& SaleColumns();
// The position of a column in SaleColumns(); -1 when it is not one.
int SaleColumn(const QString& name);
// Whether the column at `position` holds a decimal number (written as text
// with up to four decimals, read back exactly); the others are text.
bool IsNumberColumn(int position);

// Where a slip is on its way to the server.
enum class SlipState
{
    Unsent,  // taken, not stored at the server (as far as the counter knows)
    Sending, // a posting began and its outcome is not known: ask the server by key before posting again
    Posted,  // stored at the server under postedNumber
    Refused  // the server refused it for a reason other than the connection (refusal says why)
};
QString SlipStateName(SlipState state);
bool ParseSlipState(const QString& name, SlipState* state);

// One slip as the journal keeps it: the lines exactly as posting writes them
// (values per SaleColumns(), 전표키 filled, 판매번호 given when it posts).
struct JournalSlip
{
    qint64 seq = 0;      // the order it was taken in
    QString key;         // the slip's UUID, 전표키 of every line
    QString store;       // 매장코드
    QString date;        // 판매일자
    QString provisional; // the number shown while it is unsent
    QString posted;      // the number the server gave it
    SlipState state = SlipState::Unsent;
    QString takenAt;   // local time, ISO 8601
    QString refusal;   // the server's text of a refusal
    bool told = false; // whether the clerk was told of the refusal
    qint64 ownerPid = 0;
    QString attemptedAt;
    QList<QStringList> rows;

    // The sum of the lines' 실판매금액, as text ("42000").
    QString amountText() const;
};

// A new slip key: a random UUID, 36 characters.
QString NewSlipKey();

} // namespace pos::journal
