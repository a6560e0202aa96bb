#pragma once

#include <QString>

namespace pos::db {

// Message boxes as the screens use them. The program shows real boxes
// (app/BoxMessages); tests record them. The interface lives with the data
// layer because write recovery reports through it.
class Messages
{
public:
    virtual ~Messages() = default;
    virtual void error(const QString& text, const QString& caption) = 0;
    virtual void warning(const QString& text, const QString& caption) = 0;
    virtual void info(const QString& text, const QString& caption) = 0;
    // A box with no icon.
    virtual void plain(const QString& text, const QString& caption = QString()) = 0;
    // Question icon, Yes and No; true for Yes.
    virtual bool ask(const QString& text, const QString& caption) = 0;
    // A question box with only an OK button (some "not found" notices use it).
    virtual void question(const QString& text, const QString& caption) = 0;
};

} // namespace pos::db
