#pragma once

#include "db/Messages.h"

class QWidget;

namespace pos::app {

// Message boxes on screen. The parent is the active window when none is given.
class BoxMessages : public db::Messages
{
public:
    explicit BoxMessages(QWidget* parent = nullptr) : m_parent(parent) {}
    void error(const QString& text, const QString& caption) override;
    void warning(const QString& text, const QString& caption) override;
    void info(const QString& text, const QString& caption) override;
    void plain(const QString& text, const QString& caption = QString()) override;
    bool ask(const QString& text, const QString& caption) override;
    void question(const QString& text, const QString& caption) override;

private:
    QWidget* parent() const;
    QWidget* m_parent;
};

} // namespace pos::app
