#pragma once

#include "settings/EnvironmentSettings.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pos::app {
struct AppServices;
class UpperLineEdit;
} // namespace pos::app

namespace pos::settings {

// 환 경 설 정: the store's own settings (name, address, telephone,
// representative, product-code layout, communication line) and its sign-on
// password. The sales screen picks a changed name or layout up the next time
// it is shown.
class TPOS1140MForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPOS1140MForm(app::AppServices& services, QWidget* parent = nullptr);

    // The commands, as their buttons and keys run them.
    void save();
    void checkPassword();
    void confirmNewPassword();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    app::UpperLineEdit* addBox(const QString& objectName, int maxLength = 0);
    void showNewPasswordBoxes(bool on);
    SettingValues screenValues() const;

    app::AppServices& m_services;
    EnvironmentSettings m_settings;
    app::UpperLineEdit* m_storeCode;
    app::UpperLineEdit* m_storeName;
    app::UpperLineEdit* m_address1;
    app::UpperLineEdit* m_address2;
    app::UpperLineEdit* m_phone;
    app::UpperLineEdit* m_owner;
    app::UpperLineEdit* m_password;
    app::UpperLineEdit* m_newPassword;
    app::UpperLineEdit* m_confirmPassword;
    QLabel* m_newPasswordLabel;
    QLabel* m_confirmPasswordLabel;
    app::UpperLineEdit* m_productCode[3];
    QButtonGroup* m_communication;
    QRadioButton* m_leasedLine;
    QRadioButton* m_dialUp;
    QPushButton* m_save;
    QPushButton* m_close;
    QList<QWidget*> m_enterOrder;
};

} // namespace pos::settings
