#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pos::db {
class Messages;
class Session;
} // namespace pos::db

namespace pos::messages {

// Head office as a sender or recipient of messages.
inline const QString kHeadOfficeCode = QStringLiteral("C0000");
inline const QString kHeadOfficeName = QStringLiteral("본사");

// A line holds at most this many bytes of the Korean code page.
constexpr int kLineBytes = 40;
// The length of a text in the Korean code page: a character of the ASCII set
// takes one byte, any other (a Hangul syllable, a Hanja, a symbol) two.
int CodePageLength(const QString& text);
inline bool LineFits(const QString& text)
{
    return CodePageLength(text) <= kLineBytes;
}

// One message: written by `sender` for `recipient` on `date` (yyyymmdd).
struct MessageKey
{
    QString sender;
    QString date;
    QString recipient;
};

// A row of the inbox list.
struct ReceivedMessage
{
    QString date;
    QString sender;
    QString senderName;
};

// A store a message can go to.
struct MessageRecipient
{
    QString code;
    QString name;
};

// "C0000:본사" first, then every store by code.
bool LoadRecipients(db::Session& session, QList<MessageRecipient>* recipients, QString* error);
// The lines of a message in their order.
bool LoadMessageLines(db::Session& session, const MessageKey& key, QStringList* lines, QString* error);
// The messages sent to `store` on `fromDate` or later, head office's among
// them, by date and sender.
bool LoadReceived(db::Session& session, const QString& fromDate, const QString& store,
                  QList<ReceivedMessage>* received, QString* error);

enum class MessageOutcome
{
    Done,
    Refused, // nothing was written: a line too long, or the clerk answered No
    Failed   // a database error; rolled back
};

// Writes and deletes messages, each in one transaction. A failure rolls
// back, connects again and says " 저장이 취소 되었습니다.....".
class MessageStore
{
public:
    MessageStore(db::Session& session, db::Messages& messages);

    // Replaces every line of the message by `lines` (empty ones included).
    MessageOutcome save(const MessageKey& key, const QStringList& lines);
    MessageOutcome remove(const MessageKey& key);
    // The recipient removes a message from its inbox: the sender's rows stay
    // (the sender still sees and changes its message); only their state says
    // the recipient dismissed it.
    MessageOutcome dismiss(const MessageKey& key);

private:
    bool lockSender(const QString& sender);
    bool deleteLines(const MessageKey& key);
    MessageOutcome fail();

    db::Session& m_session;
    db::Messages& m_messages;
};

inline const QString kLineTooLong = QStringLiteral(" 입력한 내용이 너무 많습니다....");
inline const QString kMessageSaveCancelled = QStringLiteral(" 저장이 취소 되었습니다.....");
inline const QString kMessageSaveDone = QStringLiteral(" 저장이 완료 되었습니다.....");
inline const QString kAskDelete = QStringLiteral("데이타를 삭제하시겠습니까?(Y/N)");

} // namespace pos::messages
