/*
 * A line edit that shows a resident number masked, and its digits only while it has the focus and
 * a cipher with a key. It keeps the loaded value, the number typed since and the digits editing
 * began with, and value() chooses between them. Read-only doubles as the flag for the masked
 * state, so showEditable() and showMasked() have to be what switches it.
 */
#include "customers/ResidentNumberEdit.h"

#include "customers/CustomerRegistry.h"
#include "customers/ResidentCipher.h"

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

const ResidentCipher& noKey()
{
    static const ResidentCipher none;
    return none;
}

} // namespace

ResidentNumberEdit::ResidentNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    showMasked();
}

void ResidentNumberEdit::setCipher(const ResidentCipher* cipher)
{
    m_cipher = cipher;
    if (isReadOnly())
        showMasked();
}

bool ResidentNumberEdit::canEdit() const
{
    return m_cipher && m_cipher->hasKey();
}

void ResidentNumberEdit::setStored(const QString& stored, const QString& code)
{
    m_stored = stored;
    m_code = code;
    m_typed.reset();
    if (!isReadOnly())
        showEditable();
    else
        showMasked();
}

std::optional<QString> ResidentNumberEdit::changedDigits() const
{
    if (isReadOnly())
        return std::nullopt;
    const QString digits = digitsOf(text());
    // Unchanged digits count as no edit, so value() returns the stored text as it was. An emptied
    // box differs from m_opened and yields "", which removes the number.
    if (digits == m_opened)
        return std::nullopt;
    return digits;
}

QString ResidentNumberEdit::value() const
{
    if (const std::optional<QString> digits = changedDigits())
        return *digits;
    return m_typed ? *m_typed : m_stored;
}

bool ResidentNumberEdit::isUnreadable() const
{
    return !m_typed && !ReadResidentNumber(m_stored, m_code, m_cipher ? *m_cipher : noKey());
}

void ResidentNumberEdit::showEditable()
{
    const std::optional<QString> stored =
        ReadResidentNumber(m_stored, m_code, m_cipher ? *m_cipher : noKey());
    // A number that cannot be opened starts as an empty box with m_opened empty too, so leaving it
    // untouched keeps the stored value.
    m_opened = digitsOf(m_typed ? *m_typed : stored.value_or(QString())).left(13);
    setReadOnly(false);
    setInputMask(QStringLiteral("000000-0000000;_"));
    setText(m_opened);
    setCursorPosition(0);
}

void ResidentNumberEdit::showMasked()
{
    setInputMask(QString());
    setText(m_typed ? MaskResidentNumber(*m_typed)
                    : MaskStoredResidentNumber(m_stored, m_code, m_cipher ? *m_cipher : noKey()));
    m_opened.clear();
    // The stars are not digits to edit: the number is typed only in the
    // editing state.
    setReadOnly(true);
}

void ResidentNumberEdit::focusInEvent(QFocusEvent* event)
{
    if (canEdit())
        showEditable();
    QLineEdit::focusInEvent(event);
}

void ResidentNumberEdit::focusOutEvent(QFocusEvent* event)
{
    // Must come before showMasked(), which replaces the digits with the masked text and clears
    // m_opened.
    if (const std::optional<QString> digits = changedDigits())
        m_typed = *digits;
    QLineEdit::focusOutEvent(event);
    showMasked();
}

} // namespace pos::customers
