#pragma once

#include <QLineEdit>

namespace pos::customers {

// The resident registration number box. While the clerk edits it, it is a
// masked box "999999-9999999"; otherwise it shows only the first seven digits
// ("850312-1******"), so the number is not read off the screen over the
// counter. value() is always the digits typed.
class ResidentNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ResidentNumberEdit(QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& digits);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showEditable();
    void showMasked();

    QString m_digits;
};

} // namespace pos::customers
