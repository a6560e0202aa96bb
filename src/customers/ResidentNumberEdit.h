#pragma once

#include <QLineEdit>

#include <optional>

namespace pos::customers {

class ResidentCipher;

// The resident registration number box. It holds the number as stored
// (encrypted, or clear in rows from before encryption) and shows only the
// first seven digits ("850312-1******"), so the number is not read off the
// screen over the counter. Only while the clerk edits it is the number opened
// into the box, a masked box "999999-9999999"; leaving the box masks it again.
// Without a key the box cannot be edited. A stored value that cannot be
// opened shows as stars and opens as an empty box: it stays as stored unless
// the clerk types a new number.
class ResidentNumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ResidentNumberEdit(QWidget* parent = nullptr);

    // The cipher that opens stored values; a cipher without a key (or none)
    // keeps the box from being edited. Not owned.
    void setCipher(const ResidentCipher* cipher);
    bool canEdit() const;

    // The stored value of customer `code`.
    void setStored(const QString& stored, const QString& code);
    // What a save writes: the digits the clerk typed when a new number was
    // entered (empty when the number was erased), otherwise the stored value
    // unchanged.
    QString value() const;
    // Whether the stored value cannot be opened (another key, altered, or
    // belonging to another customer) and no new number was typed.
    bool isUnreadable() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showEditable();
    void showMasked();
    // The digits in the box when they differ from those opened into it.
    std::optional<QString> changedDigits() const;

    const ResidentCipher* m_cipher = nullptr;
    QString m_stored;
    QString m_code;
    std::optional<QString> m_typed; // a new number entered since setStored()
    QString m_opened;               // what was opened into the box while editing
};

} // namespace pos::customers
