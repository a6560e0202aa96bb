#pragma once

#include "db/CustomerAccessLog.h"
#include "db/CustomerConsent.h"
#include "db/Fixed4.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos::db {
class Session;
}

namespace pos::customers {

class ResidentCipher;

// One loyalty customer as the registration screen edits it, every value as
// it is stored in 공통고객정보: codes as their first character (or the text
// before the colon), dates as yyyymmdd, phone numbers and postcodes as digits.
// The resident number is encrypted as stored (see ResidentCipher.h) unless
// the clerk typed a new one or it is kept in clear from before encryption.
struct CustomerRecord
{
    QString code;              // 고객코드: store code, "-", four-digit serial
    QString name;              // 성명
    QString residentNumber;    // 주민등록번호 as stored, or 13 digits typed anew
    QString mainStore;         // 주거래처매장
    db::Fixed4 purchaseAmount; // 구매금액
    QString status;            // 고객상태: '0' joined, '1' withdrawn, '9' withdrawn on own request
    QString joinDate;          // 가입일자
    QString leaveDate;         // 탈퇴일자
    QString sex;               // 성별: '0' male, '1' female
    QString birthDate;         // 생년월일
    QString birthCalendar;     // 생일구분: '0' solar, '1' lunar
    QString grade;             // 고객등급: 'A' .. 'F'
    QString weddingDate;       // 결혼일자
    QString spouseName;        // 배우자성명
    QString spouseBirthDate;   // 배우자생년월일
    QString spouseCalendar;    // 배우자생일구분
    QString mailTo;            // DM발송지: '0' home, '1' office, '2' no mail
    QString homePhone;         // 자택전화번호
    QString mobilePhone;       // 이동전화번호
    QString jobCode;           // 고객직업코드
    QString workplace;         // 직장명
    QString workPhone;         // 직장전화번호
    QString sizeCode;          // 사이즈코드
    QString homePostcode;      // 자택우편번호
    QString homeAddress1;      // 자택주소1: "대도시도 시구읍 동면" of the postcode
    QString homeAddress2;      // 자택주소2
    QString workPostcode;      // 직장우편번호
    QString workAddress1;      // 직장주소1
    QString workAddress2;      // 직장주소2
    QString email;             // 이메일
    QString remark;            // 비고
};

// A row of the screen's customer list: the record with the decoded texts and
// the names of its store and job.
struct CustomerListEntry
{
    CustomerRecord record;
    QString sexText;      // "남", "여"
    QString calendarText; // "양력", "음력"
    QString mailToText;   // "자택발송", "직장발송", "미발송"
    QString storeName;    // 거래처명 of the main store
};

// A row of 공통우편번호.
struct PostcodeRow
{
    QString code;     // 우편번호
    QString city;     // 대도시도
    QString district; // 시구읍
    QString town;     // 동면
    QString remark;   // 비고
    // "대도시도 시구읍 동면", as address line 1 shows it.
    QString address() const;
};

// What stops a save before anything is written: the column whose box is at
// fault (the screen puts the focus there) and the clerk's message.
struct CustomerInputProblem
{
    QString column;
    QString message;
    QString caption;
};

// The checks a customer passes before it is saved: the required code, name
// and sex, then lengths that would not fit the table, dates that are no
// dates, telephone numbers of no Korean form, postcodes of neither five nor
// (stored before 2015) six digits, and a resident number that is not 13
// digits (a stored encrypted one passes as it is).
std::optional<CustomerInputProblem> CheckCustomerInput(const CustomerRecord& customer);

// The code after the highest serial of a store ("A1001-0001" when the store
// has none). Empty when the serials are used up (past 9999).
QString NextCustomerCode(const QString& storeCode, std::optional<int> highestSerial);

// Why a resident number cannot be stored: no key is configured.
extern const QString kResidentKeyMissing;

// "8503121234567" shows as "850312-1******": the first seven digits, then stars.
QString MaskResidentNumber(const QString& digits);

// What goes with a registration or a deletion in its transaction: the
// answers the customer gave now (a row each in 고객동의) and the access-log
// row of the change. The customer code of both is the one the customer is
// stored under.
struct CustomerChange
{
    QList<db::ConsentAnswer> answers;
    std::optional<db::CustomerAccess> access;
};

// Reads and writes the signed-on store's customers. Resident numbers are
// written encrypted under `cipher`: a clear number is encrypted for the code
// the customer is saved under, a stored encrypted value is written back as
// it is. Without a cipher that has a key a clear number is never written:
// such a save fails with kResidentKeyMissing. With resident numbers off
// (setResidentNumbers(false), [customers] resident_numbers) the column is
// neither read nor written: a save stores none.
//
// Mail goes out only to a customer whose consent to postal DM is in force:
// without it a save stores DM발송지 '2' (no mail), whatever was chosen. A
// customer who withdraws, or is deleted, withdraws every consent in force.
class CustomerRegistry
{
public:
    CustomerRegistry(db::Session& session, QString storeCode, const ResidentCipher* cipher = nullptr);

    void setResidentNumbers(bool kept) { m_residentNumbers = kept; }
    bool residentNumbers() const { return m_residentNumbers; }

    enum class Outcome
    {
        Done,
        Exhausted, // no serial left for a new code
        NotFound,  // no customer of that code to delete: nothing was written
        Failed,    // database error: see lastError()
    };

    // The store's customers ordered by name.
    bool loadList(QList<CustomerListEntry>* out);
    // "code:short name" of every store; "code:name" of every job code.
    bool storeItems(QStringList* out);
    bool jobItems(QStringList* out);
    // The database's current date, yyyymmdd.
    bool today(QString* out);

    // The postcode row of a code (nullopt when there is none; *ok false on a
    // database error).
    std::optional<PostcodeRow> postcode(const QString& code, bool* ok);
    // Rows whose 동면 begins with `town`; every row when `town` is empty.
    bool searchPostcodes(const QString& town, QList<PostcodeRow>* out);

    // The next free code of the store (not reserved: see save()).
    Outcome nextCode(QString* code);

    // Registers a customer in one transaction. A replace (a customer chosen
    // from the list) deletes the row of its code and inserts it again. A new
    // customer is only inserted: when another counter stored its code
    // meanwhile, it takes the next free serial, and *savedCode tells which
    // code it got. 포인트 and 대도시도 return to their defaults.
    // `change` goes into the same transaction: a save that cannot record it
    // stores nothing.
    Outcome save(const CustomerRecord& customer, bool isNew, const QString& operatorId, QString* savedCode,
                 const CustomerChange& change = {});
    // Deletes a customer in one transaction; NotFound when no row of that
    // code is stored (another counter deleted it first, or it was never saved).
    Outcome remove(const QString& code, const CustomerChange& change = {});

    // The latest consent answers of one of the store's customers, by channel.
    bool consents(const QString& code, QHash<QString, db::ConsentAnswer>* out);

    const QString& lastError() const { return m_lastError; }

private:
    bool insert(const CustomerRecord& customer, const QString& operatorId);
    // Writes the customer: a new row, or with `replace` the stored one in
    // place (*written says whether there was one to replace).
    bool write(const CustomerRecord& customer, const QString& operatorId, bool replace, bool* written);
    bool codeExists(const QString& code, bool* exists);
    // Inside the transaction of a save or delete of `code`, while its row is
    // still stored: the consent rows to add (the answers given now, and a
    // withdrawal of every consent in force when `withdrawAll`), and whether
    // postal DM is in force after them.
    bool planConsents(const QString& code, const QString& operatorId, const CustomerChange& change,
                      bool withdrawAll, QList<db::ConsentAnswer>* rows, bool* mailAllowed);
    // Writes the planned rows and the access-log row for `code`, while the
    // customer's row is stored (the server checks the customer is the store's).
    bool writeChange(const QString& code, const QList<db::ConsentAnswer>& rows, const CustomerChange& change);

    db::Session& m_session;
    QString m_store;
    const ResidentCipher* m_cipher;
    bool m_residentNumbers = true;
    QString m_lastError;
};

} // namespace pos::customers
