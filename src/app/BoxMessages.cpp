/*
 * Shows the program's messages as modal Qt boxes. Each kind of message differs only in icon and
 * buttons, and all pass through one helper that blocks until the user answers.
 */
#include "app/BoxMessages.h"

#include <QApplication>
#include <QMessageBox>

using namespace pos::db;

namespace pos::app {

QWidget* BoxMessages::parent() const
{
    // Looked up for each message, so without a fixed parent the box belongs to the window active
    // at that moment; with no active window it has no parent.
    return m_parent ? m_parent : QApplication::activeWindow();
}

// An empty caption falls back to the application's display name. The result is the button that
// closed the box.
static int show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def)
{
    QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationDisplayName() : caption, text, buttons,
                    parent);
    box.setDefaultButton(def);
    return box.exec();
}

void BoxMessages::error(const QString& text, const QString& caption)
{
    show(parent(), QMessageBox::Critical, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void BoxMessages::warning(const QString& text, const QString& caption)
{
    show(parent(), QMessageBox::Warning, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void BoxMessages::info(const QString& text, const QString& caption)
{
    show(parent(), QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

void BoxMessages::plain(const QString& text, const QString& caption)
{
    show(parent(), QMessageBox::NoIcon, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool BoxMessages::ask(const QString& text, const QString& caption)
{
    // Yes is the default button, so Enter accepts; any result other than Yes counts as refusal.
    return show(parent(), QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes) == QMessageBox::Yes;
}

void BoxMessages::question(const QString& text, const QString& caption)
{
    // Shows the question icon but offers only OK, so no answer comes back.
    show(parent(), QMessageBox::Question, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace pos::app
