/*
 * Builds the settings screen of the signed-on store, fills its boxes from EnvironmentSettings and
 * writes them back when the save button is clicked. The password takes a path of its own: Enter in
 * the password box checks the current one and uncovers two more boxes, and Enter in the second of
 * these stores the new password at once, without the save button. EnvironmentSettings shows the
 * messages about loading and storing; the screen itself only reports a wrong password. Enter in
 * the other text boxes moves the focus along a fixed order.
 */
#include "settings/TPOS1140MForm.h"

#include "app/AppServices.h"
#include "app/Widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace pos::app;

namespace pos::settings {

// Keeps references to `services` and its session and messages, so these must outlive the screen.
// The boxes are created first, then laid out and connected, and filled last, because load() and
// showNewPasswordBoxes() use the finished widgets.
TPOS1140MForm::TPOS1140MForm(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_settings(services.session, services.messages)
{
    setObjectName(QStringLiteral("TPOS1140MForm"));
    setWindowTitle(QStringLiteral("환 경 설 정 [ POS1140M ]"));
    // Closing the screen deletes it, so it has to be created with new, and a plain pointer to it
    // must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    m_storeCode = addBox(QStringLiteral("storeCode"));
    m_storeCode->setReadOnly(true);
    m_storeName = addBox(QStringLiteral("storeName"));
    m_address1 = addBox(QStringLiteral("address1"));
    m_address2 = addBox(QStringLiteral("address2"));
    m_phone = addBox(QStringLiteral("phone"));
    m_owner = addBox(QStringLiteral("owner"));
    m_password = addBox(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_newPassword = addBox(QStringLiteral("newPassword"));
    m_newPassword->setEchoMode(QLineEdit::Password);
    m_confirmPassword = addBox(QStringLiteral("confirmPassword"));
    m_confirmPassword->setEchoMode(QLineEdit::Password);
    // Four characters are what IsLayoutSetting() accepts: two digits for the start and two for the
    // length.
    for (int i = 0; i < 3; ++i) {
        m_productCode[i] = addBox(QStringLiteral("productCode%1").arg(i + 1), 4);
        m_productCode[i]->setFixedWidth(60);
    }
    // The clerk can edit only the first layout box. The other two still show the stored values,
    // and a save writes them back as loaded.
    m_productCode[1]->setReadOnly(true);
    m_productCode[2]->setReadOnly(true);

    auto caption = [this](const QString& text, QWidget* box) {
        auto* label = new QLabel(text, this);
        SetCaption(label, box);
        return label;
    };
    // These two labels are kept as members because they are hidden and shown together with their
    // boxes.
    m_newPasswordLabel = caption(QStringLiteral("새 비밀번호"), m_newPassword);
    m_confirmPasswordLabel = caption(QStringLiteral("비밀번호 확인"), m_confirmPassword);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;
    // A single box spans columns 1 and 2, and a pair such as the two address lines takes one
    // column each. `row` is captured by reference, so the rows placed by hand further down carry
    // on from the same count.
    auto addRow = [&](const QString& text, QWidget* box, QWidget* second = nullptr) {
        grid->addWidget(caption(text, box), row, 0);
        if (second) {
            grid->addWidget(box, row, 1);
            grid->addWidget(second, row, 2);
        } else {
            grid->addWidget(box, row, 1, 1, 2);
        }
        ++row;
    };
    addRow(QStringLiteral("매장코드"), m_storeCode);
    addRow(QStringLiteral("매장명"), m_storeName);
    addRow(QStringLiteral("매장주소"), m_address1, m_address2);
    m_address2->setAccessibleName(QStringLiteral("매장주소 둘째 줄"));
    addRow(QStringLiteral("매장전화"), m_phone);
    addRow(QStringLiteral("대 표 자"), m_owner);
    addRow(QStringLiteral("비밀번호"), m_password);
    // Not added with addRow(), which would create a second label for each box.
    grid->addWidget(m_newPasswordLabel, row, 0);
    grid->addWidget(m_newPassword, row++, 1, 1, 2);
    grid->addWidget(m_confirmPasswordLabel, row, 0);
    grid->addWidget(m_confirmPassword, row++, 1, 1, 2);

    auto* codes = new QHBoxLayout;
    for (auto* box : m_productCode)
        codes->addWidget(box);
    codes->addStretch(1);
    auto* codeLabel = caption(QStringLiteral("제품코드"), m_productCode[0]);
    m_productCode[0]->setAccessibleName(QStringLiteral("제품코드 품번"));
    m_productCode[1]->setAccessibleName(QStringLiteral("제품코드 색상"));
    m_productCode[2]->setAccessibleName(QStringLiteral("제품코드 사이즈"));
    grid->addWidget(codeLabel, row, 0);
    grid->addLayout(codes, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* group = new QGroupBox(QStringLiteral(" [ 통신 방법 ] "), this);
    group->setObjectName(QStringLiteral("communication"));
    m_leasedLine = new QRadioButton(QStringLiteral("전용선 및 ADSL"), group);
    m_leasedLine->setObjectName(QStringLiteral("leasedLine"));
    m_dialUp = new QRadioButton(QStringLiteral("일반 전화선"), group);
    m_dialUp->setObjectName(QStringLiteral("dialUp"));
    m_communication = new QButtonGroup(this);
    // The button ids are the values stored under '10': screenValues() writes the checked id, and
    // load() reads 1 as the dial-up line. Changing an id would change the meaning of rows already
    // stored.
    m_communication->addButton(m_leasedLine, 0);
    m_communication->addButton(m_dialUp, 1);
    // The choice that stands when the store has no '10' row or the load fails.
    m_leasedLine->setChecked(true);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_leasedLine);
    groupLayout->addWidget(m_dialUp);
    groupLayout->addStretch(1);

    m_save = new QPushButton(QStringLiteral("저장"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_close = new QPushButton(QStringLiteral("  종료"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("종료"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addStretch(1);
    resize(520, 420);

    // The order in which Enter moves the focus. m_password is in it so that Enter in m_owner leads
    // there, and m_leasedLine is the last stop.
    m_enterOrder = {m_storeName, m_address1,       m_address2,       m_phone,          m_owner,
                    m_password,  m_productCode[0], m_productCode[1], m_productCode[2], m_leasedLine};
    // m_password is left out on purpose: its Enter must reach returnPressed and start the password
    // check instead of moving on. m_leasedLine has no next stop and needs no filter.
    for (QWidget* w : {static_cast<QWidget*>(m_storeName), static_cast<QWidget*>(m_address1),
                       static_cast<QWidget*>(m_address2), static_cast<QWidget*>(m_phone),
                       static_cast<QWidget*>(m_owner), static_cast<QWidget*>(m_productCode[0]),
                       static_cast<QWidget*>(m_productCode[1]), static_cast<QWidget*>(m_productCode[2])})
        w->installEventFilter(this);

    connect(m_password, &QLineEdit::returnPressed, this, &TPOS1140MForm::checkPassword);
    connect(m_newPassword, &QLineEdit::returnPressed, m_confirmPassword, qOverload<>(&QWidget::setFocus));
    // Enter in the confirmation box is what stores the new password; the save button does not
    // touch it.
    connect(m_confirmPassword, &QLineEdit::returnPressed, this, &TPOS1140MForm::confirmNewPassword);
    connect(m_save, &QPushButton::clicked, this, &TPOS1140MForm::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The new password boxes stay hidden until checkPassword() has accepted the current password.
    showNewPasswordBoxes(false);
    load();
    m_storeName->setFocus();
}

// With a `maxLength` of 0 or less the box keeps its own limit. The box belongs to the screen and
// is deleted with it.
UpperLineEdit* TPOS1140MForm::addBox(const QString& objectName, int maxLength)
{
    auto* box = new UpperLineEdit(this);
    box->setObjectName(objectName);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

void TPOS1140MForm::showNewPasswordBoxes(bool on)
{
    m_newPasswordLabel->setVisible(on);
    m_newPassword->setVisible(on);
    m_confirmPasswordLabel->setVisible(on);
    m_confirmPassword->setVisible(on);
}

// The store code comes from the session context and not from the '01' row, and it is set before
// the query, so it is shown even when the load fails. A kind the store lacks leaves its box
// unchanged.
void TPOS1140MForm::load()
{
    m_storeCode->setText(m_services.context.StoreCode);
    SettingValues values;
    if (!m_settings.load(m_services.context.StoreCode, &values))
        return;
    // '01' and 'PS' have no entry here, so the lookup below gives a null pointer for them and they
    // are passed over. In this way the stored password value never reaches a box.
    const QMap<QString, QLineEdit*> boxes = {
        {QStringLiteral("02"), m_storeName},      {QStringLiteral("03"), m_address1},
        {QStringLiteral("04"), m_address2},       {QStringLiteral("05"), m_phone},
        {QStringLiteral("06"), m_owner},          {QStringLiteral("07"), m_productCode[0]},
        {QStringLiteral("08"), m_productCode[1]}, {QStringLiteral("09"), m_productCode[2]},
    };
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (QLineEdit* box = boxes.value(it.key()))
            box->setText(it.value());
        else if (it.key() == QLatin1String("10"))
            (it.value().toInt() == 1 ? m_dialUp : m_leasedLine)->setChecked(true);
    }
}

// Collects the boxes under the same codes that load() reads. All ten codes of EditedSettingRows()
// must be here, because the save would write a missing one as an empty text. The password boxes
// are not included.
SettingValues TPOS1140MForm::screenValues() const
{
    SettingValues v;
    v.insert(QStringLiteral("01"), m_storeCode->text());
    v.insert(QStringLiteral("02"), m_storeName->text());
    v.insert(QStringLiteral("03"), m_address1->text());
    v.insert(QStringLiteral("04"), m_address2->text());
    v.insert(QStringLiteral("05"), m_phone->text());
    v.insert(QStringLiteral("06"), m_owner->text());
    v.insert(QStringLiteral("07"), m_productCode[0]->text());
    v.insert(QStringLiteral("08"), m_productCode[1]->text());
    v.insert(QStringLiteral("09"), m_productCode[2]->text());
    // checkedId() is -1 when no button is checked; qMax turns that into 0, the leased line.
    v.insert(QStringLiteral("10"), QString::number(qMax(0, m_communication->checkedId())));
    return v;
}

// The result is not needed: EnvironmentSettings has told the clerk how it went, and the boxes keep
// their text, so a refused value can be corrected and saved again.
void TPOS1140MForm::save()
{
    m_settings.save(m_services.context.StoreCode, screenValues());
}

// Opens the way to a new password. A mismatch or a failed query empties the box and keeps the
// focus there for another try.
void TPOS1140MForm::checkPassword()
{
    bool error = false;
    if (!m_settings.checkPassword(m_services.context.StoreCode, m_password->text(), &error)) {
        // After a failed query the error has already been shown, and a second message would
        // wrongly blame the typed password.
        if (!error)
            m_services.messages.warning(QStringLiteral("비밀번호를 정확하게 입력하세요"),
                                        QStringLiteral("입력오류"));
        m_password->clear();
        m_password->setFocus();
        return;
    }
    m_newPassword->clear();
    m_confirmPassword->clear();
    showNewPasswordBoxes(true);
    m_newPassword->setFocus();
}

// Runs from a box that is visible only after checkPassword() succeeded, so the old password is not
// asked for again. Two empty boxes count as equal here and are refused by changePassword().
void TPOS1140MForm::confirmNewPassword()
{
    const QString password = m_newPassword->text();
    if (password != m_confirmPassword->text())
        return; // the clerk types the confirmation again
    switch (m_settings.changePassword(m_services.context.StoreCode, password)) {
    case EnvironmentSettings::Result::Saved:
        // The password box takes the new password, so another Enter there is checked against what
        // is now stored. The focus then goes on to the stop that follows the password in
        // m_enterOrder.
        m_password->setText(password);
        m_newPassword->clear();
        m_confirmPassword->clear();
        showNewPasswordBoxes(false);
        m_productCode[0]->setFocus();
        return;
    case EnvironmentSettings::Result::Refused:
        // The clerk types another new password.
        m_newPassword->clear();
        m_confirmPassword->clear();
        m_newPassword->setFocus();
        return;
    // There is no row to change, so another new password would not help: the boxes are hidden
    // again and the clerk is back at the first step.
    case EnvironmentSettings::Result::NotFound:
        m_password->clear();
        m_newPassword->clear();
        m_confirmPassword->clear();
        showNewPasswordBoxes(false);
        m_password->setFocus();
        return;
    // The boxes stay visible with their text, so Enter in the confirmation box tries the same
    // password again.
    case EnvironmentSettings::Result::Failed:
        return; // rolled back and told
    }
}

// Enter in a filtered box moves the focus to the next entry of m_enterOrder: from m_owner (index
// 4) to m_password (index 5). Returning true uses up the key, so the box itself does not see it.
// Other keys and events go on as usual.
bool TPOS1140MForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int at = m_enterOrder.indexOf(static_cast<QWidget*>(watched));
            // indexOf() gives -1 for a widget outside the order, and the second test keeps the
            // last entry from reading past the end of the list.
            if (at >= 0 && at + 1 < m_enterOrder.size()) {
                m_enterOrder[at + 1]->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pos::settings
