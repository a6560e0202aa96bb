#include "customers/ResidentNumberEdit.h"

#include "customers/CustomerRegistry.h"

#include <QFocusEvent>

namespace pos::customers {

namespace {

QString digitsOf(const QString& text)
{
    QString d;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    return d;
}

} // namespace

ResidentNumberEdit::ResidentNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    showMasked();
}

QString ResidentNumberEdit::value() const
{
    return isReadOnly() ? m_digits : digitsOf(text());
}

void ResidentNumberEdit::setValue(const QString& digits)
{
    m_digits = digitsOf(digits).left(13);
    if (!isReadOnly())
        showEditable();
    else
        showMasked();
}

void ResidentNumberEdit::showEditable()
{
    setReadOnly(false);
    setInputMask(QStringLiteral("000000-0000000;_"));
    setText(m_digits);
    setCursorPosition(0);
}

void ResidentNumberEdit::showMasked()
{
    setInputMask(QString());
    setText(MaskResidentNumber(m_digits));
    // The stars are not digits to edit: the number is typed only in the
    // editing state.
    setReadOnly(true);
}

void ResidentNumberEdit::focusInEvent(QFocusEvent* event)
{
    showEditable();
    QLineEdit::focusInEvent(event);
}

void ResidentNumberEdit::focusOutEvent(QFocusEvent* event)
{
    if (!isReadOnly())
        m_digits = digitsOf(text());
    QLineEdit::focusOutEvent(event);
    showMasked();
}

} // namespace pos::customers
