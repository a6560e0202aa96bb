#pragma once

#include "customers/CustomerRegistry.h"
#include "customers/ResidentCipher.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
namespace pos::app {
struct AppServices;
class DateEdit;
class PhoneEdit;
class PostcodeEdit;
class UpperLineEdit;
} // namespace pos::app

namespace pos::customers {

class ResidentNumberEdit;

// 고객 등록: the signed-on store's loyalty customers. The list shows them by
// name; choosing one fills the boxes, the new-code button starts a new
// customer under the store's next code, "등록[F3]" stores the boxes (a new
// customer, or a replacement of the one chosen) and "삭제[F4]" removes it.
// Resident numbers are stored encrypted under the key file of the settings
// ([customers] resident_key_file); without it no number can be entered. They
// are kept only with [customers] resident_numbers = on: by default the box
// and the list's column are not there and nothing is stored.
//
// The customer answers each marketing channel (postal DM, SMS, e-mail) on
// its own; each box shows the last answer and its day, and a changed answer
// is added to the customer's history when the customer is registered. Mail
// goes only to a customer whose postal consent is in force. Every customer
// shown, the list itself, and every change are written to the access log.
// Telephone numbers are shown and typed in their Korean forms; in the list
// they are masked in the middle.
class TZZ00130AForm : public QWidget
{
    Q_OBJECT
public:
    explicit TZZ00130AForm(app::AppServices& services, QWidget* parent = nullptr);

    // The boxes as a customer record, as registering reads them.
    CustomerRecord record() const;
    // Whether the boxes hold a new customer (a code from the new-code button)
    // rather than one chosen from the list.
    bool isNewCustomer() const { return m_isNew; }
    const QString& operatorId() const { return m_operatorId; }

    // The commands, as their buttons and keys run them.
    void newCode();
    void registerCustomer();
    void deleteCustomer();

    // The consent answers the boxes hold that differ from those in force
    // (what registering adds to the history).
    QList<db::ConsentAnswer> consentAnswers() const;
    bool residentNumbers() const { return m_residentNumbers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBoxes();
    void loadResidentKey();
    void residentEntered();
    void loadList();
    // Shows list row `row` in the boxes.
    void showRow(int row);
    void moveToCode(const QString& code);
    void clearBoxes();
    void fillBoxes(const CustomerRecord& c);
    bool handleKey(QObject* watched, QKeyEvent* event);
    void enterStep(QWidget* box);
    void postcodeLeft(bool office);
    void searchPostcode(bool office);
    void takePostcode(int row);
    void fillAddress(bool office, const PostcodeRow& row);
    void leaveDateEntered(bool backwards);
    QString statusCode() const;
    void readError(const QString& error);
    void failWrite(const QString& text);
    // The consent boxes: built into `grid` at `row`; shown for the customer
    // in the boxes (empty for a new one).
    void buildConsents(QGridLayout* grid, int row);
    void showConsents(const QHash<QString, db::ConsentAnswer>& latest);
    // DM발송지 offers home and office only while postal DM is agreed.
    void updateMailChoice();
    // Writes the access-log row of a customer (or the list) shown; false,
    // with the clerk told, when no record could be kept.
    bool recordShown(const QString& action, const QString& code, int customers);

    app::AppServices& m_services;
    ResidentCipher m_cipher;
    // Why no resident number can be entered (no key, or an unreadable key
    // file); empty when the key is there. Told once, when the box is entered.
    QString m_keyProblem;
    bool m_keyProblemTold = false;
    CustomerRegistry m_registry;
    QString m_operatorId;
    QString m_today;
    QList<CustomerListEntry> m_entries;
    QList<PostcodeRow> m_postcodes;
    QChar m_postcodeMode = QLatin1Char('H');
    bool m_isNew = false;
    bool m_loading = false;
    bool m_residentNumbers = false;
    // The status the customer in the boxes is stored with ("" for a new one).
    QString m_storedStatus;
    // The customer last written to the access log as shown.
    QString m_lastShown;

    struct ConsentRow
    {
        QString channel;
        QComboBox* answer = nullptr;
        QLabel* status = nullptr;
        int shownIndex = -1; // the answer in force as shown (-1: none)
    };
    QList<ConsentRow> m_consentRows;
    QComboBox* m_consentMethod = nullptr;

    QTableWidget* m_list;
    QTableWidget* m_postcodeList;
    app::UpperLineEdit* m_code;
    QToolButton* m_newCode;
    QLineEdit* m_name;
    ResidentNumberEdit* m_resident;
    QLabel* m_residentLabel;
    QComboBox* m_mainStore;
    QLineEdit* m_amount;
    QComboBox* m_status;
    app::DateEdit* m_joinDate;
    app::DateEdit* m_leaveDate;
    QComboBox* m_sex;
    app::DateEdit* m_birthDate;
    QComboBox* m_birthCalendar;
    QComboBox* m_grade;
    app::DateEdit* m_weddingDate;
    QLineEdit* m_spouseName;
    app::DateEdit* m_spouseBirthDate;
    QComboBox* m_spouseCalendar;
    QComboBox* m_mailTo;
    app::PhoneEdit* m_homePhone;
    app::PhoneEdit* m_mobilePhone;
    QComboBox* m_job;
    QLineEdit* m_workplace;
    app::PhoneEdit* m_workPhone;
    QLineEdit* m_size;
    app::PostcodeEdit* m_homePostcode;
    QLineEdit* m_homeAddress1;
    QLineEdit* m_homeAddress2;
    app::PostcodeEdit* m_workPostcode;
    QLineEdit* m_workAddress1;
    QLineEdit* m_workAddress2;
    QLineEdit* m_email;
    QLineEdit* m_remark;
    QPushButton* m_register;
    QPushButton* m_delete;
    QPushButton* m_close;
    // The box of each column, for the focus after a failed check.
    QHash<QString, QWidget*> m_boxOf;
};

} // namespace pos::customers
